// The options dialog as a user meets it: every page's controls written into
// admin.ini on OK, the checks that keep the dialog open (and still write the
// rest), "&Übernehmen" against "&Abbrechen", a new common files folder with
// an admin.ini of its own, the category tree and the developer's page.
#include "optionsfixture.h"
#include "foundation/base/adminini.h"
#include "mainwindow/common/adminpass.h"
#include "foundation/base/globals.h"
#include "platform/runtime/inifile.h"
#include "tests/qstringprinter.h"

#include <QCheckBox>
#include <functional>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

class OptionsForm : public OptionsTest
{
};
INSTANTIATE_TEST_SUITE_P(Standard, OptionsForm, ::testing::Values(TTestDriver::Standard),
                         [](const ::testing::TestParamInfo<TTestDriver> &i) { return testDriverLabel(i.param); });

TEST_P(OptionsForm, OkWritesEveryGeneralPageIntoAdminIni)
{
    TOptionsTestHost window;
    const TOptionsHostScope installed(window);
    TFormOptions &d = showDialog();
    DialogAnswerer dialogs;
    struct Box { QCheckBox *box; const char *section; const char *key; };
    const Box boxes[] = {
        {d.AutoProtokollCB, "DataBase", "Protocol"},        {d.AnzahlDokCB, "DataBase", "ShowDocCount"},
        {d.SchreibweiseCB, "DataBase", "NoUppercase"},      {d.CBLoadAllRecords, "DataBase", "LoadAllRecords"},
        {d.CBOptimEnableAct, "Optimize", "EnableAct"},      {d.CBOptimShowIcon, "Optimize", "ShowIcon"},
        {d.SicheresSysCB, "Secure", "OnlyWinUser"},         {d.DBToolsCB, "Secure", "HideDBTools"},
        {d.FeldStdWerteCB, "Secure", "HideDocDefaults"},    {d.LayoutCustomizeCB, "Secure", "HideLayoutCustomize"},
        {d.OptionenDokTypCB, "Secure", "HideDoctype"},      {d.OptionenLoeschenCB, "Secure", "HideDocDelete"},
        {d.OptionenSQLCB, "Secure", "HideSQL"},             {d.OptionenItemsCB, "Secure", "HideItemList"},
        {d.OptAdminEinstellungenCB, "Secure", "HideOptions"},
    };
    // Every box the other way round than it was loaded.
    QHash<const QCheckBox *, bool> wanted;
    for (const Box &b : boxes) {
        wanted.insert(b.box, !b.box->isChecked());
        b.box->setChecked(!b.box->isChecked());
    }
    d.EditDefaultFilePath->setText(QStringLiteral("/srv/archiv/{Doc:Project}/"));
    d.EditDefaultFileName->setText(QStringLiteral("{Doc:Number}_{Doc:DocID}"));
    d.EditErrorMessage->setText(QString(200, u'x'));
    d.CoBoxMailFrom->setCurrentText(QStringLiteral("NAME"));
    d.CoBoxSaveFormat->setCurrentIndex(0);
    d.EditOtherSaveFormat->setText(QStringLiteral(".msg"));
    d.OkBitBtn->click();

    EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(window.applied, 1) << "the window follows the settings";
    EXPECT_EQ(window.saved, 1) << "and writes its own";
    const TMemIniFile ini(adminIni());
    for (const Box &b : boxes)
        EXPECT_EQ(ini.ReadBool(QLatin1String(b.section), QLatin1String(b.key), !wanted.value(b.box)), wanted.value(b.box))
            << b.section << "." << b.key;
    EXPECT_EQ(ini.ReadString(QStringLiteral("Document"), QStringLiteral("DefaultFilePath"), {}),
              QStringLiteral("/srv/archiv/{Doc:Project}/"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Document"), QStringLiteral("DefaultFileName"), {}),
              QStringLiteral("{Doc:Number}_{Doc:DocID}"));
    // The edit takes no more than 150 characters.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Admin"), QStringLiteral("ErrorMessage"), {}), QString(150, u'x'));
    EXPECT_EQ(ini.ReadString(QStringLiteral("eMail"), QStringLiteral("FieldFrom"), {}), QStringLiteral("NAME"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("eMail"), QStringLiteral("SaveFormat"), -1), 0);
    EXPECT_EQ(ini.ReadString(QStringLiteral("eMail"), QStringLiteral("SaveFormatEx"), {}), QStringLiteral(".msg"));
    // Python's configparser reads the same file (no section or key twice).
    const QStringList parsed = configParserValues(adminIni());
    EXPECT_TRUE(parsed.contains(QStringLiteral("Admin/ErrorMessage=") + QString(150, u'x'))) << parsed.join(u'\n').toStdString();
    EXPECT_TRUE(parsed.contains(QStringLiteral("Document/DefaultFilePath=/srv/archiv/{Doc:Project}/")));
}

TEST_P(OptionsForm, TheMailListsOfferTextAndDateFieldsButNoSystemFields)
{
    TFormOptions &d = showDialog();
    QStringList offered;
    for (int i = 0; i < d.CoBoxMailTo->count(); ++i)
        offered << d.CoBoxMailTo->itemText(i);
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_EQ(offered.first(), QString());
    EXPECT_TRUE(offered.contains(QStringLiteral("NAME")));
    for (const char *hidden : {"DOCID", "FILENAME", "USERNAME", "CREATEDATE", "EDITDATE", "DOCTYPE", "TEMPLATE", "APPLNAME"})
        EXPECT_FALSE(offered.contains(QLatin1String(hidden), Qt::CaseInsensitive)) << hidden;
}

TEST_P(OptionsForm, AnEmptyDocumentFolderKeepsTheDialogOpenOnItsPageAndWritesTheRest)
{
    AdminCfg.DefaultFilePath = QStringLiteral("/srv/alt/");
    TFormOptions &d = showDialog();
    DialogAnswerer dialogs({mrOk});
    d.EditDefaultFilePath->clear();
    d.SicheresSysCB->setChecked(!AdminCfg.OnlyWinUser);
    const bool secure = d.SicheresSysCB->isChecked();
    d.OkBitBtn->click();

    ASSERT_EQ(dialogs.texts(), QStringList{QStringLiteral("Die Angabe des Dokumentenverzeichnisses ist unvollständig")});
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.ActivePageName(), QStringLiteral("Document"));
    EXPECT_EQ(AdminCfg.DefaultFilePath, QStringLiteral("/srv/alt/"));
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("Document"), QStringLiteral("DefaultFilePath")), QStringLiteral("/srv/alt/"));
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("Secure"), QStringLiteral("OnlyWinUser")),
              secure ? QStringLiteral("1") : QStringLiteral("0"));
}

