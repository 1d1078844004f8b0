#include "platform/runtime/shortcut.h"
#include <gtest/gtest.h>

TEST(ShortCut, ValuesAndGermanTexts)
{
    struct Case
    {
        TShortCut value;
        const char *text;
    };
    const Case cases[] = {
        {TShortCut('S' | scCtrl), "Strg+S"},
        {TShortCut(0x2E | scShift), "Umschalt+Entf"},
        {TShortCut(0x74 | scCtrl | scAlt), "Strg+Alt+F5"},
        {TShortCut(0x0D | scCtrl), "Strg+Eingabe"},
        {TShortCut(0x70), "F1"},
        {TShortCut(0x24 | scAlt), "Alt+Pos1"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ShortCutToText(c.value), QString::fromUtf8(c.text)) << c.text;
        EXPECT_EQ(TextToShortCut(QString::fromUtf8(c.text)), c.value) << c.text;
    }
    EXPECT_EQ(MakeShortCut('S', false, true, false), 16384 + 'S');
    EXPECT_EQ(MakeShortCut(0x0D, false, true, false), 16397);   // Ctrl+Enter
}

TEST(ShortCut, NothingForNoKey)
{
    EXPECT_EQ(ShortCutToText(0), QString());
    EXPECT_EQ(ShortCutToText(scCtrl | 0x07), QString());   // a key without a name
    EXPECT_EQ(TextToShortCut(QStringLiteral("Strg+")), 0);
    EXPECT_EQ(TextToShortCut(QStringLiteral("Quatsch")), 0);
}
