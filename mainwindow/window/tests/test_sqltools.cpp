// The window's SQL tools and file checks as a user meets them: the query
// window run on the document query (and a DELETE confirmed by typing), the
// saved-query editor rebuilding the menu, the test-mode monitor, the check
// of the records' files and the change of their folders, each read back
// from the database file.
#include "barmenutest.h"
#include "mainwindowtest.h"
#include "mainwindow/window/adminpart.h"
#include "mainwindow/window/databasetoolspart.h"
#include "foundation/dialogs/admin/changedocpath.h"
#include "foundation/dialogs/admin/checkrecords.h"
#include "foundation/dialogs/admin/menuedit.h"
#include "foundation/dialogs/admin/sqlabfrage.h"
#include "foundation/dialogs/admin/sqlmoni.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/runtime/paths.h"
#include "platform/widgets/action.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>

namespace {

class SqlToolCommands : public MainWindowTest
{
protected:
    // One value per row of the document database file, read by sqlite3.
    QStringList readBack(const QString &sql)
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"),
                                            CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.DB"), sql});
        p.waitForFinished(30000);
        QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
        for (QString &line : lines)
            line = line.trimmed();
        lines.removeAll(QString());
        return lines;
    }
    QString makeFile(const QString &relative)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(ExtractFilePath(path));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(relative.toUtf8());
        return path;
    }
    void setDoc(int id, const QString &type, const QString &file)
    {
        dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET DOCTYPE = '") + type + QStringLiteral("', FILENAME = '")
                                 + file + QStringLiteral("' WHERE DOCID = ") + QString::number(id));
    }
    void addVersion(int id, int version, const QString &file)
    {
        dm().DatabaseDoc.execute(QStringLiteral("INSERT INTO DOCVERS (DOCID, DOCVERS, NAME, FILENAME) VALUES (")
                                 + QString::number(id) + u',' + QString::number(version) + QStringLiteral(", 'v', '") + file
                                 + QStringLiteral("')"));
    }
    // The next answers, with what was asked so far forgotten.
    void answer(std::initializer_list<int> answers)
    {
        m_dialogs.reset();   // the fixture's answerer restores the real dialogs only when it goes first
        m_dialogs = std::make_unique<DialogAnswerer>();
        for (int a : answers)
            m_dialogs->answer(a);
    }
    void administrator()
    {
        IsAdmin = true;
        window().ApplyAdminSecure();
        window().UpdateActions();
    }
    static void saveDialogScreenshot(QWidget &dialog, const QString &name)
    {
        dialog.show();
        QApplication::processEvents();
        const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        dialog.grab().save(dir + u'/' + name + QStringLiteral(".png"));
    }
};

} // namespace

