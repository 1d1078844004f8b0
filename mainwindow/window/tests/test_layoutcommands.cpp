// Writing layout entries from the field descriptions, bringing a layout file
// up to date, and the window's commands that update and load layout files.
#include "mainwindowtest.h"
#include "documents/dialogs/forms/dbedit.h"
#include "dbgrid/dbgrid.h"
#include "mainwindow/common/layoutdefinition.h"
#include "mainwindow/common/layoutfile.h"
#include "platform/db/sqlstatement.h"
#include "mainwindow/common/layoutvalue.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvdbfields.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/inifile.h"
#include "platform/widgets/action.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace {

TQvDBFields sampleFields()
{
    TQvDBFields f;
    f.AddDBField(QStringLiteral("NAME"), QStringLiteral("Name"), esEdit, 6, false, true);
    f.AddDBField(QStringLiteral("PROJECT"), QStringLiteral("Projekt, Teil"), esEditTreeList, 6, false, true);
    f.AddDBField(QStringLiteral("STATUS"), QStringLiteral("Status"), esListOnly, 6, false, true);
    f.AddDBField(QStringLiteral("PRIVAT"), QStringLiteral("Privat"), esCheckBox, 6, false, true);
    f.AddDBField(QStringLiteral("NOTE"), QStringLiteral("Notiz"), esMemo, 6, false, true);
    f.AddDBField(QStringLiteral("DOCDATE"), QStringLiteral("Datum"), esDate, 6, false, true);
    f.AddDBField(QStringLiteral("DOCTIME"), QStringLiteral("Zeit"), esTime, 6, false, true);
    f.AddDBField(QStringLiteral("PIC"), QStringLiteral("Bild"), esGraphic, 6, false, true);
    f.AddDBField(QStringLiteral("APPLNAME"), QStringLiteral("Dokumenttyp"), esEdit, 6, false, true);
    f.AddDBField(QStringLiteral("TEMPLATE"), QStringLiteral("Vorlage"), esEdit, 6, false, true);
    f.AddDBField(QStringLiteral("DOCID"), QStringLiteral("Nummer"), esEdit, 6, false, true);
    f.AddDBField(QStringLiteral("OLE"), QStringLiteral("Objekt"), esOleContainer, 6, false, true);
    f.AddDBField(QStringLiteral("HIDDEN"), QStringLiteral("Versteckt"), esEdit, 6, false, false);
    return f;
}

} // namespace

