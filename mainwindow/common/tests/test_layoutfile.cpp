#include "mainwindow/common/layoutfile.h"
#include "mainwindow/common/treecomb.h"
#include "platform/runtime/inifile.h"
#include "tests/testfiles.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(LayoutFile, LengthsScaleByScreenOverDesignedResolution)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/x.lay");
    writeFile(file, "[DesignedPixelsPerInch]\nFormMain.PanelSearchFields=96\n");
    const TMemIniFile ini(file);
    ReadLayoutOptions(ini, QStringLiteral("FormMain.PanelSearchFields"));
    LayoutOptions.ScreenPixelsPerInch = 120;
    TQvLayCompo e;
    ParseLayoutValue(e, QStringLiteral("TEdit,10,96,48,200,21,Name,Doc,name"));
    EXPECT_EQ(QRect(e.Left, e.Top, e.Width, e.Height), QRect(120, 60, 250, 26));
    EXPECT_EQ(e.Field, QStringLiteral("NAME"));

    ReadLayoutOptions(ini, QStringLiteral("FormDBEdit"));   // no key: 100
    EXPECT_EQ(LayoutOptions.DesignedPixelsPerInch, 100);
    writeFile(file, "[DesignedPixelsPerInch]\nFormDBEdit=0\n");
    ReadLayoutOptions(TMemIniFile(file), QStringLiteral("FormDBEdit"));
    EXPECT_EQ(LayoutOptions.DesignedPixelsPerInch, 100);
}

TEST(LayoutFile, ValuesParseAndRoundTrip)
{
    LayoutOptions = TLayoutOptions();
    LayoutOptions.ScreenPixelsPerInch = 100;
    TQvLayCompo e;
    ParseLayoutValue(e, QStringLiteral("TLabel,abc,x,5"));
    EXPECT_EQ(e.Type, 501);
    EXPECT_EQ(e.Left, 0);
    EXPECT_EQ(e.Top, 5);
    const QStringList items{QStringLiteral("TLabel"), QStringLiteral("1"), QStringLiteral("Kunde, Name"),
                            QStringLiteral("Sagt \"Hallo\""), QString()};
    const QString value = BuildLayoutValue(items);
    ParseLayoutValue(e, QStringLiteral("TLabel,1,0,0,0,0,") + BuildLayoutValue({items[2]}) + QLatin1Char(',')
                            + BuildLayoutValue({items[3]}));
    EXPECT_EQ(e.Caption, items[2]);
    EXPECT_EQ(e.Table, items[3]);
    EXPECT_TRUE(value.contains(QStringLiteral("\"Kunde, Name\"")));
}

TEST(LayoutFile, SearchPanelIsBuiltFromItsSection)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/x.lay");
    writeFile(file, "[DesignedPixelsPerInch]\nFormMain.PanelSearchFields=96\n"
                    "[FormMain.PanelSearchFields]\n"
                    "QvLayCompo_1_1=TLabel,1,8,4,60,15,Name,Doc,NAME\n"
                    "QvLayCompo_10_1=TEdit,10,8,20,120,21,Name,Doc,NAME\n"
                    "QvLayCompo_50_1=TTreeComboBox,50,140,20,120,21,Projekt,Doc,PROJECT\n"
                    "QvLayCompo_70_1=TCheckBox,70,8,50,120,21,Meine,Doc,USERNAME\n"
                    "QvLayCompo_550_1=TImage,550,0,0,10,10,/nicht/da.png\n"
                    "Moved=TEdit,0,5,6,70,22\n"
                    "QvLayCompo_0_1=TEdit,0,1,1,1,1\n");
    QWidget form;
    form.setObjectName(QStringLiteral("FormMain"));
    QWidget panel(&form);
    panel.setObjectName(QStringLiteral("PanelSearchFields"));
    QLineEdit moved(&panel);
    moved.setObjectName(QStringLiteral("Moved"));
    QStringList changes;
    TLayoutHooks hooks;
    hooks.OnChange = [&](QWidget *w) { changes << LayoutFieldName(w); };
    hooks.ChoiceList = [](const QString &field) {
        return field == QLatin1String("PROJECT") ? QStringList{QStringLiteral("A"), QStringLiteral("A\\B")} : QStringList();
    };
    EXPECT_TRUE(LoadLayoutControls(file, nullptr, panel, hooks));
    auto *edit = panel.findChild<QLineEdit *>(QStringLiteral("QvLayCompo_10_1"));
    ASSERT_TRUE(edit);
    EXPECT_TRUE(IsQvLayCompo(edit));
    EXPECT_EQ(LayoutFieldName(edit), QStringLiteral("NAME"));
    EXPECT_EQ(edit->statusTip(), QStringLiteral("Suche nach Name"));
    auto *box = panel.findChild<QCheckBox *>(QStringLiteral("QvLayCompo_70_1"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Private Suche"));
    auto *tree = panel.findChild<TTreeCombobox *>(QStringLiteral("QvLayCompo_50_1"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->Tree()->topLevelItemCount(), 1);
    EXPECT_FALSE(panel.findChild<QWidget *>(QStringLiteral("QvLayCompo_550_1")));
    EXPECT_FALSE(panel.findChild<QWidget *>(QStringLiteral("QvLayCompo_0_1")));
    EXPECT_FALSE(IsQvLayCompo(&moved));
    EXPECT_EQ(moved.pos(), QPoint(5, 6));
    edit->setText(QStringLiteral("x"));
    EXPECT_EQ(changes, QStringList{QStringLiteral("NAME")});
    EXPECT_EQ(NewLayoutComponentName(10, &form), QStringLiteral("QvLayCompo_10_2"));
}

TEST(LayoutFile, DamagedSectionsGiveNoControlAndNoCrash)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/damaged.lay");
    QByteArray text = "[DesignedPixelsPerInch]\nFormMain.PanelSearchFields=-5\n[FormMain.PanelSearchFields]\n";
    text += "QvLayCompo_10_1=TEdit,10,99999999999,-99999999999,2147483647,-1,x,Doc,NAME\n";
    text += "QvLayCompo_10_2=\"TEdit,10,\"\"\",\"\n";
    text += "QvLayCompo_1_1=" + QByteArray(10000, 'A') + "\n";
    text += "QvLayCompo_90_1=TDateTimePicker,90,1,1,1,1\n";
    text += "QvLayCompo_50_1=TTreeComboBox,50,1,1,1,1,P,Doc,PROJECT\n";
    text += QByteArray("QvLayCompo_\x01\xff=\x00\x02,,,\n", 20);
    writeFile(file, text);
    QWidget form;
    form.setObjectName(QStringLiteral("FormMain"));
    QWidget panel(&form);
    panel.setObjectName(QStringLiteral("PanelSearchFields"));
    TLayoutHooks hooks;
    // A choice list that skips a level: the tree is built as far as it goes.
    hooks.ChoiceList = [](const QString &) { return QStringList{QStringLiteral("A"), QStringLiteral("A\\B\\C")}; };
    EXPECT_TRUE(LoadLayoutControls(file, nullptr, panel, hooks));
    EXPECT_EQ(LayoutOptions.DesignedPixelsPerInch, 100);
    auto *edit = panel.findChild<QLineEdit *>(QStringLiteral("QvLayCompo_10_1"));
    ASSERT_TRUE(edit);
    EXPECT_LE(edit->x(), 100000);
    EXPECT_TRUE(panel.findChild<QWidget *>(QStringLiteral("QvLayCompo_50_1")));
}
