// The combo edit: where its popup opens, the button glyphs and width, the
// keys and clicks that open, accept and close the popup, DirectInput and
// ReadOnly, the mask and a reference render.
#include "lookupedit/comboedit.h"
#include "platform/widgets/tests/pixeltesting.h"
#include "referenceimage.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A combo edit with a plain popup that hands "gewählt" back.
class TestCombo : public TCustomComboEdit
{
public:
    explicit TestCombo(QWidget *parent = nullptr) : TCustomComboEdit(parent)
    {
        popup = new TPopupWindow(this);
        popup->resize(150, 100);
        SetPopup(popup);
    }
    TPopupWindow *popup;
    QStringList log;
    Variant passed;

protected:
    void PassValueToPopup(const Variant &v) override { passed = v; }
    void TakeValueFromPopup(Variant &v) override { v = Variant(QString("gewählt")); }
    bool CanAcceptPopup(Variant &) override
    {
        log << "accept";
        return true;
    }
};

void key(QWidget *w, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QCoreApplication::sendEvent(w, &release);
}

void type(QWidget *w, const QString &s)
{
    for (QChar c : s)
        key(w, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

void click(QWidget *w, QPoint at = QPoint(3, 3))
{
    for (auto t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
}

} // namespace

TEST(ComboEdit, PopupOpensInsideTheAvailableGeometry)
{
    const TRect screen(0, 0, 800, 600);
    const TSize popup(150, 100);
    struct Case
    {
        const char *what;
        TRect edit;
        TPopupAlign align;
        TPoint expect;
    } cases[] = {
        {"below, left", Bounds(100, 100, 90, 21), epaLeft, {100, 121}},
        {"below, right", Bounds(100, 100, 90, 21), epaRight, {40, 121}},
        {"above, moved left", Bounds(700, 500, 90, 21), epaLeft, {640, 400}},
        {"above, right", Bounds(700, 500, 90, 21), epaRight, {640, 400}},
        {"right edge would be left of the screen", Bounds(10, 100, 90, 21), epaRight, {10, 121}},
        {"wider than the space left", Bounds(0, 0, 20, 21), epaRight, {0, 21}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TCustomComboEdit::PopupPosition(screen, c.edit, popup, c.align), c.expect) << c.what;
    // A panel at the top and a second monitor on the left: the available
    // geometry, not the whole screen, bounds the popup.
    const TRect panelled(-1280, 30, 0, 1024);
    EXPECT_EQ(TCustomComboEdit::PopupPosition(panelled, Bounds(-1270, 40, 90, 21), popup, epaRight), TPoint(-1270, 61));
    EXPECT_EQ(TCustomComboEdit::PopupPosition(panelled, Bounds(-60, 1000, 50, 21), popup, epaLeft), TPoint(-160, 900));
}

TEST(ComboEdit, EllipsisGlyphSpacesItsDotsByTheButtonWidth)
{
    // Where each 2 x 2 dot begins; dots reaching past the edges are cut.
    struct Case
    {
        int button, width;
        std::vector<int> starts;
    } cases[] = {{26, 20, {4, 9, 14}}, {17, 11, {0, 4, 8}}, {12, 6, {0, 2, 5}}, {5, 1, {0}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        const QImage g = TCustomComboEdit::EllipsisGlyph(c.button);
        EXPECT_EQ(g.size(), QSize(c.width, 4));
        auto black = [&](int x, int y) { return QColor(g.pixel(x, y)) == QColor(Qt::black); };
        std::vector<int> starts;
        for (int x = 0; x < g.width(); ++x)
            if (black(x, 1) && (x == 0 || !black(x - 1, 1)))
                starts.push_back(x);
        EXPECT_EQ(starts, c.starts);
        for (int x = 0; x < g.width(); ++x) {
            EXPECT_EQ(black(x, 1), black(x, 2));
            EXPECT_FALSE(black(x, 0) || black(x, 3));
        }
    }
}

TEST(ComboEdit, ButtonWidthKindAndHiding)
{
    TestCombo c;
    c.resize(120, 21);
    c.show();
    EXPECT_EQ(c.EditButtonWidth(), 21);
    c.SetButtonGlyphKind(3);
    EXPECT_EQ(c.ButtonGlyph().size(), QSize(15, 4));   // ellipsis of a 21-pixel button
    c.SetButtonGlyphKind(2);
    EXPECT_EQ(c.EditButtonWidth(), 16);               // as wide as a scroll bar
    EXPECT_EQ(c.ButtonGlyphCount(), 1);
    c.SetEditButtonWidth(1);
    EXPECT_FALSE(c.ButtonContainer()->isVisibleTo(&c));
    EXPECT_EQ(c.TextWindow()->Widget()->width(), c.ClientWidth());
    c.SetEditButtonWidth(500);                        // not narrower than the client: refused
    EXPECT_EQ(c.EditButtonWidth(), 1);
    c.SetEditButtonWidth(20);
    EXPECT_TRUE(c.ButtonContainer()->isVisibleTo(&c));
    EXPECT_EQ(c.ButtonContainer()->width(), 20);
    EXPECT_EQ(c.TextWindow()->Widget()->width(), c.ClientWidth() - 20);
    c.resize(120, 5);                                 // raised to the smallest height
    EXPECT_EQ(c.height(), c.MinEditHeight());
}

TEST(ComboEdit, ButtonAndAltDownOpenAndAcceptWithoutReopening)
{
    QWidget window;
    auto *c = new TestCombo(&window);
    c->setGeometry(10, 10, 120, 21);
    window.show();
    QWidget *text = c->TextWindow()->Widget();
    int buttonClicks = 0, changes = 0;
    c->OnButtonClick = [&](TObject *) { ++buttonClicks; };
    c->OnChange = [&](TObject *) { ++changes; };

    click(c->Button());
    EXPECT_TRUE(c->PopupVisible());
    EXPECT_TRUE(c->passed.isNull());                    // empty text goes as null
    EXPECT_TRUE(c->TextWindow()->ReadOnly());           // opened by the button: the edit waits
    EXPECT_EQ(buttonClicks, 1);

    // Pressing the button while open accepts the value and does not reopen.
    click(c->Button());
    EXPECT_FALSE(c->PopupVisible());
    EXPECT_EQ(c->Text(), "gewählt");
    EXPECT_EQ(c->log, QStringList{"accept"});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_FALSE(c->TextWindow()->ReadOnly());

    // Alt+Down opens with the text, Escape closes without change, Alt+Down
    // again and Enter accept.
    c->SetText("alt");
    key(text, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(c->PopupVisible());
    EXPECT_EQ(c->passed.toString(), "alt");
    key(text, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_FALSE(c->PopupVisible());
    EXPECT_EQ(c->Text(), "alt");
    key(text, Qt::Key_Down, Qt::AltModifier);
    key(text, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_FALSE(c->PopupVisible());
    EXPECT_EQ(c->Text(), "gewählt");

    // A press outside the popup closes it unchanged.
    c->SetText("bleibt");
    key(text, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(c->PopupVisible());
    click(&window, QPoint(5, 5));
    EXPECT_FALSE(c->PopupVisible());
    EXPECT_EQ(c->Text(), "bleibt");
}

TEST(ComboEdit, EnterInAClosedEditReachesTheDefaultButton)
{
    QDialog dialog;
    auto *c = new TestCombo(&dialog);
    auto *ok = new QPushButton("OK", &dialog);
    ok->setDefault(true);
    int pressed = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++pressed; });
    key(c->TextWindow()->Widget(), Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(pressed, 1);
    // With the popup open Enter only closes it.
    key(c->TextWindow()->Widget(), Qt::Key_Down, Qt::AltModifier);
    key(c->TextWindow()->Widget(), Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(c->PopupVisible());
}

TEST(ComboEdit, WithoutDirectInputOnlyTheButtonAndAltDownWork)
{
    TestCombo c;
    c.resize(120, 21);
    QWidget *text = c.TextWindow()->Widget();
    c.SetDirectInput(false);
    type(text, "abc");
    EXPECT_EQ(c.Text(), "");
    QApplication::clipboard()->setText("eingefügt");
    c.PasteFromClipboard();
    key(text, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    EXPECT_EQ(c.Text(), "");
    key(text, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(c.PopupVisible());
    key(text, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(c.Text(), "gewählt");
    // Nor does cutting take the chosen text away.
    c.TextWindow()->SelectAll();
    c.CutToClipboard();
    key(text, Qt::Key_X, Qt::ControlModifier, QString(QChar(24)));
    key(text, Qt::Key_Delete);
    EXPECT_EQ(c.Text(), "gewählt");
    c.SetDirectInput(true);
    c.SetText("");
    type(text, "abc");
    EXPECT_EQ(c.Text(), "abc");

    // Read-only: the button does nothing.
    c.SetReadOnly(true);
    int clicks = 0;
    c.OnButtonClick = [&](TObject *) { ++clicks; };
    c.ButtonClicked();
    key(text, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(c.PopupVisible());
}

TEST(ComboEdit, MaskedTextGoesThroughTheMaskEngine)
{
    TestCombo c;
    c.SetEditMask("00.00.0000;1;_");
    EXPECT_EQ(c.Text(), "__.__.____");
    QWidget *text = c.TextWindow()->Widget();
    c.TextWindow()->SetSelStart(0);
    type(text, "31x12");
    EXPECT_EQ(c.Text(), "31.12.____");
}

TEST(ComboEdit, RendersAsTheReference)
{
    QWidget window;
    window.resize(140, 30);
    auto *c = new TestCombo(&window);
    c->setGeometry(4, 4, 120, 21);
    c->SetButtonGlyphKind(3);
    c->SetText("Vertrag");
    window.show();
    EXPECT_TRUE(matchesReference(c->grab().toImage(), "comboedit_ellipsis"));
    c->SetButtonGlyphKind(2);
    EXPECT_TRUE(matchesReference(c->grab().toImage(), "comboedit_dropdown"));
}
