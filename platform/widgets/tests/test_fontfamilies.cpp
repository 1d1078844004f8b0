#include "platform/widgets/canvas.h"
#include "platform/widgets/fontfamilies.h"
#include "platform/widgets/tests/pixeltesting.h"
#include "platform/runtime/scopeguard.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Counts Qt's searches for a family it does not know by the name asked for,
// or knows by a name it cannot load ("Sans Serif"), through fontconfig's list
// (its font matching reports them while its debug output is on).
class QtFamilySearches
{
public:
    QtFamilySearches()
    {
        s_count = 0;
        QLoggingCategory::setFilterRules(QStringLiteral("qt.text.font.match.debug=true"));
        m_previous = qInstallMessageHandler(&QtFamilySearches::handler);
    }
    ~QtFamilySearches()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    static int count() { return s_count; }

private:
    static void handler(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (context.category && QLatin1String(context.category) == QLatin1String("qt.text.font.match")
            && (message.contains(QLatin1String("NO MATCH FOUND"))
                || message.contains(QLatin1String("returning box engine"))))
            ++s_count;
    }
    static inline int s_count = 0;
    QtMessageHandler m_previous = nullptr;
};

struct FontCase { const char *name; int size; TFontStyles style; };

// The window's classic fonts, at sizes no other test of this program asks
// Qt for (Qt keeps a font it has found for the run).
const FontCase windowFonts[] = {
    {"MS Sans Serif", 23, 0}, {"MS Sans Serif", 23, fsBold}, {"Tahoma", 25, 0},
    {"Tahoma", 25, fsBold}, {"MS Sans Serif", 27, fsItalic}, {"Liberation Sans", 29, 0},
};

TFont fontOf(const FontCase &k)
{
    TFont f;
    f.SetName(QString::fromUtf8(k.name));
    f.SetSize(k.size);
    f.SetStyle(k.style);
    f.SetColor(clBlack);
    return f;
}

class FontFamilies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_store = m_dir.filePath(QStringLiteral("font-families"));
        SetFontFamilyStoreForTesting(m_store);
    }
    void TearDown() override { SetFontFamilyStoreForTesting(QString()); }

    QTemporaryDir m_dir;
    QString m_store;
};

} // namespace

// The first run finds each name's family through Qt and keeps it; the next
// run takes them from the store and has Qt search for none of the window's
// fonts, whose text draws the pixels Qt draws for the classic names: Latin,
// Cyrillic and Chinese document names (characters the family lacks come
// from the same fallback as before) and symbols.
TEST_F(FontFamilies, KeptFamiliesSpareQtsSearchAndDrawAsTheClassicNames)
{
    for (const FontCase &k : windowFonts)
        FontForDrawing(fontOf(k).toQFont());
    EXPECT_EQ(FontFamiliesSearchedCount(), 4);   // once per name and slant

    // The next run.
    SetFontFamilyStoreForTesting(m_store);
    const QStringList texts{QStringLiteral("Angebot Müller 2024.pdf"), QString::fromUtf8("Договор поставки"),
                            QString::fromUtf8("合同文件 第二版"), QString::fromUtf8("Ω ≤ ∑ € ☺")};
    const int rowH = 40;
    QImage ours = blank(520, rowH * int(std::size(windowFonts) * texts.size()));
    QImage qt = ours;
    {
        QtFamilySearches searches;
        TCanvas c(&ours);
        QPainter p(&qt);
        int y = 0;
        for (const FontCase &k : windowFonts) {
            c.Font.Assign(fontOf(k));
            c.SetBkMode(TRANSPARENT);
            for (const QString &text : texts) {
                c.ExtTextOut(2, y, 0, nullptr, text);
                y += rowH;
            }
        }
        EXPECT_EQ(QtFamilySearches::count(), 0);
        EXPECT_EQ(FontFamiliesSearchedCount(), 0);
        y = 0;
        for (const FontCase &k : windowFonts) {
            const QFont classic = fontOf(k).toQFont();
            EXPECT_EQ(classic.family(), QString::fromUtf8(k.name));   // the font still says what it is
            EXPECT_EQ(FontForDrawing(classic).family(), QFontInfo(classic).family()) << k.name;
            const QFontMetrics fm(classic, &qt);
            p.setFont(classic);
            p.setPen(Qt::black);
            for (const QString &text : texts) {
                p.drawText(QPoint(2, y + fm.ascent()), text);
                y += rowH;
            }
        }
    }
    EXPECT_EQ(ours, qt);
}

