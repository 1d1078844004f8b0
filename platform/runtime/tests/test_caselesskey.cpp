#include "platform/runtime/caselesskey.h"
#include <QSet>
#include <gtest/gtest.h>

namespace {

TCaselessKey key(const char16_t *text) { return TCaselessKey{QString::fromUtf16(text)}; }

} // namespace

// Keys equal but for letter case are equal and hash alike, wherever their
// letters stand among the words of four characters the hash takes at once:
// ASCII, letters beyond it, and a letter beyond ASCII that folds into it
// (the Kelvin sign is a "k").
TEST(CaselessKey, KeysEqualButForCaseHashAlike)
{
    const struct
    {
        const char16_t *a, *b;
    } cases[] = {
        {u"", u""},
        {u"a", u"A"},
        {u"Software\\Quarvo\\Bar0\\ItemLink12", u"SOFTWARE\\quarvo\\bar0\\itemlink12"},
        {u"@[`{azAZ", u"@[`{AZaz"},   // the neighbours of the letters stay
        {u"Größe", u"GRÖSSE"},   // not equal: a character folds to one
        {u"Größe", u"GRößE"},
        {u"Änderung der Maße", u"äNDERUNG DER mAßE"},
        {u"abc\u212A", u"ABCk"},
        {u"\u212Axyzw", u"kXYZW"},
        {u"xyzwv\u212A", u"XYZWVK"},
        {u"Ab\U0001D400c", u"aB\U0001D400C"},   // beyond the basic plane
    };
    for (const auto &c : cases) {
        const TCaselessKey a = key(c.a), b = key(c.b);
        SCOPED_TRACE(a.text.toStdString() + " / " + b.text.toStdString());
        if (a.text.compare(b.text, Qt::CaseInsensitive) != 0) {
            EXPECT_FALSE(a == b);
            continue;
        }
        EXPECT_TRUE(a == b);
        EXPECT_EQ(qHash(a), qHash(b));
        EXPECT_EQ(qHash(a, 42), qHash(b, 42));
    }
}

// Keys that differ only in one character, at any place, or only in their
// length, hash apart: the paths of one hive differ in their last digits.
TEST(CaselessKey, KeysThatDifferHashApart)
{
    QSet<size_t> hashes;
    int keys = 0;
    for (int bar = 0; bar < 20; ++bar)
        for (int link = 0; link < 50; ++link, ++keys)
            hashes.insert(qHash(TCaselessKey{QStringLiteral("Software\\Quarvo\\Menues\\Bar%1\\ItemLink%2").arg(bar).arg(link)}));
    for (int length = 0; length < 12; ++length, ++keys)
        hashes.insert(qHash(TCaselessKey{QString(length, QLatin1Char('a'))}));
    EXPECT_EQ(hashes.size(), keys);
}