TEST_P(OptionsForm, ACounterInTheFileNameSwitchesTheDefaultForExistingFilesOff)
{
    struct Case { const char *name; const char *path; const char *number; int answer; bool warned; bool stored; bool open; };
    const Case cases[] = {
        {"{ReadIdentNo,Brief}.doc", "/srv/", "", mrOk, true, false, false},
        {"{ReadIdentNo,Brief}.doc", "/srv/", "", mrCancel, true, true, true},
        {"brief.doc", "/srv/{readlnfile,+zaehler.txt}/", "", mrOk, true, false, false},
        {"{DOC:NUMBER}.doc", "/srv/", "{ReadAdminIni,+Zaehler}", mrOk, true, false, false},
        {"{Doc:Name}.doc", "/srv/", "{ReadIdentNo,Nr}", mrOk, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + c.path);
        TFormOptions &d = showDialog();
        DialogAnswerer dialogs({c.answer});
        d.CBAllowEditFileName->setChecked(false);
        d.CBDefaultForExistingFile->setEnabled(true);
        d.CBDefaultForExistingFile->setChecked(true);
        d.EditDefaultFileName->setText(QLatin1String(c.name));
        d.EditDefaultFilePath->setText(QLatin1String(c.path));
        d.CheckBoxCreateDocNumber->setChecked(true);
        d.EditDocNumber->setText(QLatin1String(c.number));
        d.OkBitBtn->click();
        EXPECT_EQ(!dialogs.requests().isEmpty(), c.warned);
        if (c.warned) {
            EXPECT_TRUE(dialogs.requests().at(0).text.startsWith(
                QStringLiteral("Die Option \"Vorgabe gilt auch für bestehende Dateien\" kann nicht aktiviert werden")));
        }
        EXPECT_EQ(AdminCfg.DefaultForExistingFile, c.stored);
        EXPECT_EQ(d.isVisible(), c.open);
        if (c.open) {
            EXPECT_EQ(d.ActivePageName(), QStringLiteral("Document"));
        }
    }
}

