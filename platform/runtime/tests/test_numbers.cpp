#include "platform/runtime/exception.h"
#include "platform/runtime/numbers.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

struct FmtCase { const char *format; double value; const char *expected; };

TEST(FormatFloat, GermanFormatLanguage)
{
    const FmtCase cases[] = {
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"#,##0.00", 0, "0,00"},
        {"0.00", 0.125, "0,13"},                  // decimal halves round away from zero
        {"0.00", -0.125, "-0,13"},
        {"0.00", 2.675, "2,67"},                  // 2.675 is 2.67499.. as a double
        {"0", 2.5, "3"},
        {"0", -0.4, "0"},                         // no "-0"
        {"0.00", -0.001, "0,00"},
        {"#.##", 1, "1"},                         // decimal point dropped without digits
        {"0.##", 1.5, "1,5"},
        {"#.00", 0.5, ",50"},
        {"#", 0, ""},
        {"000", 7, "007"},
        {"00", 12345, "12345"},                   // extra digits go to the first placeholder
        {"000-000", 123456, "123-456"},
        {"#,##0", 999999.6, "1.000.000"},
        {"0.0E+00", 1234, "1,2E+03"},
        {"0.00E-00", 0.000123, "1,23E-04"},
        {"0.00E-0", 123, "1,23E2"},
        {"0.0E+00", 0, "0,0E+00"},
        {"\"Nr. \"0", 42, "Nr. 42"},
        {"0 'Stk.'", 3, "3 Stk."},
        {"0.00;(0.00)", -5, "(5,00)"},
        {"0.00;(0.00);\"null\"", 0, "null"},
        {"0.00;(0.00);\"null\"", 0.001, "null"},  // rounds to zero: zero section
        {"0;;\"-\"", -3, "-3"},                   // empty negative section: first one with sign
        {"", 1.5, "1,5"},
        {"0", 1e20, "100000000000000000000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << c.format << " with " << c.value;
}

TEST(FormatFloat, UsesTheGivenSeparators)
{
    TFormatSettings us;
    us.DecimalSeparator = QLatin1Char('.');
    us.ThousandSeparator = QLatin1Char(',');
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5, us), QStringLiteral("1,234.50"));
}

struct StrFCase { double value; TFloatFormat format; int precision, digits; const char *expected; };

TEST(FloatToStrF, AllFormats)
{
    const StrFCase cases[] = {
        {1.5, ffGeneral, 15, 0, "1,5"},
        {0.1, ffGeneral, 15, 0, "0,1"},
        {0.1 + 0.2, ffGeneral, 15, 0, "0,3"},
        {100, ffGeneral, 15, 0, "100"},
        {1e20, ffGeneral, 15, 0, "1E20"},
        {1.5e-7, ffGeneral, 15, 0, "1,5E-7"},
        {0.00001, ffGeneral, 15, 0, "0,00001"},
        {-2.25, ffGeneral, 15, 0, "-2,25"},
        {123456789012345678.0, ffGeneral, 15, 0, "1,23456789012346E17"},
        {1234.5678, ffFixed, 15, 2, "1234,57"},
        {-0.004, ffFixed, 15, 2, "0,00"},
        {1234.5678, ffNumber, 15, 2, "1.234,57"},
        {1234.5, ffCurrency, 15, 2, "1.234,50 \xE2\x82\xAC"},
        {-1234.5, ffCurrency, 15, 2, "-1.234,50 \xE2\x82\xAC"},
        {1234.5, ffExponent, 4, 2, "1,235E+03"},
        {0.5, ffExponent, 3, 0, "5,00E-1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), QString::fromUtf8(c.expected))
            << c.value << " format " << c.format;
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NAN"));
    EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity()), QStringLiteral("-INF"));
}

TEST(Round, BankersRoundingAndTruncation)
{
    const std::pair<double, qint64> cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.5001, 3}, {-0.5, 0}, {1e15 + 0.5, 1000000000000000},
    };
    for (const auto &[v, r] : cases)
        EXPECT_EQ(Round(v), r) << v;
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
    EXPECT_THROW(Round(std::nan("")), EInvalidOp);
    EXPECT_THROW(Round(1e30), EInvalidOp);
}

TEST(StrToInt, DecimalHexSignAndErrors)
{
    EXPECT_EQ(StrToInt(QStringLiteral("42")), 42);
    EXPECT_EQ(StrToInt(QStringLiteral("  -17")), -17);
    EXPECT_EQ(StrToInt(QStringLiteral("$1F")), 31);
    EXPECT_EQ(StrToInt(QStringLiteral("0x1f")), 31);
    EXPECT_EQ(StrToInt(QStringLiteral("-2147483648")), INT32_MIN);
    EXPECT_EQ(StrToInt64(QStringLiteral("9223372036854775807")), INT64_MAX);
    for (const char *bad : {"", " ", "12a", "2147483648", "1.5", "--1", "$", "9223372036854775808", "4 "})
        EXPECT_THROW(StrToInt(QString::fromUtf8(bad)), EConvertError) << bad;
    EXPECT_EQ(StrToIntDef(QStringLiteral("x"), 7), 7);
    try {
        StrToInt(QStringLiteral("abc"));
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'abc' ist kein gültiger Integerwert"));
    }
    EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
}

TEST(StrToFloat, DecimalSeparatorOfTheSettings)
{
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral(" 1,5 ")), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("-2,5E3")), -2500);
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("7")), 7);
    for (const char *bad : {"1.5", "1.000,5", "", ",", "1e", "abc", "1,5x", "1e999"})
        EXPECT_THROW(StrToFloat(QString::fromUtf8(bad)), EConvertError) << bad;
    EXPECT_DOUBLE_EQ(StrToFloatDef(QStringLiteral("?"), 3.25), 3.25);
    // Formatting and parsing round-trip with the same settings.
    for (double v : {0.1, 1234.5678, -1e-10, 123456789.125})
        EXPECT_DOUBLE_EQ(StrToFloat(FloatToStr(v)), v);
}

} // namespace