TEST(LayoutDefinition, EntriesFollowTheFieldDescriptions)
{
    const TQvDBFields fields = sampleFields();
    const QString pos = QStringLiteral("10,20,120,21");
    struct Case
    {
        int type;
        const char *text;
        bool searchPanel;
        bool transparent;
        const char *expected;
    };
    const Case cases[] = {
        {1, "NAME", true, true, "TLabel,1,10,20,120,21,Name,Doc,NAME,\"\",\"\",1"},
        {1, "project", false, false, "TLabel,1,10,20,120,21,\"Projekt, Teil\",Doc,PROJECT,\"\",\"\",0"},
        {1, "HIDDEN", true, false, ""},
        {1, "GONE", true, false, ""},
        {10, "NAME", true, false, "TEdit,10,10,20,120,21,Name,Doc,NAME,\"\",\"\",0"},
        {10, "PROJECT", true, false, "TTreeComboBox,50,10,20,120,21,\"Projekt, Teil\",Doc,PROJECT,\"\",\"\",0"},
        {50, "STATUS", true, false, "TComboBox,30,10,20,120,21,Status,Doc,STATUS,\"\",\"\",0"},
        {10, "PRIVAT", true, false, "TCheckBox,70,10,20,120,21,Privat,Doc,PRIVAT,\"\",\"\",0"},
        {10, "NOTE", true, false, "TMemo,20,10,20,120,21,Notiz,Doc,NOTE,\"\",\"\",0"},
        {10, "DOCDATE", true, false, "TDateTimePicker,90,10,20,120,21,Datum,Doc,DOCDATE,\"\",\"\",0"},
        {10, "DOCTIME", true, false, "TDateTimePicker,91,10,20,120,21,Zeit,Doc,DOCTIME,\"\",\"\",0"},
        {10, "PIC", true, false, "TImage,80,10,20,120,21,Bild,Doc,PIC,\"\",\"\",0"},
        {10, "APPLNAME", true, false, "TLookUpComboBox,40,10,20,120,21,Dokumenttyp,Doc,APPLNAME,APPL,APPLNAME,0"},
        {110, "NAME", false, false, "TDBEdit,110,10,20,120,21,Name,Doc,NAME,\"\",\"\",0"},
        {110, "STATUS", false, false, "TDBComboBox,131,10,20,120,21,Status,Doc,STATUS,\"\",\"\",0"},
        {110, "PROJECT", false, false, "TDBTreeComboBox,150,10,20,120,21,\"Projekt, Teil\",Doc,PROJECT,\"\",\"\",0"},
        {110, "PRIVAT", false, false, "TDBCheckBox,170,10,20,120,21,Privat,Doc,PRIVAT,\"\",\"\",0"},
        {110, "DOCDATE", false, false, "TDBDateTimePicker,190,10,20,120,21,Datum,Doc,DOCDATE,\"\",\"\",0"},
        {110, "PIC", false, false, "TDBImage,180,10,20,120,21,Bild,Doc,PIC,\"\",\"\",0"},
        {110, "DOCID", false, false, "TDBText,101,10,20,120,21,Nummer,Doc,DOCID,\"\",\"\",0"},
        {110, "APPLNAME", false, false, "TDBLookUpComboBox,141,10,20,120,21,Dokumenttyp,Doc,APPLNAME,APPL,APPLNAME,0"},
        {110, "TEMPLATE", false, false, "TDBLookUpComboBox,141,10,20,120,21,Vorlage,Doc,TEMPLATE,TEMPLATE,TEMPLATENAME,0"},
        {110, "OLE", false, false, ""},
        {110, "HIDDEN", false, false, ""},
        {101, "NAME", false, true, "TDBText,101,10,20,120,21,,Doc,NAME,,,1"},
        {501, "Ein Text, mit Komma", false, true, "TLabel,501,10,20,120,21,\"Ein Text, mit Komma\",\"\",\"\",\"\",\"\",1"},
        {521, "", false, false, "TBevel,521,10,20,120,21,,,,0"},
        {540, "Gruppe", false, false, "TGroupBox,540,10,20,120,21,Gruppe,\"\",\"\",\"\",\"\",0"},
        {550, "/tmp/bild.png", false, false, "TImage,550,10,20,120,21,/tmp/bild.png,\"\",\"\",\"\",\"\",0"},
        {777, "", false, false, "TLabel,501,10,20,120,21,\"Fehler, ungültige Typ-Nummer: 777\",\"\",\"\",0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BuildLayoutDefinition(fields, c.type, QString::fromUtf8(c.text), pos, c.searchPanel, c.transparent),
                  QString::fromUtf8(c.expected))
            << c.type << " " << c.text;

    // What is written reads back as written: type, position, caption, field, transparency.
    LayoutOptions = TLayoutOptions();
    LayoutOptions.ScreenPixelsPerInch = 100;
    for (const Case &c : cases) {
        const QString value = BuildLayoutDefinition(fields, c.type, QString::fromUtf8(c.text), pos, c.searchPanel, c.transparent);
        if (value.isEmpty() || c.type == 777 || (c.type >= 520 && c.type <= 524))
            continue;
        TQvLayCompo e;
        ParseLayoutValue(e, value);
        EXPECT_EQ(QRect(e.Left, e.Top, e.Width, e.Height), QRect(10, 20, 120, 21)) << value.toStdString();
        EXPECT_EQ(e.Transparent, c.transparent) << value.toStdString();
        if (c.type >= 500)
            EXPECT_EQ(e.Caption, QString::fromUtf8(c.text)) << value.toStdString();
        else
            EXPECT_EQ(e.Field, QString::fromUtf8(c.text).toUpper()) << value.toStdString();
    }
}

TEST(LayoutDefinition, UpdateLayoutFileRewritesFieldEntriesAndKeepsTheRest)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("DOCUMENT.lay"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Options]\r\nLabelAutoSize=1\r\n"
                "[DesignedPixelsPerInch]\r\nFormMain.PanelSearchFields=96\r\n"
                "[FormMain.PanelSearchFields]\r\n"
                "QvLayCompo_1_1=TLabel,1,8,10,60,13,Alt,Doc,PROJECT,,,1\r\n"
                "QvLayCompo_10_1=TEdit,10,70,8,150,21,Projekt,Doc,PROJECT,,,0\r\n"
                "QvLayCompo_10_2=TEdit,10,70,40,150,21,Weg,Doc,GONE,,,0\r\n"
                "QvLayCompo_501_1=TLabel,501,5,5,100,20,\"Hand, gemacht\",,,,,1\r\n"
                "BtnSearch=(default),0,1,2,3,4,,,,,,0\r\n"
                "[FormDBEdit.PanelMainFields]\r\n"
                "QvLayCompo_110_1=TDBEdit,110,1,2,3,4,Status,Doc,STATUS,,,0\r\n"
                "QvLayCompo_101_1=TDBText,101,1,2,3,4,,Doc,NAME,,,1\r\n");
    }
    ASSERT_TRUE(UpdateLayoutFile(file, sampleFields()));
    const TMemIniFile ini(file);
    const QString panel = QStringLiteral("FormMain.PanelSearchFields");
    EXPECT_EQ(ini.ReadString(panel, QStringLiteral("QvLayCompo_1_1"), {}),
              "TLabel,1,8,10,60,13,\"Projekt, Teil\",Doc,PROJECT,\"\",\"\",1");
    EXPECT_EQ(ini.ReadString(panel, QStringLiteral("QvLayCompo_10_1"), {}),
              "TTreeComboBox,50,70,8,150,21,\"Projekt, Teil\",Doc,PROJECT,\"\",\"\",0")
        << "the edit style changed to a tree list: the search panel gets a tree combo box";
    EXPECT_FALSE(ini.ValueExists(panel, QStringLiteral("QvLayCompo_10_2"))) << "a field that is gone loses its entry";
    EXPECT_EQ(ini.ReadString(panel, QStringLiteral("QvLayCompo_501_1"), {}), "TLabel,501,5,5,100,20,\"Hand, gemacht\",,,,,1");
    EXPECT_EQ(ini.ReadString(panel, QStringLiteral("BtnSearch"), {}), "(default),0,1,2,3,4,,,,,,0");
    EXPECT_EQ(ini.ReadString(QStringLiteral("FormDBEdit.PanelMainFields"), QStringLiteral("QvLayCompo_110_1"), {}),
              "TDBComboBox,131,1,2,3,4,Status,Doc,STATUS,\"\",\"\",0");
    EXPECT_EQ(ini.ReadString(QStringLiteral("FormDBEdit.PanelMainFields"), QStringLiteral("QvLayCompo_101_1"), {}),
              "TDBText,101,1,2,3,4,,Doc,NAME,,,1");
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Options"), QStringLiteral("LabelAutoSize"), false));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("DesignedPixelsPerInch"), panel, 0), 96);

    ErrorRecorder errors;
    EXPECT_FALSE(UpdateLayoutFile(dir.filePath(QStringLiteral("fehlt.lay")), sampleFields()));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("fehlt.lay"))));
}