TEST_P(OptionsForm, TheDefaultForExistingFilesStaysAsStoredWhileItsBoxIsDisabled)
{
    // With editable file names the box is off and disabled; an OK must not
    // turn the stored choice into a 0 the administrator never made.
    struct Case { bool editable; bool storedBefore; const char *after; };
    for (const Case c : {Case{true, true, "1"}, Case{true, false, "0"}, Case{false, true, "1"}}) {
        SCOPED_TRACE(testing::Message() << c.editable << c.storedBefore);
        {
            TMemIniFile ini(adminIni());
            ini.WriteBool(QStringLiteral("Document"), QStringLiteral("AllowEditFilename"), c.editable);
            ini.WriteBool(QStringLiteral("Document"), QStringLiteral("DefaultForExistingFile"), c.storedBefore);
            ini.UpdateFile();
        }
        ReadAdminIni(adminIni());
        TFormOptions &d = showDialog();
        DialogAnswerer dialogs;
        EXPECT_EQ(d.CBDefaultForExistingFile->isEnabled(), !c.editable);
        d.EditDefaultFileName->setText(QStringLiteral("{Doc:Name}.doc"));
        d.EditDefaultFilePath->setText(QStringLiteral("/srv/archiv/"));
        d.OkBitBtn->click();
        EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(iniValue(adminIni(), QStringLiteral("Document"), QStringLiteral("DefaultForExistingFile")),
                  QLatin1String(c.after));
        EXPECT_EQ(AdminCfg.DefaultForExistingFile, !c.editable && c.storedBefore);
    }
}

TEST_P(OptionsForm, AnotherMailFormatMustBeginWithAPointAndIsStoredAllTheSame)
{
    struct Case { const char *format; bool accepted; };
    for (const Case c : {Case{".msg", true}, Case{".x", true}, Case{"msg", false}, Case{".", false}, Case{"", false}}) {
        SCOPED_TRACE(c.format);
        TFormOptions &d = showDialog();
        DialogAnswerer dialogs({mrOk});
        d.CoBoxSaveFormat->setCurrentIndex(0);
        EXPECT_TRUE(d.EditOtherSaveFormat->isEnabled());
        d.EditOtherSaveFormat->setText(QLatin1String(c.format));
        d.OkBitBtn->click();
        EXPECT_EQ(dialogs.requests().isEmpty(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Das EMail-Dateiformat ist ungültig.")});
            EXPECT_EQ(dialogs.requests().at(0).helpContext, 1962);
            EXPECT_EQ(d.ActivePageName(), QStringLiteral("eMail"));
        }
        EXPECT_EQ(AdminCfg.SaveFormatEx, QLatin1String(c.format));
        EXPECT_EQ(iniValue(adminIni(), QStringLiteral("eMail"), QStringLiteral("SaveFormatEx")), QLatin1String(c.format));
    }
}

TEST_P(OptionsForm, DependentControlsFollowTheirBoxes)
{
    TFormOptions &d = showDialog();
    d.CheckBoxCreateDocNumber->setChecked(true);
    d.CheckBoxCreateDocNumber->click();   // off
    EXPECT_FALSE(d.EditDocNumber->isEnabled());
    EXPECT_FALSE(d.CheckBoxAllowEditNumber->isEnabled());
    EXPECT_TRUE(d.CheckBoxAllowEditNumber->isChecked());

    d.CBAllowEditFileName->setChecked(false);
    d.CBDefaultForExistingFile->setEnabled(true);
    d.CBDefaultForExistingFile->setChecked(true);
    d.CBAllowEditFileName->click();   // on
    EXPECT_FALSE(d.CBDefaultForExistingFile->isChecked());
    EXPECT_FALSE(d.CBDefaultForExistingFile->isEnabled());

    d.CBOptimPrjPreselect->setChecked(true);
    d.CBOptimAllowAllProjects->setChecked(false);
    d.CBOptimPrjPreselect->click();   // off
    EXPECT_TRUE(d.CBOptimAllowAllProjects->isChecked());
    EXPECT_FALSE(d.CBOptimAllowAllProjects->isEnabled());

    d.CoBoxSaveFormat->setCurrentIndex(1);
    EXPECT_FALSE(d.EditOtherSaveFormat->isEnabled());
}

TEST_P(OptionsForm, ApplyStoresAndStaysCancelStoresNothing)
{
    TFormOptions &d = showDialog();
    DialogAnswerer dialogs;
    d.EditDefaultFileName->setText(QStringLiteral("{Doc:DocID}"));
    d.UebernehmenBtn->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("Document"), QStringLiteral("DefaultFileName")), QStringLiteral("{Doc:DocID}"));

    d.EditDefaultFileName->setText(QStringLiteral("{Doc:Number}"));
    d.AbbruchBitBtn->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(AdminCfg.DefaultFileName, QStringLiteral("{Doc:DocID}"));
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("Document"), QStringLiteral("DefaultFileName")), QStringLiteral("{Doc:DocID}"));
    EXPECT_TRUE(dialogs.requests().isEmpty());
}

