#include "treelist/editors/edithelpers.h"
#include "treelist/editors/tests/edit_printers.h"

#include <gtest/gtest.h>

namespace {

// Wednesday, 14 Feb 2024 (a leap year), 10:30.
class EditHelpers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        today = EncodeDate(2024, 2, 14);
        SetClock([this] { return today + EncodeTime(10, 30, 0, 0); });
    }
    void TearDown() override
    {
        SetClock(nullptr);
        FormatSettings = TFormatSettings::German();
    }
    TDateTime today = 0;
};

TEST_F(EditHelpers, SmartDateWords)
{
    ASSERT_EQ(DayOfWeek(today), 4);
    struct Case
    {
        const char *text;
        double offset;
    };
    const Case cases[] = {
        {"today", 0},        {"TODAY+3", 3},      {"Tomorrow - 1", 0}, {"yesterday", -1},
        {"wednesday", 0},    {"Thursday", 1},     {"tuesday", 6},      {"mondays", 5},
        {"first", -3},       {"SEVENTH", 3},      {"today +x", 0},     {"today+", 0},
        {"today -10", -10},
    };
    for (const auto &c : cases) {
        TDateTime d = -1;
        ASSERT_TRUE(SmartTextToDate(QString::fromUtf8(c.text), d)) << c.text;
        EXPECT_EQ(d, today + c.offset) << c.text;
    }
    TDateTime d = 0;
    ASSERT_TRUE(SmartTextToDate(QStringLiteral("bom"), d));
    EXPECT_EQ(d, EncodeDate(2024, 2, 1));
    ASSERT_TRUE(SmartTextToDate(QStringLiteral("EOM"), d));
    EXPECT_EQ(d, EncodeDate(2024, 2, 29));
    ASSERT_TRUE(SmartTextToDate(QStringLiteral("now"), d));
    EXPECT_DOUBLE_EQ(d, today + EncodeTime(10, 30, 0, 0));
    EXPECT_FALSE(SmartTextToDate(QStringLiteral("Mon"), d)) << "the whole word is needed";
    EXPECT_FALSE(SmartTextToDate(QStringLiteral("14.02.2024"), d));
}

TEST_F(EditHelpers, TypedTextToDate)
{
    TDateTime d = 0;
    EXPECT_FALSE(TextToDate(QStringLiteral("   "), d));
    EXPECT_FALSE(TextToDate(QStringLiteral("kein Datum"), d));
    EXPECT_FALSE(TextToDate(QStringLiteral("31.02.2024"), d));
    ASSERT_TRUE(TextToDate(QStringLiteral(" 01.02.2024 "), d));
    EXPECT_EQ(d, EncodeDate(2024, 2, 1));
    ASSERT_TRUE(TextToDate(QStringLiteral("today - 2"), d));
    EXPECT_EQ(d, today - 2);
}

TEST_F(EditHelpers, MaskAndDisplayFormatFromTheShortDateFormat)
{
    struct Case
    {
        const char *shortDate;
        const char *mask;
        const char *display;
    };
    const Case cases[] = {
        {"dd.MM.yyyy", "!99.99.9999;1; ", "dd.MM.yyyy"},
        {"d.M.yy", "!99.99.99;1; ", "dd.MM.yy"},
        {"dd/MMMM/yyyy", "!99/lll/9999;1; ", "dd/MMM/yyyy"},
        {"yyyy-MM-dd", "!9999-99-99;1; ", "yyyy-MM-dd"},
    };
    for (const auto &c : cases) {
        TFormatSettings fs;
        fs.ShortDateFormat = QString::fromUtf8(c.shortDate);
        EXPECT_EQ(GetDateEditMask(fs), QString::fromUtf8(c.mask)) << c.shortDate;
        EXPECT_EQ(GetDateDisplayFormat(fs), QString::fromUtf8(c.display)) << c.shortDate;
    }
}

TEST_F(EditHelpers, DatesAsText)
{
    EXPECT_EQ(DateToText(true, NullDate), QString());
    EXPECT_EQ(DateTimeToLocaleText(NullDate), QString());
    EXPECT_EQ(DateTimeToLocaleText(EncodeDate(2024, 2, 1)), QStringLiteral("01.02.2024"));
    EXPECT_TRUE(DateTimeToLocaleText(EncodeDate(2024, 2, 1) + EncodeTime(12, 30, 0, 0))
                    .startsWith(QStringLiteral("01.02.2024 12:30")));
    TFormatSettings fs;
    fs.ShortDateFormat = QStringLiteral("d.M.yyyy");
    EXPECT_EQ(DateToText(true, EncodeDate(2024, 2, 1), fs), QStringLiteral("01.02.2024"));
    EXPECT_EQ(DateToText(false, EncodeDate(2024, 2, 1), fs), QStringLiteral("1.2.2024"));
}

TEST_F(EditHelpers, CurrencyDisplayFormat)
{
    struct Case
    {
        const char *symbol;
        int format;
        int decimals;
        const char *result;
    };
    const Case cases[] = {
        {"\xE2\x82\xAC", 3, 2, ",0.00 \xE2\x82\xAC;-,0.00 \xE2\x82\xAC"},
        {"$", 0, 2, "$,0.00;-$,0.00"},
        {"Fr.", 2, 0, "Fr'.' ,0.;-Fr'.' ,0."},
        {"DM", 1, 3, ",0.000DM;-,0.000DM"},
        {"", 3, 2, ",0.00;-,0.00"},
    };
    for (const auto &c : cases) {
        TFormatSettings fs;
        fs.CurrencyString = QString::fromUtf8(c.symbol);
        fs.CurrencyFormat = c.format;
        fs.CurrencyDecimals = c.decimals;
        EXPECT_EQ(GetCurrencyDisplayFormat(fs), QString::fromUtf8(c.result)) << c.symbol;
    }
}

} // namespace