TEST_F(SqlToolCommands, QueryWindowRunsOnTheDocumentQuery)
{
    start();
    QStringList preset;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TSQLAbfrageForm *>(r.dialog);
        EXPECT_TRUE(form);
        if (!form)
            return int(mrCancel);
        preset = form->SQLMemo->toPlainText().split(u'\n');
        form->SQLMemo->setPlainText(QStringLiteral("SELECT * FROM DOCUMENT\nWHERE DOCID IN (2, 3)"));
        form->ExecuteAndClose();
        return form->result();
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchDefineSQL")));
    EXPECT_EQ(preset, (QStringList{"SELECT *", "FROM DOCUMENT"}));
    EXPECT_EQ(docIds(), (QList<int>{2, 3}));
    EXPECT_TRUE(window().Status().TableCaption().startsWith(QStringLiteral("Tabelle: Ergebnis der SQL-Abfrage: unbenannt")))
        << qPrintable(window().Status().TableCaption());
    EXPECT_FALSE(window().Action(QStringLiteral("ActSearchAll"))->Checked());
    EXPECT_FALSE(window().Action(QStringLiteral("ActSearchCurrent"))->Checked());

    // The administrator's DELETE runs after the typed "ja"; the search before it shows again.
    administrator();
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TSQLAbfrageForm *>(r.dialog);
        if (!form)
            return int(mrCancel);
        form->SQLMemo->setPlainText(QStringLiteral("delete from DOCUMENT where DOCID = 3"));
        m_dialogs->answerWith([](const DialogRequest &) { return int(mrYes); });   // the warning
        m_dialogs->answerWith([](const DialogRequest &box) {
            auto *input = qobject_cast<QInputDialog *>(box.dialog);
            EXPECT_TRUE(input);
            if (!input)
                return int(mrCancel);
            EXPECT_EQ(input->windowTitle(), QStringLiteral("DELETE-Anweisung bestätigen"));
            EXPECT_EQ(input->textValue(), QStringLiteral("NEIN"));
            input->setTextValue(QStringLiteral("ja"));
            return int(QDialog::Accepted);
        });
        m_dialogs->answer(mrOk);   // the count of rows
        form->ExecuteAndClose();
        return form->result();
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchDefineSQL")));
    EXPECT_EQ(docIds(), (QList<int>{2}));
    EXPECT_EQ(readBack(QStringLiteral("SELECT DOCID FROM DOCUMENT ORDER BY DOCID")), (QStringList{"1", "2", "4", "5"}));
    EXPECT_EQ(m_dialogs->texts().constLast(), QStringLiteral("Die Anweisung DELETE hat 1 Datensatz geändert."));
    EXPECT_EQ(m_dialogs->unexpected(), 0) << m_dialogs->texts().join(" / ").toStdString();

    // An UPDATE asks once, naming its kind, and tells how many rows it changed.
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TSQLAbfrageForm *>(r.dialog);
        if (!form)
            return int(mrCancel);
        form->SQLMemo->setPlainText(QStringLiteral("UPDATE DOCUMENT SET NAME = 'neu' WHERE DOCID > 1"));
        m_dialogs->answer(mrYes);
        m_dialogs->answer(mrOk);
        form->ExecuteAndClose();
        return form->result();
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchDefineSQL")));
    const QStringList texts = m_dialogs->texts();
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts.mid(texts.size() - 2),
              (QStringList{"Die Anweisung UPDATE ändert die Datenbank. Soll die Anweisung ausgeführt werden ?",
                           "Die Anweisung UPDATE hat 3 Datensätze geändert."}));
    EXPECT_EQ(readBack(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE NAME = 'neu'")), QStringList{"3"});
    EXPECT_EQ(m_dialogs->unexpected(), 0) << m_dialogs->texts().join(" / ").toStdString();
}

TEST_F(SqlToolCommands, SavedQueryEditorRebuildsTheMenu)
{
    start();
    const QString sqlFile = makeFile(QStringLiteral("sql/zwei.sql"));
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TMenuEditForm *>(r.dialog);
        EXPECT_TRUE(form);
        if (!form)
            return int(mrCancel);
        m_dialogs->answerWith([&, form](const DialogRequest &) {
            form->EingabeForm->Edit1->setText(sqlFile);
            form->EingabeForm->Edit2->setText(QStringLiteral("Zwei Dokumente"));
            return int(QDialog::Accepted);
        });
        form->NeuBtn->click();
        saveDialogScreenshot(*form, QStringLiteral("menueditor_window"));
        form->OkBitBtn->click();
        return form->result();
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchSQLSetMenu")));
    const QString list = dm().LocateDescriptionFile(QStringLiteral("sqlmnu.itm"));
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), ("Zwei Dokumente | " + sqlFile + "\r\n").toUtf8());
    EXPECT_TRUE(SubMenuCaptions(window().MainMenu(QStringLiteral("MSucheAbfrage"))).contains(QStringLiteral("— Zwei Dokumente")));
}