TEST_P(OptionsForm, OtherKeysOfAdminIniAndThePasswordHashSurviveTheWrite)
{
    {
        TMemIniFile ini(adminIni());
        ini.WriteString(QStringLiteral("Eigenes"), QStringLiteral("Wert"), QStringLiteral("bleibt"));
        ini.UpdateFile();
    }
    AdminCfg.AdminPass = QStringLiteral("GEHEIM");
    AdminPassHash.clear();
    TFormOptions &d = showDialog();
    DialogAnswerer dialogs;
    d.OkBitBtn->click();
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("Eigenes"), QStringLiteral("Wert")), QStringLiteral("bleibt"));
    const QString stored = iniValue(adminIni(), QStringLiteral("Secure"), QStringLiteral("AdminPass"));
    EXPECT_TRUE(IsAdminPasswordHash(stored)) << stored.toStdString();
    EXPECT_TRUE(AdminPasswordMatches(stored, QStringLiteral("geheim")));
    AdminPassHash.clear();
}

TEST_P(OptionsForm, DatabaseDefaultsAreCheckedAndTheCommonFolderGetsItsSlash)
{
    const QString other = folder() + QStringLiteral("anders");
    QDir().mkpath(other);
    struct Case { QString common; QString appl; QString doc; QStringList messages; };
    const Case cases[] = {
        {other, DefaultCfg.ApplDbFile, DefaultCfg.DocDbFile, {}},
        {folder() + QStringLiteral("fehlt"), DefaultCfg.ApplDbFile, DefaultCfg.DocDbFile,
         {QStringLiteral("Das Verzeichnis \"Gemeinsame Dateien\" ist nicht vorhanden")}},
        {QString(), folder() + QStringLiteral("nix.qvp"), folder() + QStringLiteral("docs"),
         {QStringLiteral("Die Anwendungsdatenbank ist nicht vorhanden")}},
        {QString(), folder() + QStringLiteral("appl"), folder() + QStringLiteral("appl"),
         {QStringLiteral("Die Dokumentdatenbank ist nicht vorhanden")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.common.toStdString() + " " + c.appl.toStdString() + " " + c.doc.toStdString());
        const TDefaultCfgRec before = DefaultCfg;
        TFormOptions &d = showDialog();
        DialogAnswerer dialogs({mrOk});
        if (!c.common.isEmpty()) {
            d.EditComFiles->setText(c.common);
            d.EditComFiles->setModified(true);
        }
        d.EditApplDatabase->setText(c.appl);
        d.EditDocDatabase->setText(c.doc);
        d.UebernehmenBtn->click();
        EXPECT_EQ(dialogs.texts(), c.messages);
        if (c.messages.isEmpty()) {
            EXPECT_EQ(DefaultCfg.CommonFilesPath, other + u'/');
            EXPECT_EQ(CurrCfg.CommonFilesPath, other + u'/');
        } else {
            EXPECT_EQ(d.ActivePageName(), QStringLiteral("Database"));
            EXPECT_EQ(DefaultCfg.CommonFilesPath, before.CommonFilesPath);
        }
        CurrCfg.CommonFilesPath = commonFolder();
        DefaultCfg.CommonFilesPath = commonFolder();
    }
}

// A workstation that opened a server's access file does not use the embedded
// default databases: OK stores the other pages without a word about them.
// A database setting that is refused keeps every page from being written.
TEST_P(OptionsForm, OnlyTheDatabasesInUseAreCheckedAndBeforeAnythingIsWritten)
{
    const QString serverFile = folder() + QStringLiteral("server.qvp");
    {
        TMemIniFile ini(serverFile);
        ini.WriteString(QStringLiteral("DocDB"), QStringLiteral("DriverName"), QStringLiteral("INTRBASE"));
        ini.WriteString(QStringLiteral("ApplDB"), QStringLiteral("DriverName"), QStringLiteral("INTRBASE"));
        ini.UpdateFile();
    }
    const TCurrConfigRec currBefore = CurrCfg;
    const TDefaultCfgRec defaultBefore = DefaultCfg;
    CurrCfg.ApplDbFile = serverFile;
    CurrCfg.DocDbFile = serverFile;
    DefaultCfg.ApplDbFile = folder() + QStringLiteral("home-of-another/Anwendung");
    DefaultCfg.DocDbFile = folder() + QStringLiteral("home-of-another/Dokumente");
    {
        TFormOptions &d = showDialog();
        DialogAnswerer dialogs;
        d.EditDefaultFileName->setText(QStringLiteral("{Doc:Number}"));
        d.OkBitBtn->click();
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(iniValue(adminIni(), QStringLiteral("Document"), QStringLiteral("DefaultFileName")), QStringLiteral("{Doc:Number}"));
    }
    struct Case
    {
        const char *what;
        std::function<void(TFormOptions &)> change;
        QString message;
    };
    const Case cases[] = {
        {"a missing common folder", [&](TFormOptions &d) {
             d.EditComFiles->setText(folder() + QStringLiteral("fehlt"));
             d.EditComFiles->setModified(true);
         }, QStringLiteral("Das Verzeichnis \"Gemeinsame Dateien\" ist nicht vorhanden")},
        {"a default database changed to a missing one", [&](TFormOptions &d) {
             d.EditDocDatabase->setText(folder() + QStringLiteral("fehlt"));
             d.EditDocDatabase->setModified(true);
         }, QStringLiteral("Die Dokumentdatenbank ist nicht vorhanden")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray adminBefore = [&] {
            QFile f(adminIni());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        TFormOptions &d = showDialog();
        DialogAnswerer dialogs({mrOk});
        d.EditDefaultFileName->setText(QStringLiteral("{Doc:DocID}"));
        c.change(d);
        d.OkBitBtn->click();
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.ActivePageName(), QStringLiteral("Database"));
        QFile f(adminIni());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), adminBefore);
        EXPECT_EQ(AdminCfg.DefaultFileName, QStringLiteral("{Doc:Number}"));
        d.AbbruchBitBtn->click();
    }
    CurrCfg = currBefore;
    DefaultCfg = defaultBefore;
}