// Qt's search is seen by the counter above: a name no font has is searched
// for at every new size until a family is kept for it.
TEST_F(FontFamilies, QtSearchesANameItDoesNotKnowUntilItsFamilyIsKept)
{
    QtFamilySearches searches;
    QFont unknown(QStringLiteral("Quarvo Classic Sans"));
    unknown.setPixelSize(31);
    QFontMetrics(unknown).height();
    if (QtFamilySearches::count() == 0)
        GTEST_SKIP() << "Qt reports no font matching here";
    const int before = QtFamilySearches::count();
    const QFont drawn = FontForDrawing(unknown);
    QFont larger = drawn;
    larger.setPixelSize(33);
    QFontMetrics(larger).height();
    EXPECT_EQ(QtFamilySearches::count(), before);
    EXPECT_NE(drawn.family(), unknown.family());
}

// A stamp that differs (here the language fontconfig is told) finds the
// families anew; the store is read again only in a new run.
TEST_F(FontFamilies, AChangedStampFindsTheFamiliesAnew)
{
    const QFont classic = fontOf(windowFonts[0]).toQFont();
    FontForDrawing(classic);
    EXPECT_EQ(FontFamiliesSearchedCount(), 1);
    SetFontFamilyStoreForTesting(m_store);
    FontForDrawing(classic);
    EXPECT_EQ(FontFamiliesSearchedCount(), 0);

    const QByteArray old = qgetenv("FC_LANG");
    const bool had = qEnvironmentVariableIsSet("FC_LANG");
    qputenv("FC_LANG", "de-ch");
    SetFontFamilyStoreForTesting(m_store);
    FontForDrawing(classic);
    EXPECT_EQ(FontFamiliesSearchedCount(), 1);
    if (had)
        qputenv("FC_LANG", old);
    else
        qunsetenv("FC_LANG");
    SetFontFamilyStoreForTesting(m_store);   // the store now holds the other stamp
    FontForDrawing(classic);
    EXPECT_EQ(FontFamiliesSearchedCount(), 1);
}

// The application font's name ("Sans Serif") is no font Qt can load: Qt's
// widgets would have Qt search fontconfig's list for it at each new size and
// weight. Put in the family Qt draws it in, it is found at once and draws the
// same pixels.
TEST_F(FontFamilies, TheApplicationFontIsPutInTheFamilyItIsDrawnIn)
{
    const QFont old = QGuiApplication::font();
    const auto restore = onScopeExit([&] { QGuiApplication::setFont(old); });
    QFont app(QStringLiteral("Sans Serif"));
    app.setPixelSize(35);   // sizes no other test asks Qt for
    QGuiApplication::setFont(app);
    const QStringList texts{QStringLiteral("Projektnavigator"), QString::fromUtf8("Договор 合同 ☺")};
    auto draw = [&](const QFont &font) {
        QImage img = blank(420, 200);
        QPainter p(&img);
        p.setPen(Qt::black);
        int y = 40;
        for (const bool bold : {false, true}) {
            QFont f = font;
            f.setBold(bold);
            p.setFont(f);
            for (const QString &text : texts) {
                p.drawText(QPoint(2, y), text);
                y += 45;
            }
        }
        return img;
    };
    const QImage qt = draw(app);
    {
        QtFamilySearches searches;
        QFont larger = app;
        larger.setPixelSize(37);
        QFontMetrics(larger).height();
        if (QtFamilySearches::count() == 0)
            GTEST_SKIP() << "Qt reports no font matching here";
    }

    UseDrawingFamilyForApplicationFont();
    const QFont drawn = QGuiApplication::font();
    EXPECT_EQ(drawn.family(), QFontInfo(app).family());
    EXPECT_NE(drawn.family(), app.family());
    EXPECT_EQ(drawn.pixelSize(), app.pixelSize());
    EXPECT_EQ(draw(drawn), qt);
    QtFamilySearches searches;
    for (const bool bold : {false, true}) {
        QFont larger = drawn;
        larger.setPixelSize(39);
        larger.setBold(bold);
        QFontMetrics(larger).height();
    }
    EXPECT_EQ(QtFamilySearches::count(), 0);
}
