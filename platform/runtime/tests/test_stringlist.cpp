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

} // namespace