TEST_P(OptionsForm, AnApplicationAccessFileNamingTheDocumentDatabaseIsToldOnceAndBothAreStored)
{
    const QString qvp = folder() + QStringLiteral("firma.qvp");
    {
        TMemIniFile ini(qvp);
        ini.WriteString(QStringLiteral("DocDB"), QStringLiteral("Path"), folder());
        ini.WriteString(QStringLiteral("ApplDB"), QStringLiteral("Path"), folder());
        ini.UpdateFile();
    }
    TFormOptions &d = showDialog();
    DialogAnswerer dialogs({mrOk});
    d.EditApplDatabase->setText(qvp);
    d.EditApplDatabase->setModified(true);
    d.EditDocDatabase->setText(folder() + QStringLiteral("docs"));
    d.OkBitBtn->click();
    ASSERT_EQ(dialogs.requests().size(), 1) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(dialogs.texts().at(0).contains(QStringLiteral("beinhaltet auch den Zugriff auf die Dokumentdatenbank")));
    EXPECT_EQ(dialogs.requests().at(0).helpContext, 219);
    EXPECT_EQ(DefaultCfg.ApplDbFile, qvp);
    EXPECT_EQ(DefaultCfg.DocDbFile, folder() + QStringLiteral("docs"));
    EXPECT_FALSE(d.isVisible());
}

TEST_P(OptionsForm, TheUserListIsWrittenOnlyWhenItWasEdited)
{
    QFile::remove(dm().UsersListPath());
    dm().UserList = QByteArray("Anna\r\nBernd\r\n");
    TFormOptions &d = showDialog();
    DialogAnswerer dialogs;
    EXPECT_EQ(d.UsersMemo->toPlainText(), QStringLiteral("Anna\nBernd\n"));
    d.UebernehmenBtn->click();
    EXPECT_EQ(QFileInfo(dm().UsersListPath()).size(), 0);   // made empty by the path's lookup, not written

    d.UsersMemo->setPlainText(QStringLiteral("Anna\nBernd\nCäcilie"));
    d.OkBitBtn->click();
    QFile file(dm().UsersListPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("Anna\r\nBernd\r\nCäcilie\r\n"));
    EXPECT_EQ(dm().UserList, QStringLiteral("Anna\r\nBernd\r\nCäcilie\r\n").toUtf8());
}