TEST_F(SqlToolCommands, TestModeShowsTheMonitorWhichFollowsEachSearch)
{
    start();
    administrator();
    window().Admin().SetTestMode(true);
    TSQLMoniForm *moni = window().DatabaseTools().SqlMonitorForm();
    ASSERT_TRUE(moni);
    EXPECT_TRUE(moni->isVisible());
    EXPECT_TRUE(moni->windowFlags() & Qt::WindowStaysOnTopHint);
    saveDialogScreenshot(*moni, QStringLiteral("sqlmoni"));
    window().Search().QueryDocuments(QStringLiteral("WHERE DOCID IN (4, 5)"));
    const int searches = moni->SucheAnzEdit->text().toInt();
    EXPECT_GT(searches, 0);
    EXPECT_TRUE(moni->SQLStrMemo->toPlainText().contains(QStringLiteral("WHERE DOCID IN (4, 5)")));
    EXPECT_FALSE(moni->ModifyLabel->text().isEmpty());
    moni->AktBtn->click();
    EXPECT_EQ(moni->RecordCountLabel->text(), QStringLiteral("Record Count: 2"));
    EXPECT_EQ(moni->DatenLabel->text(), QString::number(dm().DokSQL.FieldByName(QStringLiteral("DOCID"))->AsInteger()));
    moni->VorneCheckBox->setChecked(false);
    EXPECT_FALSE(moni->windowFlags() & Qt::WindowStaysOnTopHint);
    window().Search().QueryDocuments(QString());
    EXPECT_EQ(moni->SucheAnzEdit->text().toInt(), searches + 1);
    window().Admin().SetTestMode(false);
    EXPECT_FALSE(moni->isVisible());
}

TEST_F(SqlToolCommands, CheckFilesOffersDeletionsAndRenamesAndSearchesWhatWasKept)
{
    start();
    administrator();
    AdminCfg.Protocol = true;
    setDoc(1, "D", makeFile("akten/eins.txt"));
    addVersion(1, 1, m_dir.filePath("akten/weg-v1.txt"));
    setDoc(2, "D", m_dir.filePath("akten/fehlt-zwei.txt"));
    addVersion(2, 1, m_dir.filePath("akten/fehlt-zwei-v1.txt"));
    setDoc(3, "M", m_dir.filePath("akten/fehlt-drei.txt"));
    const QString taken = makeFile("akten/vier.txt");
    const QString invalid = makeFile("akten/vi;er.txt");
    setDoc(4, "D", invalid);
    setDoc(5, "X", m_dir.filePath("akten/kein-dokument.txt"));
    answer({mrYes, mrNo, mrYes, mrYes, mrOk, mrOk});
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbCheckFiles")));
    const QStringList texts = m_dialogs->texts();
    ASSERT_EQ(texts.size(), 6) << texts.join(" / ").toStdString();
    EXPECT_EQ(texts[0], QStringLiteral("Datei: ") + m_dir.filePath("akten/weg-v1.txt")
                            + QStringLiteral(" nicht gefunden. Soll diese Dokumentversion aus der Datenbank gelöscht werden?"));
    EXPECT_EQ(texts[1], QStringLiteral("Datei \"") + m_dir.filePath("akten/fehlt-zwei.txt")
                            + QStringLiteral("\" nicht gefunden. Soll der Datensatz mit 1 Dokumentversion(en) gelöscht werden?"));
    EXPECT_EQ(texts[2], QStringLiteral("Datei \"") + m_dir.filePath("akten/fehlt-drei.txt")
                            + QStringLiteral("\" nicht gefunden. Soll der Datensatz gelöscht werden?"));
    // The cleaned name is taken: a number is added.
    const QString renamed = m_dir.filePath("akten/vier1.txt");
    EXPECT_EQ(texts[3], QStringLiteral("Der Dateiname: \"") + invalid + QStringLiteral("\" enthält ungültige Zeichen. Soll die Datei in \"")
                            + renamed + QStringLiteral("\" umbenannt werden?"));
    EXPECT_EQ(texts[4], QStringLiteral("5 Hauptdatensätze überprüft, \n2 Haupt- oder Versions- Datensätze gelöscht\n"
                                       "1 Dokumentdateien umbenannt"));
    EXPECT_TRUE(texts[5].startsWith(QStringLiteral("Es wird jetzt eine Abfrage")));
    EXPECT_EQ(m_dialogs->helpTopics(), QList<int>());

    EXPECT_EQ(docIds(), (QList<int>{2}));
    EXPECT_EQ(readBack("SELECT DOCID FROM DOCUMENT ORDER BY DOCID"), (QStringList{"1", "2", "4", "5"}));
    EXPECT_EQ(readBack("SELECT DOCID || ':' || DOCVERS FROM DOCVERS ORDER BY DOCID"), (QStringList{"2:1"}));
    EXPECT_EQ(readBack("SELECT FILENAME FROM DOCUMENT WHERE DOCID = 4"), QStringList{renamed});
    EXPECT_TRUE(QFile::exists(renamed));
    EXPECT_FALSE(QFile::exists(invalid));
    EXPECT_TRUE(QFile::exists(taken));
    EXPECT_EQ(readBack("SELECT DOCID || ':' || PROTOCOL FROM DOCPRTCL WHERE PROTOCOL LIKE 'Dokumentversion%' "
                       "OR PROTOCOL LIKE 'Datei wegen%' ORDER BY DOCID"),
              (QStringList{"1:Dokumentversion 1 gelöscht. Datei war nicht (mehr) vorhanden",
                           "4:Datei wegen ungültigen Zeichen umbenannt"}));
}

