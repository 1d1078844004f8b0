#include "mainwindow/common/layoutfile.h"
#include "mainwindow/common/treecomb.h"
#include "lookupedit/lookupedit.h"
#include "platform/db/datasource.h"
#include "platform/runtime/inifile.h"
#include "tests/testfiles.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QComboBox>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QImage>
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

// Items replaced in a value as written: the others stay byte for byte (blanks,
// quotes, empty items), a replaced item is quoted where the reader needs it,
// and items beyond the end are added.
TEST(LayoutFile, ItemsAreReplacedAndTheOthersKeptAsWritten)
{
    struct Case
    {
        const char *value;
        QList<std::pair<int, QString>> items;
        const char *expected;
    };
    const Case cases[] = {
        {"TCheckBox,70, 150 ,126,200,20,\"Meine Dokumente\",Doc,USERNAME", {{3, QStringLiteral("136")}},
         "TCheckBox,70, 150 ,136,200,20,\"Meine Dokumente\",Doc,USERNAME"},
        {"TLabel,501,20,20,70,19,\"Sagt \"\"Hallo\"\"\",,,,,0", {{6, QStringLiteral("Kunde, Name")}, {11, QStringLiteral("1")}},
         "TLabel,501,20,20,70,19,\"Kunde, Name\",,,,,1"},
        {"TBevel,520,4,30,700,130", {{1, QStringLiteral("522")}, {11, QStringLiteral("1")}}, "TBevel,522,4,30,700,130,,,,,,1"},
        {"(default),0,8,34,70,24,,,,,,", {{2, QStringLiteral("12")}}, "(default),0,12,34,70,24,,,,,,"},
        {"TLabel 501 20", {{1, QStringLiteral("1")}}, "TLabel 1 20"},
        {"", {{1, QStringLiteral("10")}}, ",10"},
        {"\"offen", {{1, QStringLiteral("1")}}, "\"offen\",1"},
        {"A,\"offen", {{1, QStringLiteral("zu")}, {2, QStringLiteral("1")}}, "A,zu,1"},
        // Items that touch: a quoted one and the next read as two.
        {"*\"TEdit,10,\"\"x\"\",,-5,99", {{2, QStringLiteral("7")}}, "*\"TEdit,10,7 x\"\",,-5,99"},
        {"TLabel,1,\"a\"b,c", {{3, QString()}, {1, QStringLiteral("x y")}}, "TLabel,\"x y\",\"a\" \"\",c"},
        // An empty item with blanks but no comma before the next: written as
        // nothing, the next would take its place.
        {"TEdit,10,1,2,3,4,\"\"\x01 Feld,T,NAME", {{6, QString()}}, "TEdit,10,1,2,3,4,\"\"\x01 Feld,T,NAME"},
        {"TEdit,10,1,2,3,4,x\x01 Feld,T,NAME", {{6, QString()}}, "TEdit,10,1,2,3,4,\"\"\x01 Feld,T,NAME"},
        {"TEdit,10,1,2,3,4,x , Feld,T,NAME", {{6, QString()}}, "TEdit,10,1,2,3,4, , Feld,T,NAME"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const QString value = ReplaceLayoutItems(QString::fromUtf8(c.value), c.items);
        EXPECT_EQ(value, QString::fromUtf8(c.expected));
        TQvLayCompo before, after;
        ParseLayoutValue(before, QString::fromUtf8(c.value));
        ParseLayoutValue(after, value);
        for (const auto &[index, text] : c.items) {
            if (index == 6) {
                EXPECT_EQ(after.Caption, text);
            } else if (index == 11) {
                EXPECT_EQ(after.Transparent, text == QLatin1String("1"));
            }
        }
        EXPECT_EQ(after.Field, before.Field);
        EXPECT_EQ(after.Height, before.Height) << "the items after stay where they were";
    }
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
                    "Elsewhere=TEdit,0,7,8,70,22\n"
                    "QvLayCompo_0_1=TEdit,0,1,1,1,1\n");
    QWidget form;
    form.setObjectName(QStringLiteral("FormMain"));
    QWidget panel(&form);
    panel.setObjectName(QStringLiteral("PanelSearchFields"));
    QLineEdit moved(&panel);
    moved.setObjectName(QStringLiteral("Moved"));
    // A control of the form outside the panel is placed too; one of a window
    // the form owns is none of the form's.
    QLineEdit elsewhere(&form);
    elsewhere.setObjectName(QStringLiteral("Elsewhere"));
    QWidget dialog(&form, Qt::Window);
    QLineEdit inDialog(&dialog);
    inDialog.setObjectName(QStringLiteral("QvLayCompo_10_1"));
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
    EXPECT_EQ(elsewhere.pos(), QPoint(7, 8));
    EXPECT_NE(edit, &inDialog);
    EXPECT_EQ(inDialog.pos(), QPoint(0, 0));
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

// The control an entry gives on the search panel and in a record layout:
// the lookup types, the user name's combo and check boxes.
TEST(LayoutFile, EntriesGiveTheControlOfTheirPlace)
{
    LayoutOptions = TLayoutOptions();
    LayoutOptions.ScreenPixelsPerInch = 100;
    TDataSource appl;
    const QStringList users{QStringLiteral("anna"), QStringLiteral("ben")};
    const QStringList types{QStringLiteral("Brief"), QStringLiteral("Plan")};
    const QStringList choices{QStringLiteral("aus der Auswahlliste")};
    enum Kind { Lookup, Combo, Check };
    const struct
    {
        const char *value;
        bool searchPanel;
        Kind kind;
        QStringList items;     // a combo box's items
        const char *caption;   // a check box's caption
        int helpContext;
    } cases[] = {
        {"TLookUpComboBox,40,1,1,100,21,Typ,Doc,APPLNAME,APPL,APPLNAME", true, Lookup, {}, "", 0},
        {"TLookUpComboBox,40,1,1,100,21,Typ,Doc,APPLNAME,APPL,APPLNAME", false, Lookup, {}, "", 0},
        {"TDBLookUpComboBox,41,1,1,100,21,Typ,Doc,APPLNAME,APPL,APPLNAME", true, Lookup, {}, "", 0},
        {"TDBLookUpComboBox,41,1,1,100,21,Typ,Doc,APPLNAME,APPL,APPLNAME", false, Combo, types, "", 0},
        {"TComboBox,30,1,1,100,21,Besitzer,Doc,USERNAME", true, Combo, users, "", 0},
        {"TComboBox,31,1,1,100,21,Besitzer,Doc,USERNAME", false, Combo, users, "", 0},
        {"TDBComboBox,130,1,1,100,21,Besitzer,Doc,USERNAME", false, Combo, choices, "", 0},
        {"TComboBox,30,1,1,100,21,Status,Doc,STATUS", true, Combo, choices, "", 0},
        {"TCheckBox,70,1,1,100,21,Meine,Doc,USERNAME", true, Check, {}, "Private Suche", 1502},
        {"TCheckBox,70,1,1,100,21,Privat,Doc,PRIVAT", true, Check, {}, "Privat", 0},
        {"TDBCheckBox,170,1,1,100,21,Meine,Doc,USERNAME", false, Check, {}, "Meine", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.value) + (c.searchPanel ? " on the search panel" : " in a record layout"));
        QWidget form;
        form.setObjectName(QStringLiteral("FormMain"));
        QWidget panel(&form);
        panel.setObjectName(QStringLiteral("PanelSearchFields"));
        TLayoutHooks hooks;
        hooks.SearchPanel = c.searchPanel;
        hooks.ChoiceList = [&](const QString &) { return choices; };
        hooks.UserList = [&] { return users; };
        hooks.DataSourceFor = [&](const QString &table) { return table == QLatin1String("APPL") ? &appl : nullptr; };
        hooks.LookupList = [&](const QString &table, const QString &field) {
            return table == QLatin1String("APPL") && field == QLatin1String("APPLNAME") ? types : QStringList();
        };
        TQvLayCompo entry;
        QWidget *control = CreateLayoutControl(entry, QStringLiteral("QvLayCompo_1_1"), QLatin1String(c.value), panel,
                                               nullptr, hooks);
        ASSERT_TRUE(control);
        switch (c.kind) {
        case Lookup: {
            auto *lookup = dynamic_cast<TCeLookupEdit *>(control);
            ASSERT_TRUE(lookup) << control->metaObject()->className();
            EXPECT_EQ(lookup->LookupSource(), &appl);
            EXPECT_EQ(lookup->LookupField(), QStringLiteral("APPLNAME"));
            break;
        }
        case Combo: {
            auto *combo = qobject_cast<QComboBox *>(control);
            ASSERT_TRUE(combo) << control->metaObject()->className();
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            EXPECT_EQ(items, c.items);
            break;
        }
        case Check: {
            auto *box = qobject_cast<QCheckBox *>(control);
            ASSERT_TRUE(box) << control->metaObject()->className();
            EXPECT_EQ(box->text(), QLatin1String(c.caption));
            EXPECT_EQ(box->property("HelpContext").toInt(), c.helpContext);
            break;
        }
        }
    }
}

