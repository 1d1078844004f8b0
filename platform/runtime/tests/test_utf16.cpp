// Whole characters of UTF-16 text: lone surrogates replaced, texts cut and
// counted at code points, never between the halves of a pair.
#include "platform/runtime/utf16.h"

#include <gtest/gtest.h>

namespace {

const QString cow = QString::fromUtf8("🐮");   // U+1F42E, two UTF-16 units
const QChar high(char16_t(0xD83D)), low(char16_t(0xDC2E)), replacement(QChar::ReplacementCharacter);

TEST(Utf16, LoneSurrogatesBecomeReplacementCharacters)
{
    struct Case
    {
        QString in, out;
    } const cases[] = {
        {"", ""},
        {"Angebot", "Angebot"},
        {"Kuh " + cow, "Kuh " + cow},
        {QString("a") + QChar(char16_t(0xD800)) + "b", QString("a") + replacement + "b"},
        {QString("N") + high, QString("N") + replacement},
        {QString(low) + "x", QString(replacement) + "x"},
        {QString(low) + high, QString(replacement) + replacement},   // the halves in the wrong order
        {QString(high) + high + low, QString(replacement) + cow},
        {cow + low + cow, cow + replacement + cow},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ValidUtf16(c.in), c.out) << c.in.toStdString();
        EXPECT_EQ(CodePointCount(c.out), c.out.toUcs4().size());
    }
}

TEST(Utf16, CutsAtCodePoints)
{
    const QString name99 = QString(99, u'N');
    struct Case
    {
        QString in;
        qsizetype count;
        QString out;
    } const cases[] = {
        {name99 + cow, 100, name99 + cow},        // 100 characters fit 100
        {name99 + cow + "x", 100, name99 + cow},
        {name99 + "ab", 100, name99 + "a"},
        {cow + cow + cow, 2, cow + cow},
        {cow + "abc", 1, cow},
        {"abc", 0, ""},
        {"abc", 5, "abc"},
        {QString("ab") + high, 2, "ab"},
        {QString("ab") + high + "c", 3, QString("ab") + high},   // a lone half counts as one
    };
    for (const Case &c : cases) {
        const QString cut = LeftCodePoints(c.in, c.count);
        EXPECT_EQ(cut, c.out) << c.in.toStdString() << " / " << c.count;
        EXPECT_LE(CodePointCount(cut), c.count);
    }
    EXPECT_EQ(CodePointCount(name99 + cow), 100);
}

} // namespace