TEST_F(SqlToolCommands, CheckFilesEndsAtCancelAndCountsWithoutDocumentFiles)
{
    start();
    administrator();
    for (int id = 1; id <= 5; ++id)
        setDoc(id, "X", m_dir.filePath("akten/keine.txt"));
    answer({mrOk});
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbCheckFiles")));
    EXPECT_EQ(m_dialogs->texts(), QStringList{"5 Datensätze überprüft."});

    setDoc(2, "D", m_dir.filePath("akten/fehlt.txt"));
    answer({mrCancel, mrOk});
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbCheckFiles")));
    ASSERT_EQ(m_dialogs->texts().size(), 2);
    EXPECT_EQ(m_dialogs->texts()[1], QStringLiteral("2 Datensätze überprüft."));
    EXPECT_EQ(readBack("SELECT COUNT(*) FROM DOCUMENT"), QStringList{"5"});
}

TEST_F(SqlToolCommands, AFailedPostMovesTheFileBack)
{
    start();
    const QString oldName = makeFile("akten/alt.txt");
    setDoc(1, "D", oldName);
    window().Search().QueryDocuments(QStringLiteral("WHERE DOCID = 1"));
    const auto beforePost = dm().DokSQL.BeforePost;
    dm().DokSQL.BeforePost = [](TDataSet &) { throw EDatabaseError(QStringLiteral("Datensatz ist gesperrt")); };
    const QString newName = m_dir.filePath("akten/neu/neu.txt");
    answer({mrOk});
    EXPECT_FALSE(SetFieldFileName(*dm().DokSQL.FieldByName(QStringLiteral("FILENAME")), newName));
    dm().DokSQL.BeforePost = beforePost;
    EXPECT_TRUE(QFile::exists(oldName));
    EXPECT_FALSE(QFile::exists(newName));
    EXPECT_EQ(dm().DokSQL.State(), dsBrowse);
    EXPECT_EQ(dm().DokSQL.FieldByName(QStringLiteral("FILENAME"))->AsString(), oldName);
    EXPECT_EQ(readBack("SELECT FILENAME FROM DOCUMENT WHERE DOCID = 1"), QStringList{oldName});
    ASSERT_EQ(m_dialogs->texts().size(), 1);
    EXPECT_TRUE(m_dialogs->texts().first().contains(QStringLiteral("Datensatz ist gesperrt"))) << m_dialogs->texts().first().toStdString();

    EXPECT_TRUE(SetFieldFileName(*dm().DokSQL.FieldByName(QStringLiteral("FILENAME")), newName));
    EXPECT_TRUE(QFile::exists(newName));
    EXPECT_EQ(readBack("SELECT FILENAME FROM DOCUMENT WHERE DOCID = 1"), QStringList{newName});
    EXPECT_TRUE(SetFieldFileName(*dm().DokSQL.FieldByName(QStringLiteral("FILENAME")), newName));   // nothing to move
}