TEST_P(OptionsForm, ANewCommonFolderWithItsOwnAdminIni)
{
    const QString other = folder() + QStringLiteral("neu/");
    QDir().mkpath(other);
    auto prepare = [&] {
        CurrCfg.CommonFilesPath = commonFolder();
        DefaultCfg.CommonFilesPath = commonFolder();
        AdminCfg.DefaultFileName = QStringLiteral("alt.doc");
        for (const auto &[file, name] : {std::pair{adminIni(), "alt.doc"}, std::pair{other + QStringLiteral("admin.ini"), "neu.doc"}}) {
            QFile::remove(file);
            TMemIniFile ini(file);
            ini.WriteString(QStringLiteral("Document"), QStringLiteral("DefaultFileName"), QLatin1String(name));
            ini.UpdateFile();
        }
    };
    auto nameIn = [&](const QString &file) { return iniValue(file, QStringLiteral("Document"), QStringLiteral("DefaultFileName")); };
    auto change = [&](TFormOptions &d) {
        d.EditDefaultFileName->setText(QStringLiteral("geaendert.doc"));
        d.EditComFiles->setText(other);
        d.EditComFiles->setModified(true);
    };
    const QString question = QStringLiteral("Neue \"admin.ini\" gewählt. Sollen die Einstellungen in \"%1admin.ini\" "
                                            "überschrieben werden?").arg(other);
    {
        SCOPED_TRACE("Yes");
        prepare();
        TFormOptions &d = showDialog();
        change(d);
        DialogAnswerer dialogs({mrYes});
        d.OkBitBtn->click();
        EXPECT_EQ(dialogs.texts(), QStringList{question});
        EXPECT_EQ(nameIn(other + QStringLiteral("admin.ini")), QStringLiteral("geaendert.doc"));
        EXPECT_EQ(nameIn(adminIni()), QStringLiteral("alt.doc"));
        EXPECT_FALSE(d.isVisible());
    }
    {
        SCOPED_TRACE("No");
        prepare();
        TFormOptions &d = showDialog();
        change(d);
        DialogAnswerer dialogs({mrNo});
        d.UebernehmenBtn->click();
        EXPECT_EQ(dialogs.texts(), QStringList{question});
        EXPECT_EQ(nameIn(adminIni()), QStringLiteral("geaendert.doc"));
        EXPECT_EQ(nameIn(other + QStringLiteral("admin.ini")), QStringLiteral("neu.doc"));
        EXPECT_EQ(AdminCfg.DefaultFileName, QStringLiteral("neu.doc"));
        EXPECT_EQ(d.EditDefaultFileName->text(), QStringLiteral("neu.doc"));
        // The next confirmation writes the file now shown.
        d.EditDefaultFileName->setText(QStringLiteral("danach.doc"));
        d.UebernehmenBtn->click();
        EXPECT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(nameIn(other + QStringLiteral("admin.ini")), QStringLiteral("danach.doc"));
    }
    {
        SCOPED_TRACE("Cancel");
        prepare();
        const QByteArray before = [&] { QFile f(adminIni()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        TFormOptions &d = showDialog();
        change(d);
        DialogAnswerer dialogs({mrCancel});
        d.OkBitBtn->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(nameIn(other + QStringLiteral("admin.ini")), QStringLiteral("neu.doc"));
        QFile f(adminIni());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }
}

TEST_P(OptionsForm, TheCategoryTreeSelectsPagesByNodeAndByName)
{
    TFormOptions &d = showDialog();
    const std::pair<const char *, const char *> nodes[] = {
        {"Datenbank", "Database"},  {"Optimieren", "Optimize"},      {"Volltextindex", "FullTextIndex"},
        {"Dokument", "Document"},   {"Überwachen", "DirWatch"},      {"Filter", "DirWatchFilter"},
        {"Erweitert", "DirWatchNT"}, {"Importieren", "FileImport"},  {"Feldwerte", "DefaultFields"},
        {"EMail", "eMail"},         {"Benutzer", "User"},            {"Administrator", "Admin"},
    };
    int i = 0;
    for (QTreeWidgetItemIterator it(d.TreeViewOpt); *it; ++it, ++i) {
        ASSERT_LT(i, int(std::size(nodes)));
        EXPECT_EQ((*it)->text(0), QString::fromUtf8(nodes[i].first));
        d.TreeViewOpt->setCurrentItem(*it);
        EXPECT_EQ(d.ActivePageName(), QLatin1String(nodes[i].second));
        EXPECT_EQ(d.NotebookOpt->currentIndex(), i);
    }
    EXPECT_EQ(i, int(std::size(nodes)));
    d.SelectPage(QStringLiteral("fulltextINDEX"));
    EXPECT_EQ(d.ActivePageName(), QStringLiteral("FullTextIndex"));
    EXPECT_EQ(d.TreeViewOpt->currentItem()->text(0), QStringLiteral("Volltextindex"));
}

TEST_P(OptionsForm, CtrlQTwiceAddsOneDeveloperPageListingEachActionOnce)
{
    TOptionsTestHost window;
    window.actions = {{QStringLiteral("Datei.Öffnen..."), QStringLiteral("ActDocOpen")},
                      {QStringLiteral("Ansicht.Tabelle"), QStringLiteral("ActViewGridNormal")},
                      {QStringLiteral("Datei.Öffnen..."), QStringLiteral("ActDocOpen")},
                      {QStringLiteral("Ablage"), QStringLiteral("ActFileExit")}};
    const TOptionsHostScope installed(window);
    TFormOptions &d = showDialog();
    d.TreeViewOpt->setFocus();
    QTest::keyClick(d.TreeViewOpt, Qt::Key_Q, Qt::ControlModifier);
    QTest::keyClick(d.TreeViewOpt, Qt::Key_Q, Qt::ControlModifier);
    const int top = d.TreeViewOpt->topLevelItemCount();
    EXPECT_EQ(d.TreeViewOpt->topLevelItem(top - 1)->text(0), QStringLiteral("ENTWICKLER"));
    EXPECT_NE(d.TreeViewOpt->topLevelItem(top - 2)->text(0), QStringLiteral("ENTWICKLER"));

    d.TreeViewOpt->setCurrentItem(d.TreeViewOpt->topLevelItem(top - 1));
    EXPECT_EQ(d.ActivePageName(), QStringLiteral("AdminSecure"));
    d.SelectPage(QStringLiteral("Database"));
    d.SelectPage(QStringLiteral("AdminSecure"));   // showing it again adds nothing
    QStringList lines;
    for (int i = 0; i < d.CheckListBoxAction->count(); ++i)
        lines << d.CheckListBoxAction->item(i)->text();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Ablage"), QStringLiteral("Ansicht.Tabelle"), QStringLiteral("Datei.Öffnen...")}));

    DialogAnswerer dialogs({mrOk});
    d.BtnSecureActionInfo->click();   // nothing selected: nothing shown
    d.CheckListBoxAction->setCurrentRow(2);
    d.BtnSecureActionInfo->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("ActDocOpen")});
}