class LayoutCommands : public MainWindowTest
{
};

TEST_F(LayoutCommands, UpdatingTheLayoutFileDropsEntriesOfFieldsThatAreGoneAndReopens)
{
    start();
    waitForIndex();   // the database is not closed while the index is written
    const QString layout = dm().DocumentLayoutPath(false);
    ASSERT_TRUE(QFile::exists(layout));
    {
        TMemIniFile ini(layout);
        ini.WriteString(QStringLiteral("FormMain.PanelSearchFields"), QStringLiteral("QvLayCompo_10_99"),
                        QStringLiteral("TEdit,10,300,100,80,21,Nix,Doc,GIBTSNICHT,,,0"));
        ini.UpdateFile();
    }
    window().UpdateActions();
    EXPECT_FALSE(window().ExecuteAction(QStringLiteral("ActOptionsUpdateLayoutFile"))) << "administrators only";
    IsAdmin = true;
    window().ApplyAdminSecure();
    {
        DialogAnswerer dialogs({mrNo});
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActOptionsUpdateLayoutFile")));
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_TRUE(dialogs.requests().at(0).text.startsWith(QStringLiteral("Soll die Layoutdatei \"") + layout + QStringLiteral("\" aktualisiert werden?")));
        EXPECT_TRUE(TMemIniFile(layout).ValueExists(QStringLiteral("FormMain.PanelSearchFields"), QStringLiteral("QvLayCompo_10_99")));
    }
    {
        DialogAnswerer dialogs({mrYes, mrOk});
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActOptionsUpdateLayoutFile")));
        ASSERT_EQ(dialogs.requests().size(), 2) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(dialogs.requests().at(1).text, "Die Datenbank wird jetzt geschlossen und erneut geöffnet");
    }
    EXPECT_FALSE(TMemIniFile(layout).ValueExists(QStringLiteral("FormMain.PanelSearchFields"), QStringLiteral("QvLayCompo_10_99")));
    EXPECT_TRUE(dm().DokSQL.Active()) << "the database is open again";
    EXPECT_TRUE(window().Search().SearchControl(QStringLiteral("NAME"))) << "the search panel is built again";
    EXPECT_EQ(docIds(), (QList<int>{1, 2, 3, 4, 5}));
    IsAdmin = false;
}