TEST_F(SqlToolCommands, ChangeFilePathsMovesRecordsAndFilesOfTheSearch)
{
    start();
    const QString alt = m_dir.filePath("alt/");
    const QString neu = m_dir.filePath("neu/");
    setDoc(1, "D", makeFile("alt/a.txt"));
    setDoc(2, "D", makeFile("alt/projekt/b.txt"));
    setDoc(3, "D", alt + "fehlt.txt");
    setDoc(4, "D", makeFile("sicherung/alt/c.txt"));   // holds the old path, not at its start
    setDoc(5, "D", m_dir.filePath("ALT/d.txt"));       // another case: another folder here
    window().Search().QueryDocuments(QString());

    // Without administrator rights nothing starts.
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TFormChangeDocPath *>(r.dialog);
        if (!form)
            return int(mrCancel);
        form->EditOldPath->setText(alt);
        form->EditNewPath->setText(neu);
        m_dialogs->answer(mrNo);
        const TChangeDocPathCounts counts = form->BtnExecuteClick();
        EXPECT_EQ(counts.Visited, 0);
        EXPECT_TRUE(m_dialogs->texts().last().startsWith(QStringLiteral("Administrator-Rechte erforderlich.")));
        return int(mrCancel);
    });
    administrator();
    IsAdmin = false;   // the command is shown to administrators; the dialog checks again
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbChangeFilePath")));
    EXPECT_EQ(readBack("SELECT FILENAME FROM DOCUMENT WHERE DOCID = 1"), QStringList{alt + "a.txt"});

    administrator();
    TChangeDocPathCounts counts;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TFormChangeDocPath *>(r.dialog);
        if (!form)
            return int(mrCancel);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Verzeichnisse ändern"));
        EXPECT_FALSE(form->BtnExecute->isEnabled());   // both fields empty: equal
        form->EditOldPath->setText(alt);
        form->EditNewPath->setText(neu);
        EXPECT_TRUE(form->BtnExecute->isEnabled());
        form->ComboBoxFileOperation->setCurrentIndex(2);
        saveDialogScreenshot(*form, QStringLiteral("changedocpath"));
        EXPECT_EQ(form->ComboBoxFileOperation->currentIndex(), 0);   // every showing starts with "nicht kopieren"
        form->ComboBoxFileOperation->setCurrentIndex(2);
        m_dialogs->answer(mrYes);   // a.txt
        m_dialogs->answer(mrAll);   // projekt/b.txt and everything after
        m_dialogs->answer(mrOk);    // the summary
        counts = form->BtnExecuteClick();
        return int(mrCancel);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbChangeFilePath")));
    EXPECT_EQ(counts.Visited, 5);
    EXPECT_EQ(counts.Changed, 3);
    EXPECT_EQ(counts.Copied, 2);
    EXPECT_EQ(counts.Failed, 1);
    const QStringList texts = m_dialogs->texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Dateiname \"") + alt + QStringLiteral("a.txt\" nach \"") + neu
                               + QStringLiteral("a.txt\" ändern ?")));
    EXPECT_TRUE(texts.last().startsWith(QStringLiteral("Änderung der Verzeichnisse abgeschlossen. 5 Dokumenteinträge "
                                                       "durchlaufen, davon wurden:\r  3 Datensätze geändert und\r  2 Dateien "
                                                       "kopiert.\r  1 Dateien konnten nicht kopiert werden.\r")))
        << texts.last().toStdString();
    EXPECT_EQ(readBack("SELECT FILENAME FROM DOCUMENT ORDER BY DOCID"),
              (QStringList{neu + "a.txt", neu + "projekt/b.txt", neu + "fehlt.txt", m_dir.filePath("sicherung/alt/c.txt"),
                           m_dir.filePath("ALT/d.txt")}));
    EXPECT_TRUE(QFile::exists(neu + "a.txt"));
    EXPECT_TRUE(QFile::exists(neu + "projekt/b.txt"));
    EXPECT_FALSE(QFile::exists(alt + "a.txt"));
    EXPECT_EQ(m_dialogs->unexpected(), 0) << texts.join(" / ").toStdString();
}