TEST_P(OptionsForm, TheAdministratorPageWithoutRightsAsksForTheLoginAndFallsBack)
{
    IsAdmin = false;
    TOptionsTestHost window;   // its login is cancelled: the mode stays off
    std::optional<TOptionsHostScope> installed(std::in_place, window);
    TFormOptions &d = showDialog();
    d.SelectPage(QStringLiteral("Admin"));
    EXPECT_EQ(window.logins, 1);
    EXPECT_EQ(window.locks, 1);
    EXPECT_EQ(d.ActivePageName(), QStringLiteral("Database"));

    window.onLogin = [] { IsAdmin = true; };
    d.SelectPage(QStringLiteral("Admin"));
    EXPECT_EQ(d.ActivePageName(), QStringLiteral("Admin"));
    // Closing offers to leave the mode entered during the showing.
    DialogAnswerer dialogs;
    d.AbbruchBitBtn->click();
    EXPECT_EQ(window.logins, 3);

    // Without a window nobody logs in: the page stays closed.
    installed.reset();
    IsAdmin = false;
    TFormOptions &alone = showDialog();
    alone.SelectPage(QStringLiteral("Admin"));
    EXPECT_EQ(alone.ActivePageName(), QStringLiteral("Database"));
    EXPECT_EQ(window.logins, 3);
}