TEST_F(LayoutCommands, LoadingAnotherLayoutFileBuildsItsSearchFields)
{
    start();
    const QString other = dataFolder() + QStringLiteral("anders.lay");
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[FormMain.PanelSearchFields]\r\nQvLayCompo_501_77=TLabel,501,400,5,100,20,Geladen\r\n");
    }
    for (bool cancel : {true, false}) {
        DialogAnswerer dialogs;
        QString title, filter;
        dialogs.answerWith([&](const DialogRequest &r) {
            auto *dialog = qobject_cast<QFileDialog *>(r.dialog);
            if (!dialog)
                return int(mrCancel);
            title = dialog->windowTitle();
            filter = dialog->nameFilters().join(u';');
            dialog->selectFile(other);
            return cancel ? int(mrCancel) : int(mrOk);
        });
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActOptionsLoadLayout")));
        EXPECT_EQ(title, "Layoutdatei öffnen");
        EXPECT_EQ(filter, "Layout-Datei (*.lay)");
        QLabel *loaded = window().Search().PanelSearchFields()->findChild<QLabel *>(QStringLiteral("QvLayCompo_501_77"));
        EXPECT_EQ(loaded != nullptr, !cancel);
        if (loaded) {
            EXPECT_EQ(loaded->text(), "Geladen");
        }
    }
    EXPECT_FALSE(window().Search().SearchControl(QStringLiteral("NAME"))) << "the panel shows the loaded file alone";
}