// An editable combo box of a layout is the box setEditable(true) makes: the
// same picture, completion and drop-down list; the list is made only when it
// is first shown (a start that never opens it does not make it).
TEST(LayoutFile, AnEditableComboBoxIsTheUsualOneWithItsListMadeWhenFirstShown)
{
    LayoutOptions = TLayoutOptions();
    LayoutOptions.ScreenPixelsPerInch = 96;
    QWidget form;
    form.setObjectName(QStringLiteral("FormMain"));
    form.resize(400, 120);
    QWidget panel(&form);
    panel.setObjectName(QStringLiteral("PanelSearchFields"));
    panel.resize(400, 120);
    const QStringList choices{QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei")};
    TLayoutHooks hooks;
    hooks.DropDownCount = 2;
    hooks.ChoiceList = [&](const QString &) { return choices; };
    TQvLayCompo entry;
    auto *combo = qobject_cast<QComboBox *>(CreateLayoutControl(
        entry, QStringLiteral("QvLayCompo_30_1"), QStringLiteral("TComboBox,30,10,10,150,22,Gruppe,Doc,CATEGORY"), panel,
        nullptr, hooks));
    ASSERT_TRUE(combo);
    EXPECT_TRUE(combo->isEditable());
    EXPECT_TRUE(combo->findChildren<QAbstractItemView *>().isEmpty());
    QComboBox usual(&panel);
    usual.setEditable(true);
    usual.setMaxVisibleItems(hooks.DropDownCount);
    usual.addItems(choices);
    usual.setCurrentIndex(-1);
    usual.setEditText(QStringLiteral("Zw"));
    combo->setEditText(QStringLiteral("Zw"));
    usual.setGeometry(combo->geometry().translated(0, 40));
    form.show();
    EXPECT_EQ(combo->grab().toImage(), usual.grab().toImage());
    ASSERT_TRUE(combo->completer() && usual.completer());
    EXPECT_FALSE(combo->completer()->model()) << "the items are given to the completer when the box is first used";
    EXPECT_EQ(combo->completer()->caseSensitivity(), usual.completer()->caseSensitivity());
    EXPECT_EQ(combo->completer()->completionMode(), usual.completer()->completionMode());
    EXPECT_EQ(combo->lineEdit()->palette(), usual.lineEdit()->palette());
    EXPECT_STREQ(combo->view()->itemDelegate()->metaObject()->className(),
                 usual.view()->itemDelegate()->metaObject()->className());
    const auto list = [](QComboBox &box) {
        box.showPopup();
        const QImage picture = box.view()->window()->grab().toImage();
        box.hidePopup();
        return picture;
    };
    EXPECT_EQ(list(*combo), list(usual));

    // Focused and typed into, it completes from its items as the usual box does.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const auto typed = [](QComboBox &box) {
        box.setFocus();
        box.setEditText(QString());
        QTest::keyClicks(&box, QStringLiteral("dr"));
        return box.currentText() + QLatin1Char('|') + box.lineEdit()->selectedText();
    };
    EXPECT_EQ(typed(*combo), QStringLiteral("drei|ei"));
    EXPECT_EQ(combo->completer()->model(), combo->model());
    EXPECT_EQ(combo->completer()->widget(), combo);
    EXPECT_EQ(typed(usual), QStringLiteral("drei|ei"));
}

