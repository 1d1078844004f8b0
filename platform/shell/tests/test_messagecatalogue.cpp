// Compiled message catalogues as other packages install them: both byte
// orders, the header's charset, texts with a context or a plural left out,
// and damaged files read as no catalogue at all.
#include "platform/shell/messagecatalogue.h"
#include "tests/qstringprinter.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

struct Entry { QByteArray original, translation; };

// A catalogue file as msgfmt writes it (without a hash table).
QByteArray catalogue(const QList<Entry> &entries, bool bigEndian = false)
{
    const auto word = [bigEndian](quint32 v) {
        QByteArray b(4, '\0');
        if (bigEndian)
            qToBigEndian(v, b.data());
        else
            qToLittleEndian(v, b.data());
        return b;
    };
    const quint32 n = quint32(entries.size());
    const quint32 originals = 28, translations = originals + 8 * n;
    quint32 offset = translations + 8 * n;
    QByteArray tables, strings;
    QByteArray translationTable;
    for (const Entry &e : entries) {
        tables += word(quint32(e.original.size())) + word(offset + quint32(strings.size()));
        strings += e.original + '\0';
    }
    for (const Entry &e : entries) {
        translationTable += word(quint32(e.translation.size())) + word(offset + quint32(strings.size()));
        strings += e.translation + '\0';
    }
    return word(0x950412de) + word(0) + word(n) + word(originals) + word(translations) + word(0) + word(0) + tables
           + translationTable + strings;
}

const Entry utf8Header{"", "Content-Type: text/plain; charset=UTF-8\n"};

TEST(MessageCatalogue, TranslatesInBothByteOrdersAndByTheHeadersCharset)
{
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        const auto c = shell::TMessageCatalogue::fromData(
            catalogue({utf8Header, {"Scan resolution", "Scanauflösung"}, {"Color", "Farbe"}}, bigEndian));
        EXPECT_EQ(c.size(), 2);
        EXPECT_EQ(c.translate("Scan resolution"), QStringLiteral("Scanauflösung"));
        EXPECT_EQ(c.translate("Color"), QStringLiteral("Farbe"));
        EXPECT_EQ(c.translate("Lineart"), QStringLiteral("Lineart"));   // untranslated: itself
    }
    // Without a UTF-8 header the bytes are Latin-1.
    const auto latin = shell::TMessageCatalogue::fromData(catalogue({{"Gray", QByteArray("Grau\xfc", 5)}}));
    EXPECT_EQ(latin.translate("Gray"), QStringLiteral("Grauü"));
}

TEST(MessageCatalogue, ContextsPluralsAndEmptyTranslationsAreLeftOut)
{
    const auto c = shell::TMessageCatalogue::fromData(catalogue({utf8Header,
                                                                 {QByteArray("menu\x04Open"), "Öffnen"},
                                                                 {QByteArray("%d page\0%d pages", 16), QByteArray("%d Seite\0%d Seiten", 18)},
                                                                 {"Speed", ""},
                                                                 {"Preview", "Vorschau"}}));
    EXPECT_EQ(c.size(), 1);
    EXPECT_EQ(c.translate("Open"), QStringLiteral("Open"));
    EXPECT_EQ(c.translate("Speed"), QStringLiteral("Speed"));
    EXPECT_EQ(c.translate("Preview"), QStringLiteral("Vorschau"));
}

TEST(MessageCatalogue, DamagedDataIsNoCatalogue)
{
    const QByteArray good = catalogue({utf8Header, {"Color", "Farbe"}});
    QByteArray wrongMagic = good;
    wrongMagic[0] = 'x';
    QByteArray stringOutside = good;
    qToLittleEndian<quint32>(0x7ffffff0u, stringOutside.data() + 28 + 8 + 4);   // offset of "Color"
    QByteArray hugeCount = good;
    qToLittleEndian<quint32>(0xffffffffu, hugeCount.data() + 8);
    QByteArray tableOutside = good;
    qToLittleEndian<quint32>(0xfffffff8u, tableOutside.data() + 16);
    const struct { const char *what; QByteArray data; } cases[] = {
        {"empty", QByteArray()},          {"short", good.left(19)},      {"magic", wrongMagic},
        {"string", stringOutside},        {"count", hugeCount},          {"table", tableOutside},
        {"cut", good.left(good.size() - 3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto catalogue = shell::TMessageCatalogue::fromData(c.data);
        EXPECT_EQ(catalogue.size(), 0);
        EXPECT_EQ(catalogue.translate("Color"), QStringLiteral("Color"));
    }
}

TEST(MessageCatalogue, OnlyARegularFileIsRead)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("de.mo"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(catalogue({utf8Header, {"Color", "Farbe"}}));
    f.close();
    EXPECT_EQ(shell::TMessageCatalogue::fromFile(file).translate("Color"), QStringLiteral("Farbe"));
    EXPECT_EQ(shell::TMessageCatalogue::fromFile(dir.filePath(QStringLiteral("fehlt.mo"))).size(), 0);
    EXPECT_EQ(shell::TMessageCatalogue::fromFile(QStringLiteral("/dev/zero")).size(), 0);
    EXPECT_EQ(shell::TMessageCatalogue::fromFile(dir.path()).size(), 0);
}

} // namespace