// A record layout's data-aware controls show the current document and write
// what the user types into it; an entry of a field that is gone is dropped
// and the load reports it.
TEST_F(LayoutCommands, RecordLayoutControlsAreBoundToTheDocumentsFields)
{
    start();
    waitForIndex();
    const QString file = dataFolder() + QStringLiteral("record.lay");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[FormDBEdit.PanelMainFields]\r\n"
                "QvLayCompo_101_1=TDBText,101,5,5,60,20,,Doc,DOCID,,,0\r\n"
                "QvLayCompo_110_1=TDBEdit,110,5,30,200,21,Name,Doc,NAME,,,0\r\n"
                "QvLayCompo_120_1=TDBMemo,120,5,60,200,60,Notiz,Doc,NOTE,,,0\r\n"
                "QvLayCompo_170_1=TDBCheckBox,170,5,130,200,21,Privat,Doc,PRIVAT,,,0\r\n"
                "QvLayCompo_110_2=TDBEdit,110,5,160,200,21,Weg,Doc,GIBTSNICHT,,,0\r\n"
                "QvLayCompo_501_1=TLabel,501,220,5,100,20,Hinweis,,,,,0\r\n");
    }
    QWidget form;
    form.setObjectName(QStringLiteral("FormDBEdit"));
    auto *panel = new QWidget(&form);
    panel->setObjectName(QStringLiteral("PanelMainFields"));
    TLayoutHooks hooks;
    hooks.SearchPanel = false;
    hooks.DataSourceFor = [this](const QString &table) { return dm().DataSourceByTableName(table); };
    EXPECT_FALSE(LoadLayoutControls(file, nullptr, *panel, hooks)) << "the entry of a field that is gone fails the load";
    EXPECT_FALSE(panel->findChild<QWidget *>(QStringLiteral("QvLayCompo_110_2")));
    EXPECT_TRUE(panel->findChild<QLabel *>(QStringLiteral("QvLayCompo_501_1"))) << "the rest of the section is built";

    auto *id = panel->findChild<QLabel *>(QStringLiteral("QvLayCompo_101_1"));
    auto *name = panel->findChild<QLineEdit *>(QStringLiteral("QvLayCompo_110_1"));
    auto *note = panel->findChild<QPlainTextEdit *>(QStringLiteral("QvLayCompo_120_1"));
    auto *privat = panel->findChild<QCheckBox *>(QStringLiteral("QvLayCompo_170_1"));
    ASSERT_TRUE(id && name && note && privat);
    TQuery &q = dm().DokSQL;
    ASSERT_TRUE(q.Locate(QStringLiteral("DOCID"), Variant(2)));
    EXPECT_EQ(id->text(), "2");
    EXPECT_EQ(name->text(), q.FieldByName(QStringLiteral("NAME"))->AsString());
    ASSERT_TRUE(q.Locate(QStringLiteral("DOCID"), Variant(3)));
    EXPECT_EQ(id->text(), "3") << "the controls follow the current record";
    EXPECT_EQ(name->text(), q.FieldByName(QStringLiteral("NAME"))->AsString());

    // Typing edits the record; posting stores it.
    name->setText(QStringLiteral("Geändert über das Layout"));
    EXPECT_EQ(q.State(), dsEdit);
    note->setPlainText(QStringLiteral("Eine Notiz"));
    privat->click();
    q.Post();
    TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT NAME, NOTE, PRIVAT FROM DOCUMENT WHERE DOCID = 3"));
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toString(), "Geändert über das Layout");
    EXPECT_EQ(r.value(1).toString(), "Eine Notiz");
    EXPECT_EQ(r.value(2).toString(), "T");
    EXPECT_TRUE(privat->isChecked());
    form.resize(340, 190);
    panel->resize(340, 190);
    QDir().mkpath(QStringLiteral("screenshots"));
    form.grab().save(QStringLiteral("screenshots/record_layout.png"));
}

// The window's own section sizes it, a user name's combo box offers the users
// who have logged in, and the layout goes whole when it is destroyed.
TEST_F(LayoutCommands, TheWindowsLayoutSizesItOffersTheUsersAndIsDestroyedWhole)
{
    start();
    const int ppi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
    const QString file = dataFolder() + QStringLiteral("fenster.lay");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[DesignedPixelsPerInch]\r\nFormMain=%1\r\n[FormMain]\r\nWidth=910\r\nHeight=655\r\n"
                               "[FormMain.PanelSearchFields]\r\n"
                               "QvLayCompo_30_77=TComboBox,30,400,5,100,21,Besitzer,Doc,USERNAME\r\n"
                               "QvLayCompo_10_77=TEdit,10,400,30,100,21,Projekt,Doc,PROJECT\r\n")
                    .arg(ppi)
                    .toUtf8());
    }
    dm().UserList = "anna\r\nben\r\n";
    window().resize(700, 500);
    window().Search().LoadLayoutFile(file);
    EXPECT_EQ(window().size(), QSize(910, 655));
    auto *users = window().Search().PanelSearchFields()->findChild<QComboBox *>(QStringLiteral("QvLayCompo_30_77"));
    ASSERT_TRUE(users);
    ASSERT_EQ(users->count(), 2);
    EXPECT_EQ(users->itemText(0), "anna");
    EXPECT_EQ(users->itemText(1), "ben");
    ASSERT_TRUE(window().Search().SearchControl(QStringLiteral("PROJECT")));

    window().DestroyLayout();
    for (QObject *child : window().Search().PanelSearchFields()->children())
        EXPECT_FALSE(IsQvLayCompo(child)) << qPrintable(child->objectName());
    EXPECT_TRUE(window().Search().EditFTI()) << "the panel's own controls stay";
    EXPECT_FALSE(window().Search().SearchControl(QStringLiteral("PROJECT")));
}

