#include "platform/runtime/stringlist.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(StringList, SortedWithDuplicateRules)
{
    TStringList l;
    l.Add("b");
    l.Add("C");
    l.Add("a");
    l.SetSorted(true);
    EXPECT_EQ(l.toQStringList(), QStringList({"a", "b", "C"}));
    EXPECT_EQ(l.Add("B"), -1);                  // ignored: same without regard to case
    EXPECT_EQ(l.Add("bb"), 2);
    EXPECT_EQ(l.IndexOf("c"), 3);
    EXPECT_THROW(l.Insert(0, "x"), EStringListError);
    l.SetDuplicates(dupError);
    EXPECT_THROW(l.Add("A"), EStringListError);
    l.SetDuplicates(dupAccept);
    l.Add("A");
    EXPECT_EQ(l.Count(), 5);
    l.SetCaseSensitive(true);
    EXPECT_EQ(l.IndexOf("c"), -1);
    EXPECT_THROW(l[9], EStringListError);
}

TEST(StringList, NamesValuesAndTextForms)
{
    TStringList l;
    l.SetText("Name={Source:Name}\r\nProject={Source:DirPart,-1,-1}\nState=Normal\rplain");
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(l.Values("project"), QStringLiteral("{Source:DirPart,-1,-1}"));
    EXPECT_EQ(l.Names(2), QStringLiteral("State"));
    EXPECT_EQ(l.ValueFromIndex(3), QString());
    l.SetValue("State", "Archiv");
    l.SetValue("Name", "");
    EXPECT_EQ(l.Text(), QStringLiteral("Project={Source:DirPart,-1,-1}\nState=Archiv\nplain\n"));

    TStringList c;
    c.SetCommaText(R"(eins, "zwei drei","vier ""x""",,fünf)");
    EXPECT_EQ(c.toQStringList(), QStringList({"eins", "zwei drei", "vier \"x\"", "", "fünf"}));
    EXPECT_EQ(c.CommaText(), QStringLiteral(R"(eins,"zwei drei","vier ""x""","",fünf)"));

    QTemporaryDir dir;
    c.SaveToFile(dir.filePath("l.txt"));
    TStringList back;
    back.LoadFromFile(dir.filePath("l.txt"));
    EXPECT_EQ(back, c);
}

// Comma text as a layout file's values hold it: items split at commas and
// blanks, quoted ones keep both and double their quotes; what a hand made
// damaged (an open quote, a quote inside a plain item, separators at either
// end) is read as it always was.
TEST(StringList, CommaTextItemsSplitQuotedAndDamaged)
{
    struct Case { const char *text; QStringList items; };
    const Case cases[] = {
        {"TLabel,1,10,20,100,21,Name:,Doc,NAME,,,1", {"TLabel", "1", "10", "20", "100", "21", "Name:", "Doc", "NAME", "", "", "1"}},
        {R"("Größe in KB",  b c)", {"Größe in KB", "b", "c"}},
        {R"("a""")", {"a\""}},
        {R"("a""b""",x)", {"a\"b\"", "x"}},
        {R"("offen, bis zum Ende)", {"offen, bis zum Ende"}},
        {R"(x"y,"")", {"x\"y", ""}},
        {R"("a"b,c)", {"a", "b", "c"}},
        {"a,", {"a", ""}},
        {"  , b", {"", "b"}},
        {"", {}},
        {"\t\x01 eins\x02zwei", {"eins", "zwei"}},
    };
    for (const Case &c : cases) {
        TStringList l;
        l.SetCommaText(QString::fromUtf8(c.text));
        EXPECT_EQ(l.toQStringList(), c.items) << c.text;
    }
}

} // namespace

TEST(StringListObjects, ObjectsTravelWithTheirStrings)
{
    int a = 1, b = 2, c = 3;
    TStringList l;
    l.AddObject(QStringLiteral("Hilfe"), &c);
    l.AddObject(QStringLiteral("Datei"), &a);
    l.Add(QStringLiteral("Extras"));
    l.InsertObject(1, QStringLiteral("Bearbeiten"), &b);
    EXPECT_EQ(l.Objects(2), &a);
    EXPECT_EQ(l.Objects(3), nullptr);
    l.Sort();
    EXPECT_EQ(l.toQStringList(), (QStringList{"Bearbeiten", "Datei", "Extras", "Hilfe"}));
    EXPECT_EQ(l.Objects(0), &b);
    EXPECT_EQ(l.Objects(1), &a);
    EXPECT_EQ(l.Objects(3), &c);
    l.Exchange(0, 3);
    EXPECT_EQ(l.Objects(0), &c);
    l.Delete(0);
    EXPECT_EQ(l.IndexOfObject(&c), -1);
    EXPECT_EQ(l.IndexOfObject(&a), 0);
    l.SetSorted(true);
    EXPECT_EQ(l.AddObject(QStringLiteral("Ansicht"), &c), 0);
    EXPECT_EQ(l.Objects(0), &c);
    EXPECT_THROW(l.Objects(9), EStringListError);
    const TStringList copy(QStringList{"x", "y"});
    EXPECT_EQ(copy.Objects(1), nullptr);
}

TEST(StringListObjects, ChangesAreReportedOncePerBracket)
{
    TStringList l;
    int changes = 0;
    l.OnChange = [&] { ++changes; };
    l.Add(QStringLiteral("a"));
    l.Insert(0, QStringLiteral("b"));
    l.Delete(1);
    l.Clear();
    l.Clear();   // nothing to clear: no change
    EXPECT_EQ(changes, 4);
    changes = 0;
    l.SetText(QStringLiteral("eins\nzwei\ndrei\n"));
    EXPECT_EQ(changes, 1);
    l.BeginUpdate();
    l.Add(QStringLiteral("vier"));
    l.Exchange(0, 1);
    EXPECT_EQ(changes, 1);
    l.EndUpdate();
    EXPECT_EQ(changes, 2);
    // A copy does not take the handler.
    TStringList copy = l;
    copy.Add(QStringLiteral("fünf"));
    EXPECT_EQ(changes, 2);
}