// Transparent labels and pictures show the container behind them; opaque
// ones paint the window colour. Moving an existing label sets it as well.
TEST(LayoutFile, LabelsAndPicturesTakeTheirTransparency)
{
    LayoutOptions = TLayoutOptions();
    LayoutOptions.ScreenPixelsPerInch = 100;
    QTemporaryDir dir;
    const QString png = dir.path() + QStringLiteral("/logo.png");
    QPixmap pixel(4, 4);
    pixel.fill(Qt::red);
    ASSERT_TRUE(pixel.save(png));
    const struct
    {
        QString value;
        bool transparent;
    } cases[] = {
        {QStringLiteral("TLabel,501,1,1,50,15,Text,,,,,1"), true},
        {QStringLiteral("TLabel,501,1,1,50,15,Text,,,,,0"), false},
        {QStringLiteral("TLabel,501,1,1,50,15,Text"), false},
        {QStringLiteral("TLabel,1,1,1,50,15,Name,Doc,NAME,,,1"), true},
        {QStringLiteral("TDBText,101,1,1,50,15,,Doc,NAME,,,1"), true},
        {QStringLiteral("TDBText,101,1,1,50,15,,Doc,NAME,,,0"), false},
        {QStringLiteral("TImage,550,1,1,10,10,") + png + QStringLiteral(",,,,,1"), true},
        {QStringLiteral("TImage,550,1,1,10,10,") + png + QStringLiteral(",,,,,0"), false},
    };
    QWidget form;
    form.setObjectName(QStringLiteral("FormDBEdit"));
    QWidget panel(&form);
    panel.setObjectName(QStringLiteral("PanelMainFields"));
    TLayoutHooks hooks;
    hooks.SearchPanel = false;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        TQvLayCompo entry;
        QWidget *control = CreateLayoutControl(entry, NewLayoutComponentName(1, &form), c.value, panel, nullptr, hooks);
        ASSERT_TRUE(qobject_cast<QLabel *>(control));
        EXPECT_EQ(!control->autoFillBackground(), c.transparent);
    }

    QLabel own(QStringLiteral("Eigenes"), &panel);
    QLineEdit edit(&panel);
    for (const char *transparency : {"1", "0", "1"}) {
        SCOPED_TRACE(transparency);
        const QString value = QStringLiteral("(default),0,3,4,50,15,,,,,,") + QLatin1String(transparency);
        ApplyLayoutValue(own, value);
        ApplyLayoutValue(edit, value);
        EXPECT_EQ(own.geometry(), QRect(3, 4, 50, 15));
        EXPECT_EQ(!own.autoFillBackground(), QByteArray(transparency) == "1");
        EXPECT_FALSE(edit.autoFillBackground()) << "only labels and pictures are transparent or not";
    }
}
