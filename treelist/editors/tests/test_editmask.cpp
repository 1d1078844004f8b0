#include "treelist/editors/editmask.h"
#include "treelist/editors/tests/edit_printers.h"

#include "platform/runtime/formatsettings.h"

#include <gtest/gtest.h>
#include <random>

namespace {

struct TypeCase
{
    const char *mask;
    int position;
    TMaskCharType type;
};

TEST(EditMask, CharacterClasses)
{
    const TypeCase cases[] = {
        {"000;0;_", 1, mcMask},          {"000;0;_", 4, mcFieldSeparator},
        {"000;0;_", 5, mcField},         {"000;0;_", 7, mcField},
        {"99:99", 3, mcIntlLiteral},     {"\\0", 1, mcDirective},
        {"\\0", 2, mcLiteral},           {"\\\\0", 2, mcLiteral},
        {"\\\\0", 3, mcMask},            {"a;b", 2, mcFieldSeparator},
        // A ";" before the last four characters belongs to the picture.
        {"00;000000", 3, mcLiteral},     {"!>L<l#9cC", 1, mcDirective},
        {"!>L<l#9cC", 6, mcMaskOpt},     {"!>L<l#9cC", 9, mcMask},
        {"00", 3, mcNone},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MaskGetCharType(QString::fromUtf8(c.mask), c.position), c.type)
            << c.mask << " @" << c.position;
}

TEST(EditMask, FieldsAndLengths)
{
    EXPECT_FALSE(MaskGetMaskSave(QStringLiteral("000;0;_")));
    EXPECT_TRUE(MaskGetMaskSave(QStringLiteral("00:00;1;0")));
    EXPECT_TRUE(MaskGetMaskSave(QStringLiteral("000")));
    EXPECT_EQ(MaskGetMaskBlank(QStringLiteral("00:00;1;0")), QChar(u'0'));
    EXPECT_EQ(MaskGetMaskBlank(QStringLiteral("000;0")), QChar(u'_'));
    EXPECT_EQ(MaskGetMaskBlank(QStringLiteral("!99.99.9999;1; ")), QChar(u' '));
    EXPECT_EQ(MaskTextLength(QStringLiteral("!>\\(000\\);0;_")), 5);
    // Mask position 4 ("0" after "!>\(") has two text offsets before it.
    EXPECT_EQ(MaskOffsetToOffset(QStringLiteral("!>\\(000"), 5), 1);
    EXPECT_EQ(MaskOffsetOfTextOffset(QStringLiteral("!>\\(000"), 1), 5);
    EXPECT_EQ(MaskOffsetOfTextOffset(QStringLiteral("!>\\(000"), 4), -1);
    EXPECT_TRUE(MaskIsLiteralChar(QStringLiteral("!>\\(000"), 0));
    EXPECT_FALSE(MaskIsLiteralChar(QStringLiteral("!>\\(000"), 1));
}

TEST(EditMask, CaseDirectives)
{
    const QString mask = QStringLiteral(">LL<LL<>LL");
    EXPECT_TRUE(MaskGetCurrentDirectives(mask, 2) & mdUpperCase);
    EXPECT_TRUE(MaskGetCurrentDirectives(mask, 5) & mdLowerCase);
    const TMaskDirectives last = MaskGetCurrentDirectives(mask, 9);
    EXPECT_FALSE(last & (mdUpperCase | mdLowerCase)) << "\"<>\" cancels the case";
    EXPECT_TRUE(MaskGetCurrentDirectives(QStringLiteral("0!0"), 1) & mdReverseDir);
    EXPECT_TRUE(MaskGetCurrentDirectives(QStringLiteral("0-0"), 2) & mdLiteralChar);

    QChar c;
    ASSERT_TRUE(MaskCharIsValid(mask, 0, u'x', &c));
    EXPECT_EQ(c, QChar(u'X'));
    ASSERT_TRUE(MaskCharIsValid(mask, 2, u'Q', &c));
    EXPECT_EQ(c, QChar(u'q'));
    ASSERT_TRUE(MaskCharIsValid(mask, 4, u'Q', &c));
    EXPECT_EQ(c, QChar(u'Q'));
}

TEST(EditMask, AcceptedCharacters)
{
    struct Case
    {
        char maskChar;
        char16_t ch;
        bool ok;
    };
    const Case cases[] = {
        {'0', u'5', true},  {'0', u'a', false}, {'9', u' ', false}, {'#', u'+', true},
        {'#', u' ', true},  {'#', u'x', false}, {'L', u'ä', true},  {'L', u'1', false},
        {'A', u'1', true},  {'a', u'-', false}, {'C', u'-', true},  {'c', u' ', true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MaskCharIsValid(QString(QChar(c.maskChar)), 0, QChar(c.ch)), c.ok)
            << c.maskChar << " '" << char(c.ch) << "'";
    EXPECT_FALSE(MaskCharIsValid(QStringLiteral("0-0"), 1, u'-')) << "nothing is typed on a literal";
}

TEST(EditMask, FormattingValuesIntoThePicture)
{
    struct Case
    {
        const char *mask;
        const char *value;
        const char *text;
    };
    const Case cases[] = {
        {"000;0;_", "1", "1__"},
        {"000;0;_", "12345", "123"},
        {"!000;0;_", "1", "__1"},
        {"99/99/9999;0;_", "01022024", "01.02.2024"},
        {"00:00;1;0", "", "00:00"},
        {"00:00;1;0", "12:30", "12:30"},
        {"00:00;1;_", "1:3", "1_:3_"},
        // A value without its literals is laid in field by field.
        {"(000) 000;1;_", "123456", "(123) 456"},
        {"(000) 000;1;_", "(12) 4", "(12_) 4__"},
        {"LL-00;1;_", "ab-1 ", "ab-1_"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MaskValueToText(QString::fromUtf8(c.mask), QString::fromUtf8(c.value)),
                  QString::fromUtf8(c.text))
            << c.mask << " <- " << c.value;
    EXPECT_EQ(MaskPadSubField(QStringLiteral("!00"), QStringLiteral("xabc"), 1, 3, 4, u'_'),
              QStringLiteral("__ab"));
    EXPECT_EQ(MaskPadSubField(QStringLiteral("00"), QStringLiteral("abcdef"), 0, 6, 3, u'_'),
              QStringLiteral("abc"));
}

TEST(EditMask, ValuesReadBack)
{
    struct Case
    {
        const char *mask;
        const char *text;
        const char *value;
    };
    const Case cases[] = {
        {"000;0;_", "1__", "1"},
        {"!000;0;_", "_12", "12"},
        {"99.99.9999;0;_", "01.02.2024", "01022024"},
        {"99.99.9999;1;_", "01.0_.2024", "01.0 .2024"},
        // The blank "0" of a time mask reads back as a space; the separator stays.
        {"00:00;1;0", "00:00", "  :  "},
        {"00:00;1;0", "12:00", "12:  "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MaskTextToValue(QString::fromUtf8(c.mask), QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.value))
            << c.mask << " -> " << c.text;
}

TEST(EditMask, LocaleSeparatorsStandForSlashAndColon)
{
    const TFormatSettings saved = FormatSettings;
    FormatSettings.TimeSeparator = u'.';
    FormatSettings.DateSeparator = u'-';
    EXPECT_EQ(MaskValueToText(QStringLiteral("00:00;1;0"), QString()), QStringLiteral("00.00"));
    EXPECT_EQ(MaskTextToValue(QStringLiteral("00:00;1;0"), QStringLiteral("12.30")), QStringLiteral("12.3 "));
    EXPECT_EQ(MaskValueToText(QStringLiteral("99/99;0;_"), QStringLiteral("1224")), QStringLiteral("12-24"));
    EXPECT_EQ(MaskValueToText(QStringLiteral("99\\/99;0;_"), QStringLiteral("1224")), QStringLiteral("12/24"))
        << "an escaped slash stays a slash";
    FormatSettings = saved;
}

TEST(EditMask, CaretMovesOverLiterals)
{
    const QString date = QStringLiteral("99.99.9999;1;_");
    EXPECT_EQ(MaskNextPosition(date, 1), 3);
    EXPECT_EQ(MaskNextPosition(date, 9), 10) << "after the last position comes the end";
    EXPECT_EQ(MaskPrevPosition(date, 3), 1);
    EXPECT_EQ(MaskPrevPosition(date, 0), 0);
    EXPECT_EQ(MaskPrevPosition(QStringLiteral("(00"), 1), 1) << "forward again when only literals precede";
    EXPECT_EQ(MaskNextPosition(QStringLiteral("00)"), 1), 1) << "stays when only literals follow";
    EXPECT_EQ(MaskFirstPosition(QStringLiteral("(00")), 1);
}

TEST(EditMask, TypingDeletingAndPasting)
{
    const QString date = QStringLiteral("99.99.9999;1;_");
    TuxMaskText t{MaskValueToText(date, QString()), 0, 0};
    MaskCheckCursor(date, t);
    EXPECT_EQ(t.selStart, 0);
    EXPECT_EQ(t.selEnd, 1);

    EXPECT_TRUE(MaskTypeChar(date, t, u'1'));
    EXPECT_TRUE(MaskTypeChar(date, t, u'.')) << "the separator jumps to the next field";
    EXPECT_EQ(t.selStart, 3);
    EXPECT_FALSE(MaskTypeChar(date, t, u'x'));
    EXPECT_EQ(t.selStart, 3) << "a rejected character leaves the caret";
    for (QChar c : QStringLiteral("0220240"))
        MaskTypeChar(date, t, c);
    EXPECT_EQ(t.text, QStringLiteral("1_.02.2024"));
    EXPECT_EQ(t.selStart, 10);
    EXPECT_EQ(t.selEnd, 10) << "the end selects nothing";
    EXPECT_FALSE(MaskTypeChar(date, t, u'5'));

    EXPECT_TRUE(MaskDeleteKey(date, t, true));
    EXPECT_EQ(t.text, QStringLiteral("1_.02.202_"));
    EXPECT_EQ(t.selStart, 9);
    t.selStart = 3;
    t.selEnd = 4;
    EXPECT_TRUE(MaskDeleteKey(date, t, true)) << "backspace jumps back over the literal";
    EXPECT_EQ(t.text, QStringLiteral("1_.02.202_"));
    EXPECT_EQ(t.selStart, 1);
    t.selStart = 0;
    t.selEnd = 1;
    EXPECT_FALSE(MaskDeleteKey(date, t, true)) << "nothing before the first position";
    t.selStart = 3;
    t.selEnd = 4;
    EXPECT_TRUE(MaskDeleteKey(date, t, false));
    EXPECT_EQ(t.text, QStringLiteral("1_._2.202_"));
    EXPECT_EQ(t.selStart, 3);

    t.selStart = 2;
    t.selEnd = 8;
    MaskClearSelection(date, t);
    EXPECT_EQ(t.text, QStringLiteral("1_.__.__2_"));
    EXPECT_EQ(t.selStart, 3) << "a longer deletion puts the caret on the first position at its start";

    t.selStart = 0;
    t.selEnd = 0;
    MaskPaste(date, t, QStringLiteral("3x0899"));
    EXPECT_EQ(t.text, QStringLiteral("3_.08.992_")) << "rejected characters become blanks, literals are put in";
    EXPECT_EQ(t.selStart, 8);
    t.selStart = 0;
    t.selEnd = 10;
    MaskPaste(date, t, QStringLiteral("24.12.2025"));
    EXPECT_EQ(t.text, QStringLiteral("24.12.2025"));
}

TEST(EditMask, IncompleteRequiredPositions)
{
    struct Case
    {
        const char *mask;
        const char *text;
        bool ignoreBlank;
        int offset;
    };
    const Case cases[] = {
        {"000;0;_", "1__", false, 1},  {"000;0;_", "123", false, -1}, {"000;0;_", "1__", true, -1},
        {"999;0;_", "___", false, -1}, {"0 0;1;_", "1 _", false, 2},  {"0L0;0;_", "1 2", false, 1},
        // A space is a filled "C" position, but not a filled "0" position.
        {"CC;0;_", "a ", false, -1},   {"00;0; ", "1 ", false, 1},
    };
    for (const auto &c : cases) {
        const QString mask = QString::fromUtf8(c.mask);
        EXPECT_EQ(MaskFindIncomplete(mask, QString::fromUtf8(c.text), MaskGetMaskBlank(mask), c.ignoreBlank),
                  c.offset)
            << c.mask << " / " << c.text;
    }
}

} // namespace

// Random masks, most of which make little sense, with random values, keys,
// selections and pastes: nothing fails and the selection stays in the text.
TEST(EditMask, RandomMasksAndKeysStayInside)
{
    const QString alphabet = QStringLiteral("09#LlAaCc<>!\\;_ :/.-x");
    for (int seed = 1; seed <= 500; ++seed) {
        std::mt19937 rng(seed);
        auto rnd = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
        QString mask;
        for (int i = 0, n = rnd(0, 12); i < n; ++i)
            mask += alphabet[rnd(0, alphabet.size() - 1)];
        QString value;
        for (int i = 0, n = rnd(0, 10); i < n; ++i)
            value += alphabet[rnd(0, alphabet.size() - 1)];
        SCOPED_TRACE(mask.toStdString() + " | " + value.toStdString());
        const int len = MaskTextLength(mask);
        TuxMaskText t;
        t.text = MaskValueToText(mask, value);
        MaskTextToValue(mask, t.text);
        MaskRawValue(mask, t.text);
        MaskEmptyText(mask);
        MaskFindIncomplete(mask, t.text, MaskGetMaskBlank(mask), rnd(0, 1));
        for (int step = 0; step < 30; ++step) {
            switch (rnd(0, 5)) {
            case 0: MaskTypeChar(mask, t, alphabet[rnd(0, alphabet.size() - 1)]); break;
            case 1: MaskDeleteKey(mask, t, rnd(0, 1)); break;
            case 2: MaskSetCaret(mask, t, rnd(-2, len + 2)); break;
            case 3: {
                int a = rnd(0, int(t.text.size())), b = rnd(0, int(t.text.size()));
                t.selStart = std::min(a, b);
                t.selEnd = std::max(a, b);
                MaskClearSelection(mask, t);
                break;
            }
            case 4: MaskPaste(mask, t, value.left(rnd(0, int(value.size())))); break;
            case 5:
                MaskNextPosition(mask, rnd(-2, len + 2));
                MaskPrevPosition(mask, rnd(-2, len + 2));
                MaskPositionAtOrAfter(mask, rnd(-2, len + 2));
                MaskCheckCursor(mask, t);
                break;
            }
            ASSERT_GE(t.selStart, 0);
            ASSERT_LE(t.selStart, t.selEnd);
            ASSERT_LE(t.selEnd, int(t.text.size()));
            MaskTextToValue(mask, t.text);
        }
    }
}