// "Tabelle Großanzeige" shows the large view, as "Großanzeige" does.
TEST_F(LayoutCommands, TheLargeViewsLayoutCommandShowsTheLargeView)
{
    start();
    window().show();
    TAction *command = window().Action(QStringLiteral("ActOptionsLayout_DocGridFree"));
    ASSERT_TRUE(command);
    EXPECT_FALSE(command->Visible());
    command->SetVisible(true);
    ASSERT_NE(window().DocGrid().GridStyle(), 3);
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActOptionsLayout_DocGridFree")));
    EXPECT_EQ(window().DocGrid().GridStyle(), 3);
    EXPECT_TRUE(window().Action(QStringLiteral("ActViewGridFree"))->Checked());
    EXPECT_FALSE(window().DokDBGrid()->isVisible());
}

// "Layout laden..." shows the chosen file alone: a name the file uses for
// another field makes a control of that field (the search goes through it),
// and the record editor's components of the same names stay where they are.
TEST_F(LayoutCommands, LoadingALayoutBuildsThePanelFromThatFileAlone)
{
    start();
    QWidget *nameBefore = window().Search().SearchControl(QStringLiteral("NAME"));
    ASSERT_TRUE(nameBefore);
    ASSERT_EQ(nameBefore->objectName(), "QvLayCompo_10_1");
    QWidget *editorLabel = window().DBEdit()->PanelMainFields->findChild<QWidget *>(QStringLiteral("QvLayCompo_1_1"));
    ASSERT_TRUE(editorLabel);
    const QRect editorLabelPlace = editorLabel->geometry();
    const QString other = dataFolder() + QStringLiteral("status.lay");
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[DesignedPixelsPerInch]\r\nFormMain.PanelSearchFields=96\r\n[FormMain.PanelSearchFields]\r\n"
                "QvLayCompo_1_1=TLabel,1,300,10,60,17,Status,Doc,STATE\r\n"
                "QvLayCompo_10_1=TEdit,10,370,8,150,22,Status,Doc,STATE\r\n");
    }
    DialogAnswerer dialogs;
    dialogs.answerWith([&](const DialogRequest &r) {
        auto *dialog = qobject_cast<QFileDialog *>(r.dialog);
        if (!dialog)
            return int(mrCancel);
        dialog->selectFile(other);
        return int(mrOk);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActOptionsLoadLayout")));
    EXPECT_FALSE(window().Search().SearchControl(QStringLiteral("NAME"))) << "the controls of the layout shown before are gone";
    QWidget *state = window().Search().SearchControl(QStringLiteral("STATE"));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->objectName(), "QvLayCompo_10_1");
    EXPECT_EQ(state->pos(), QPoint(370, 8));
    const QList<QWidget *> named = window().Search().PanelSearchFields()->findChildren<QWidget *>(QStringLiteral("QvLayCompo_10_1"));
    EXPECT_EQ(named.size(), 1);
    auto *label = window().Search().PanelSearchFields()->findChild<QLabel *>(QStringLiteral("QvLayCompo_1_1"));
    ASSERT_TRUE(label) << "a name the record editor also uses makes a control of the panel";
    EXPECT_EQ(label->pos(), QPoint(300, 10));
    EXPECT_EQ(editorLabel->geometry(), editorLabelPlace) << "the record editor's label stays where it was";
    qobject_cast<QLineEdit *>(state)->setText(QStringLiteral("Entwurf"));
    EXPECT_TRUE(window().Search().BuildSearchWhere().contains(QLatin1String("STATE"))) << window().Search().BuildSearchWhere().toStdString();
    EXPECT_FALSE(window().Search().BuildSearchWhere().contains(QLatin1String("NAME"))) << window().Search().BuildSearchWhere().toStdString();
}
