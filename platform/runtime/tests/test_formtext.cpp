// Form text: reading every kind of value, writing it back unchanged, strings
// with quotes and character codes, and the errors of bad texts and values.
#include "platform/runtime/formtext.h"

#include <gtest/gtest.h>

namespace {

const char *const kSample =
    "object Grid1: TSomeControl\n"
    "  RowCount = -2\n"
    "  Visible = False\n"
    "  Options = [goEditing, goTabs]\n"
    "  Empty = []\n"
    "  Caption = 'Eintr'#228'ge von ''Anna'''\n"
    "  Items = <\n"
    "    item\n"
    "      Width = 40\n"
    "    end\n"
    "    item\n"
    "    end>\n"
    "  None = <>\n"
    "  object Grid1Column1: TSomeColumn\n"
    "    Font.Name = 'Sans'\n"
    "  end\n"
    "  object TAnonymous\n"
    "  end\n"
    "end\n";

TEST(FormText, ReadsEveryKindOfValue)
{
    const TFormObject o = ParseFormText(QString::fromLatin1(kSample));
    EXPECT_EQ(o.Name, QStringLiteral("Grid1"));
    EXPECT_EQ(o.ClassName, QStringLiteral("TSomeControl"));
    ASSERT_EQ(o.Properties.size(), 7u);
    EXPECT_EQ(o.Properties[0].second.AsInteger(), -2);
    EXPECT_FALSE(o.Properties[1].second.AsBoolean());
    EXPECT_EQ(o.Properties[2].second.Items, (QStringList{"goEditing", "goTabs"}));
    EXPECT_EQ(o.Properties[3].second.ValueKind, TFormValue::vkSet);
    EXPECT_TRUE(o.Properties[3].second.Items.isEmpty());
    EXPECT_EQ(o.Properties[4].second.AsString(), QString::fromUtf8("Einträge von 'Anna'"));
    const TFormValue &items = o.Properties[5].second;
    ASSERT_EQ(items.CollectionItems.size(), 2u);
    EXPECT_EQ(items.CollectionItems[0][0].first, QStringLiteral("Width"));
    EXPECT_EQ(items.CollectionItems[0][0].second.AsInteger(), 40);
    EXPECT_TRUE(items.CollectionItems[1].empty());
    EXPECT_TRUE(o.Properties[6].second.CollectionItems.empty());
    ASSERT_EQ(o.Children.size(), 2u);
    EXPECT_EQ(o.Children[0].Properties[0].first, QStringLiteral("Font.Name"));
    EXPECT_TRUE(o.Children[1].Name.isEmpty());
    EXPECT_EQ(o.Children[1].ClassName, QStringLiteral("TAnonymous"));
}

TEST(FormText, WritingGivesTheTextBack)
{
    const TFormObject o = ParseFormText(QString::fromLatin1(kSample));
    const QString written = FormatFormText(o);
    // The writer puts the character codes of printable characters as they are.
    QString expected = QString::fromLatin1(kSample);
    expected.replace(QStringLiteral("'Eintr'#228'ge"), QString::fromUtf8("'Einträge"));
    EXPECT_EQ(written.toStdString(), expected.toStdString());
    EXPECT_EQ(FormatFormText(ParseFormText(written)).toStdString(), written.toStdString());
}

TEST(FormText, StringsKeepEveryCharacter)
{
    const QString texts[] = {QString(), QStringLiteral("'"), QStringLiteral("''a''"), QStringLiteral("Zeile 1\r\nZeile 2\t!"),
                             QString(QChar(0)) + QStringLiteral("x"), QString::fromUtf8("Grüße € 😀")};
    for (const QString &text : texts) {
        TFormObject o;
        o.ClassName = QStringLiteral("T");
        o.Properties.emplace_back(QStringLiteral("S"), TFormValue::String(text));
        const QString written = FormatFormText(o);
        EXPECT_EQ(ParseFormText(written).Properties[0].second.AsString(), text) << written.toStdString();
        EXPECT_EQ(written.count(QLatin1Char('\n')), 3) << "a string stays on its line";
    }
    // Parts joined by "+" across lines, and codes beyond the basic plane.
    const TFormObject o = ParseFormText(QStringLiteral("object T\n  S = 'ab' +\n    'cd'#128512\nend\n"));
    EXPECT_EQ(o.Properties[0].second.AsString(), QString::fromUtf8("abcd😀"));
}

TEST(FormText, FloatsAndListsReadAndWriteBack)
{
    struct Case
    {
        const char *value;   // as read
        const char *written;
        TFormValue::Kind kind;
        double number;       // vkFloat
        int items;           // vkList
    };
    const Case cases[] = {
        {"0.5", "0.5", TFormValue::vkFloat, 0.5, 0},
        {"-12.25", "-12.25", TFormValue::vkFloat, -12.25, 0},
        {"2.000000000000000000", "2.0", TFormValue::vkFloat, 2, 0},
        {"1E-3", "0.001", TFormValue::vkFloat, 0.001, 0},
        {"1e20", "1e+20", TFormValue::vkFloat, 1e20, 0},
        {"7", "7", TFormValue::vkInteger, 7, 0},
        {"()", "()", TFormValue::vkList, 0, 0},
        {"(\n    'Rechnung'\n    'M'#252'ller')", "(\n    'Rechnung'\n    'Müller')", TFormValue::vkList, 0, 2},
        {"(3 -1 0.5 ident)", "(\n    3\n    -1\n    0.5\n    ident)", TFormValue::vkList, 0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const QString text = QStringLiteral("object T\n  A = ") + QString::fromLatin1(c.value) + QStringLiteral("\nend\n");
        const TFormObject o = ParseFormText(text);
        ASSERT_EQ(o.Properties.size(), 1u);
        const TFormValue &v = o.Properties[0].second;
        ASSERT_EQ(v.ValueKind, c.kind);
        if (c.kind != TFormValue::vkList) {
            EXPECT_DOUBLE_EQ(v.AsFloat(), c.number);
        } else {
            EXPECT_EQ(int(v.ListItems.size()), c.items);
        }
        const QString written = FormatFormText(o);
        EXPECT_EQ(written, QStringLiteral("object T\n  A = ") + QString::fromUtf8(c.written) + QStringLiteral("\nend\n"));
        EXPECT_EQ(FormatFormText(ParseFormText(written)), written);
    }
    // A list keeps its items' kinds; an integer serves where a float is asked, not a string.
    const TFormValue list = ParseFormText(QStringLiteral("object T\n  A = (3 'x')\nend\n")).Properties[0].second;
    EXPECT_EQ(list.ListItems[0].AsInteger(), 3);
    EXPECT_EQ(list.ListItems[1].AsString(), QStringLiteral("x"));
    EXPECT_THROW(list.ListItems[1].AsFloat(), EReadError);
    EXPECT_THROW(list.AsString(), EReadError);
}

TEST(FormText, BadTextsNameTheirLine)
{
    struct Case { const char *text; int line; };
    const Case cases[] = {
        {"", 1},
        {"thing T\nend\n", 1},
        {"object T\n", 2},
        {"object T\n  A = \nend\n", 4},                       // "end" is read as the value, then nothing closes
        {"object T\n  A 3\nend\n", 2},
        {"object T\n  A = 'open\nend\n", 2},
        {"object T\n  A = 'x' +\nend\n", 3},
        {"object T\n  A = #\nend\n", 2},
        {"object T\n  A = #1114112\nend\n", 2},
        {"object T\n  A = [a, ]\nend\n", 2},
        {"object T\n  A = [a b]\nend\n", 2},
        {"object T\n  A = <\n    item\n  end\nend\n", 5},
        {"object T\n  A = <\n    A = 1\n  >\nend\n", 3},
        {"object T\n  A = 99999999999999999999\nend\n", 2},
        {"object T\n  A = 1 ;\nend\n", 2},
        {"object T\nend\nend\n", 3},
        {"object T\n  object C\nend\n", 4},
        {"object T\n  A = 1e\nend\n", 2},
        {"object T\n  A = 1.5.2\nend\n", 2},
        {"object T\n  A = (\n    1\n    (2))\nend\n", 4},   // no list in a list
        {"object T\n  A = ([a])\nend\n", 2},
        {"object T\n  A = (\n    'a'\nend\n", 5},                 // "end" is read as an item, then nothing closes
    };
    for (const Case &c : cases) {
        try {
            ParseFormText(QString::fromLatin1(c.text));
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const EReadError &e) {
            EXPECT_EQ(e.message().toStdString(), QStringLiteral("Ungültiges Stream-Format (Zeile %1)").arg(c.line).toStdString()) << c.text;
        }
    }
}

TEST(FormText, DeepNestingIsAReadErrorNotAStackOverflow)
{
    const auto objects = [](int depth) {
        return QStringLiteral("object T\n").repeated(depth) + QStringLiteral("end\n").repeated(depth);
    };
    const auto collections = [](int depth) {
        return QStringLiteral("object T\n  A = ") + QStringLiteral("<item A = ").repeated(depth) + QStringLiteral("1")
               + QStringLiteral(" end>").repeated(depth) + QStringLiteral("\nend\n");
    };
    // Depths real forms use read fine.
    EXPECT_NO_THROW(ParseFormText(objects(40)));
    EXPECT_NO_THROW(ParseFormText(collections(40)));
    struct Case { QString text; int line; };
    const Case cases[] = {{objects(5000), 257}, {collections(5000), 2}};
    for (const Case &c : cases) {
        try {
            ParseFormText(c.text);
            ADD_FAILURE() << "no error for " << c.text.left(30).toStdString();
        } catch (const EReadError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Ungültiges Stream-Format (Zeile %1): mehr als 256 Ebenen ineinander").arg(c.line));
        }
    }
}

TEST(FormText, ValuesOfTheWrongKindAreRefused)
{
    const TFormObject o = ParseFormText(QStringLiteral(
        "object T\n  I = 3\n  Big = 4294967296\n  S = 'x'\n  B = Maybe\n  E = [a]\nend\n"));
    const auto value = [&](int i) { return o.Properties[size_t(i)].second; };
    EXPECT_THROW(value(0).AsString(), EReadError);
    EXPECT_THROW(value(0).AsBoolean(), EReadError);
    EXPECT_THROW(value(1).AsInteger(), EReadError);
    EXPECT_THROW(value(2).AsInteger(), EReadError);
    EXPECT_THROW(value(2).AsIdent(), EReadError);
    EXPECT_THROW(value(3).AsBoolean(), EReadError);
    EXPECT_THROW(value(4).AsIdent(), EReadError);
    EXPECT_EQ(value(3).AsIdent(), QStringLiteral("Maybe"));
    try {
        value(0).AsString();
    } catch (const EReadError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ungültiger Eigenschaftswert"));
    }

    enum TSide { sdLeft, sdRight };
    const char *const sides[] = {"sdLeft", "sdRight"};
    EXPECT_EQ(FormEnumValue<TSide>(TFormValue::Ident(QStringLiteral("SDRIGHT")), sides), sdRight);
    EXPECT_EQ(FormEnumName(sdLeft, sides), QStringLiteral("sdLeft"));
    EXPECT_THROW(FormEnumValue<TSide>(TFormValue::Ident(QStringLiteral("sdUp")), sides), EReadError);
    EXPECT_THROW(FormEnumValue<TSide>(TFormValue::Integer(1), sides), EReadError);
}

TEST(FormText, MappingErrorsSpeakGerman)
{
    const auto message = [](void (*raise)()) {
        try {
            raise();
        } catch (const EReadError &e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(message([] { RaiseUnknownProperty(QStringLiteral("Colour")); }), QStringLiteral("Eigenschaft Colour existiert nicht"));
    EXPECT_EQ(message([] { RaiseClassNotFound(QStringLiteral("TX")); }), QStringLiteral("Klasse TX nicht gefunden"));
    EXPECT_TRUE(SameFormName(QStringLiteral("font.NAME"), "Font.Name"));
    EXPECT_FALSE(SameFormName(QStringLiteral("Font"), "Font.Name"));
}

} // namespace