TEST_P(OptionsForm, WithoutTheTreeOnlyThePageChosenIsReachable)
{
    TFormOptions &d = showDialog();
    d.hide();
    d.SelectPage(QStringLiteral("Database"));
    d.ShowCategoryTree = false;
    d.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(d.TreeViewOpt->isVisible());
    EXPECT_EQ(d.ActivePageName(), QStringLiteral("Database"));
}

TEST_P(OptionsForm, WithoutAnOpenDocumentDatabaseTheFieldSettingsAreKept)
{
    AdminCfg.FieldFrom = QStringLiteral("Absender");
    AdminCfg.FieldSubject = QStringLiteral("Name");
    AdminCfg.ScanDoctype = QStringLiteral("Scan");
    AdminCfg.ImportDefaultFields.Assign({QStringLiteral("PROJECT={Source:Dir}")});
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "closed");
        if (!open)
            dm().DokSQL.Close();
        else
            dm().DokSQL.Open();
        TFormOptions &d = showDialog();
        DialogAnswerer dialogs;
        d.OkBitBtn->click();
        EXPECT_EQ(AdminCfg.FieldFrom, QStringLiteral("Absender"));
        // Field names compare without regard to case.
        EXPECT_EQ(AdminCfg.FieldSubject.toUpper(), QStringLiteral("NAME"));
        EXPECT_EQ(AdminCfg.ScanDoctype, QStringLiteral("Scan"));
        EXPECT_EQ(AdminCfg.ImportDefaultFields.toQStringList(), QStringList{QStringLiteral("PROJECT={Source:Dir}")});
    }
}

TEST_P(OptionsForm, KeysAnotherWorkstationWroteWhileTheDialogWasOpenStay)
{
    TFormOptions &d = showDialog();
    {
        TMemIniFile other(adminIni());
        other.WriteString(QStringLiteral("Anderer"), QStringLiteral("Platz"), QStringLiteral("3"));
        other.UpdateFile();
    }
    DialogAnswerer dialogs;
    d.EditDefaultFileName->setText(QStringLiteral("{Doc:DocID}"));
    d.OkBitBtn->click();
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("Anderer"), QStringLiteral("Platz")), QStringLiteral("3"));
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("Document"), QStringLiteral("DefaultFileName")), QStringLiteral("{Doc:DocID}"));
}

TEST_P(OptionsForm, SettingsNoPageEditsKeepWhatAnotherWorkstationWroteMeanwhile)
{
    AdminCfg.MailClient = QStringLiteral("MAPI");
    AdminCfg.ConfirmExistingFile = false;
    FtiCfg.ExeNameServer = QStringLiteral("alt.exe");
    AdminCfg.AdminPass.clear();
    AdminPassHash.clear();
    TFormOptions &d = showDialog();
    const QString otherHash = HashAdminPassword(QStringLiteral("ANDERS"), AdminPasswordMinIterations);
    {
        TMemIniFile other(adminIni());
        other.WriteString(QStringLiteral("eMail"), QStringLiteral("MailClient"), QStringLiteral("Outlook"));
        other.WriteBool(QStringLiteral("Document"), QStringLiteral("ConfirmExistingFile"), true);
        other.WriteString(QStringLiteral("Corvane"), QStringLiteral("ExeNameServer"), QStringLiteral("neu.exe"));
        other.WriteString(QStringLiteral("Secure"), QStringLiteral("AdminPass"), otherHash);
        other.UpdateFile();
    }
    DialogAnswerer dialogs;
    d.EditDefaultFileName->setText(QStringLiteral("{Doc:DocID}"));
    d.UebernehmenBtn->click();
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("eMail"), QStringLiteral("MailClient")), QStringLiteral("Outlook"));
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("Document"), QStringLiteral("ConfirmExistingFile")), QStringLiteral("1"));
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("Corvane"), QStringLiteral("ExeNameServer")), QStringLiteral("neu.exe"));
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("Secure"), QStringLiteral("AdminPass")), otherHash);
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("Document"), QStringLiteral("DefaultFileName")), QStringLiteral("{Doc:DocID}"));
    EXPECT_TRUE(CheckAdminPasswordText(QStringLiteral("anders")));

    // What this program changed itself is written as it is.
    AdminCfg.MailClient = QStringLiteral("Thunderbird");
    d.OkBitBtn->click();
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("eMail"), QStringLiteral("MailClient")), QStringLiteral("Thunderbird"));
    AdminPassHash.clear();
}

} // namespace
