// The SQL query window and the saved-query editor: what runs for whom (one
// SELECT, unexpanded, without administrator rights; DELETE and DROP only
// after the typed confirmation), the file handling of the query window with
// large and non-UTF-8 files, and the list file "sqlmnu.itm" as the editor
// reads, changes and writes it.
#include "foundation/dialogs/admin/admintoolshost.h"
#include "foundation/dialogs/admin/menuedit.h"
#include "foundation/dialogs/admin/sqlabfrage.h"
#include "foundation/base/globals.h"
#include "foundation/base/sqlguard.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/textcodec.h"
#include "tests/qstringprinter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

struct TRunCall
{
    QStringList lines;
    int mode = -1;
    bool expand = false;
    QString title;
};

// The main window as far as the query window reaches it.
struct TQueryWindowHost : TAdminToolsHost
{
    std::function<int(const TRunCall &)> run;   // unset: the statement failed (-1)
    QStringList currentSql;
    int aboutBoxes = 0;
    int RunQuery(const QStringList &lines, int mode, bool expand, const QString &title) override
    {
        return run ? run(TRunCall{lines, mode, expand, title}) : -1;
    }
    QStringList CurrentSql() override { return currentSql; }
    void ShowAboutBox(QWidget *) override { ++aboutBoxes; }
    void AdminLogin() override {}
};

class SqlToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_wasAdmin = IsAdmin;
        m_installed.emplace(m_window);
    }
    void TearDown() override
    {
        m_installed.reset();
        IsAdmin = m_wasAdmin;
    }

    // A query window whose runs are recorded.
    std::unique_ptr<TSQLAbfrageForm> queryWindow(QList<TRunCall> &runs)
    {
        m_window.run = [&runs](const TRunCall &call) {
            runs << call;
            return call.mode == 1 ? -1 : 3;
        };
        return std::make_unique<TSQLAbfrageForm>();
    }
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static void saveScreenshot(QWidget &window, const QString &name)
    {
        window.show();
        QApplication::processEvents();
        const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        window.grab().save(dir + u'/' + name + QStringLiteral(".png"));
        window.hide();
    }

    QTemporaryDir m_dir;
    bool m_wasAdmin = false;
    TQueryWindowHost m_window;
    std::optional<TAdminToolsHostScope> m_installed;
};


} // namespace

TEST_F(SqlToolsTest, WhatRunsForWhom)
{
    const QString deleteQuestion =
        QStringLiteral("ACHTUNG: Die SQL-Anweisungen DELETE und DROP löschen Datensätze bzw. ganze Tabellen aus "
                       "der Datenbank. Soll die Anweisung ausgeführt werden ?");
    struct Case
    {
        bool admin;
        const char *sql;
        int answer;           // to the administrator's question (mrNone: none expected)
        const char *question; // that question, nullptr: the deletion's
        const char *typed;    // into the confirmation box (nullptr: box cancelled or not shown)
        int mode;             // the run's mode, -1 when nothing runs
        bool expand;
        const char *refused;  // the message for users without rights
    };
    const char *const deleteRefused = "Anweisungen DROP und DELETE dürfen nur vom Administrator ausgeführt werden!";
    const char *const updateQuestion = "Die Anweisung UPDATE ändert die Datenbank. Soll die Anweisung ausgeführt werden ?";
    const Case cases[] = {
        {false, "SELECT * FROM DOCUMENT", mrNone, nullptr, nullptr, 1, false, nullptr},
        {false, "\n  \nSELECT DELETED_FLAG FROM DOCUMENT", mrNone, nullptr, nullptr, 1, false, nullptr},
        {false, "SELECT * FROM DOCUMENT WHERE NAME = '{ExecSql:DOC,DELETE FROM DOCUMENT}'", mrNone, nullptr, nullptr, 1, false,
         nullptr},
        {false, "delete from DOCUMENT", mrNone, nullptr, nullptr, -1, false, deleteRefused},
        {false, "DROP TABLE DOCUMENT", mrNone, nullptr, nullptr, -1, false, deleteRefused},
        {false, "UPDATE DOCUMENT SET NAME = 'x'", mrNone, nullptr, nullptr, -1, false,
         "Die Anweisung UPDATE darf nur vom Administrator ausgeführt werden! "
         "Ohne Administratorrechte darf nur eine einzelne SELECT-Anweisung ausgeführt werden."},
        {false, "alter TABLE DOCUMENT ADD X INTEGER", mrNone, nullptr, nullptr, -1, false,
         "Die Anweisung ALTER darf nur vom Administrator ausgeführt werden! "
         "Ohne Administratorrechte darf nur eine einzelne SELECT-Anweisung ausgeführt werden."},
        {false, "SELECT * FROM DOCUMENT; /* ; */ INSERT INTO DOCUMENT (NAME) VALUES ('x')", mrNone, nullptr, nullptr, -1, false,
         "Die Anweisung INSERT darf nur vom Administrator ausgeführt werden! "
         "Ohne Administratorrechte darf nur eine einzelne SELECT-Anweisung ausgeführt werden."},
        {false, "SELECT 1 FROM RDB$DATABASE; SELECT 2 FROM RDB$DATABASE", mrNone, nullptr, nullptr, -1, false,
         "Ohne Administratorrechte darf nur eine einzelne SELECT-Anweisung ausgeführt werden!"},
        {true, "UPDATE DOCUMENT SET NAME = 'x'", mrYes, updateQuestion, nullptr, 0, true, nullptr},
        {true, "update DOCUMENT SET NAME = 'x'", mrNo, updateQuestion, nullptr, -1, false, nullptr},
        {true, "SELECT DELETED_FLAG FROM DOCUMENT", mrNone, nullptr, nullptr, 0, true, nullptr},
        {true, "delete from DOCUMENT", mrYes, nullptr, "ja", 0, true, nullptr},
        {true, "DROP TABLE X", mrYes, nullptr, "JA", 0, true, nullptr},
        {true, "delete from DOCUMENT", mrYes, nullptr, "JA ", -1, false, nullptr},
        {true, "delete from DOCUMENT", mrYes, nullptr, "NEIN", -1, false, nullptr},
        {true, "delete from DOCUMENT", mrYes, nullptr, nullptr, -1, false, nullptr},
        {true, "delete from DOCUMENT", mrNo, nullptr, nullptr, -1, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.admin ? "admin: " : "user: ") + c.sql);
        IsAdmin = c.admin;
        QList<TRunCall> runs;
        auto form = queryWindow(runs);
        QStringList prompts;
        form->InputQuery = [&](const QString &caption, const QString &prompt, QString &value) {
            prompts << caption + u'|' + prompt + u'|' + value;
            if (!c.typed)
                return false;
            value = QString::fromUtf8(c.typed);
            return true;
        };
        form->SQLMemo->setPlainText(QString::fromUtf8(c.sql));
        DialogAnswerer dialogs;
        if (c.answer != mrNone)
            dialogs.answer(c.answer);
        // The run's report of the rows changed is answered apart.
        const QString kind = SqlStatementKind(QString::fromUtf8(c.sql));
        const bool reports = c.mode >= 0 && c.admin && (kind == QLatin1String("UPDATE") || kind == QLatin1String("DELETE"));
        if (reports)
            dialogs.answer(mrOk);
        form->Execute();
        EXPECT_EQ(dialogs.unexpected(), c.refused ? 1 : 0) << dialogs.texts().join(" / ").toStdString();
        if (c.refused) {
            EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.refused)});
        }
        if (c.answer != mrNone) {
            ASSERT_FALSE(dialogs.requests().isEmpty());
            EXPECT_EQ(dialogs.requests().first().text, c.question ? QString::fromUtf8(c.question) : deleteQuestion);
            EXPECT_EQ(dialogs.beeps(), c.question ? 0 : 1);
            EXPECT_EQ(prompts.size(), c.answer == mrYes && !c.question ? 1 : 0);
            if (!prompts.isEmpty()) {
                EXPECT_EQ(prompts.first(), QStringLiteral("DELETE-Anweisung bestätigen|Bestätigen Sie mit \"JA\"|NEIN"));
            }
        }
        if (c.mode < 0) {
            EXPECT_TRUE(runs.isEmpty());
            continue;
        }
        ASSERT_EQ(runs.size(), 1);
        EXPECT_EQ(runs.first().mode, c.mode);
        EXPECT_EQ(runs.first().expand, c.expand);
        EXPECT_FALSE(runs.first().lines.first().trimmed().isEmpty());   // leading blank lines go
        EXPECT_EQ(runs.first().title, QStringLiteral("unbenannt"));
        if (reports) {
            EXPECT_EQ(dialogs.texts().constLast(),
                      QStringLiteral("Die Anweisung %1 hat 3 Datensätze geändert.").arg(kind));
        }
    }
}

// The count an administrator hears comes from the statement that ran: one
// row in the singular, none when the statement failed (the main window said so).
TEST_F(SqlToolsTest, ChangedRowsAreReported)
{
    IsAdmin = true;
    for (const int rows : {1, 0, -1}) {
        SCOPED_TRACE(rows);
        m_window.run = [rows](const TRunCall &) { return rows; };
        auto form = std::make_unique<TSQLAbfrageForm>();
        form->SQLMemo->setPlainText("UPDATE DOCUMENT SET STATUS = 'x' WHERE DocID = 1");
        DialogAnswerer dialogs({mrYes, mrOk});
        EXPECT_TRUE(form->Execute());
        const QStringList expected = rows < 0 ? QStringList{}
            : QStringList{rows == 1 ? QStringLiteral("Die Anweisung UPDATE hat 1 Datensatz geändert.")
                                    : QStringLiteral("Die Anweisung UPDATE hat 0 Datensätze geändert.")};
        EXPECT_EQ(dialogs.texts().mid(1), expected);
        EXPECT_EQ(dialogs.unexpected(), 0);
    }
}

TEST_F(SqlToolsTest, RunAndCloseEndsWithOkOnlyWhenTheQueryRan)
{
    IsAdmin = false;
    QList<TRunCall> runs;
    auto form = queryWindow(runs);
    form->SQLMemo->setPlainText("SELECT * FROM DOCUMENT");
    form->SQLMemo->document()->setModified(true);
    form->show();   // showing resets the modified state and the name
    form->SQLMemo->setPlainText("DELETE FROM DOCUMENT");
    {
        DialogAnswerer dialogs;
        form->MAbfrageExecAndClose->trigger();
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(runs.isEmpty());
    }
    form->SQLMemo->setPlainText("SELECT * FROM DOCUMENT");
    form->SQLMemo->document()->setModified(true);
    DialogAnswerer dialogs;
    form->MAbfrageExecAndClose->trigger();
    EXPECT_EQ(runs.size(), 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The run keeps the memo modified, and closing by a run asks nothing.
    EXPECT_TRUE(form->SQLMemo->document()->isModified());
    EXPECT_EQ(dialogs.requests().size(), 0);
}

// Opened without the main window the query window runs nothing, stays
// open, and keeps its text; with it "&Info" is the window's about box.
TEST_F(SqlToolsTest, WithoutTheMainWindowNothingRuns)
{
    IsAdmin = false;
    m_window.currentSql = QStringList{"SELECT *", "FROM DOCUMENT"};
    QList<TRunCall> runs;
    auto form = queryWindow(runs);
    form->show();
    form->MHilfeInfo->trigger();
    EXPECT_EQ(m_window.aboutBoxes, 1);

    m_installed.reset();
    form->SQLMemo->setPlainText("SELECT * FROM DOCUMENT");
    DialogAnswerer dialogs;
    form->MAbfrageExecAndClose->trigger();
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_TRUE(form->isVisible());
    form->MDateiActiveSQL->trigger();
    form->MHilfeInfo->trigger();
    EXPECT_EQ(form->SQLMemo->toPlainText(), QStringLiteral("SELECT * FROM DOCUMENT"));
    EXPECT_EQ(m_window.aboutBoxes, 1);
    EXPECT_EQ(dialogs.requests().size(), 0);
}

TEST_F(SqlToolsTest, SavedNameHoldsWhileShownAndIsForgottenOnTheNextShowing)
{
    QList<TRunCall> runs;
    auto form = queryWindow(runs);
    QStringList asked;
    form->ChooseFile = [&](bool save, const QString &) {
        asked << (save ? "save" : "open");
        return m_dir.filePath(QStringLiteral("offen"));
    };
    form->SetLines({"SELECT *", "", "FROM DOCUMENT", ""});
    form->show();
    EXPECT_EQ(form->SQLMemo->toPlainText(), QStringLiteral("SELECT *\nFROM DOCUMENT"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("SQL Abfrage - unbenannt"));
    ASSERT_TRUE(form->MDateiSpeichern->isEnabled());
    form->MDateiSpeichern->trigger();
    EXPECT_EQ(asked, QStringList{"save"});
    const QString saved = m_dir.filePath(QStringLiteral("offen.SQL"));
    EXPECT_EQ(contents(saved), QByteArray("SELECT *\nFROM DOCUMENT\n"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("SQL Abfrage - offen.SQL"));
    form->SQLMemo->appendPlainText("WHERE DOCID = 2");
    form->MDateiSpeichern->trigger();
    EXPECT_EQ(asked.size(), 1);   // the name is kept
    EXPECT_EQ(contents(saved), QByteArray("SELECT *\nFROM DOCUMENT\nWHERE DOCID = 2\n"));
    EXPECT_EQ(TSQLAbfrageForm::LastFolder(), m_dir.path() + u'/');
    form->hide();
    form->show();
    EXPECT_EQ(form->FileName(), QStringLiteral("unbenannt"));
    form->MDateiSpeichern->trigger();
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(SqlToolsTest, ChangesAreOfferedForSavingBeforeTheyAreLost)
{
    QList<TRunCall> runs;
    auto form = queryWindow(runs);
    m_window.currentSql = QStringList{"SELECT *", "FROM DOCUMENT", "WHERE NAME LIKE 'A%'"};
    form->ChooseFile = [&](bool, const QString &) { return m_dir.filePath(QStringLiteral("gesichert.sql")); };
    form->show();
    form->SQLMemo->setPlainText("SELECT 1");
    form->SQLMemo->document()->setModified(true);
    {
        DialogAnswerer dialogs({mrCancel});
        form->MDateiActiveSQL->trigger();
        EXPECT_EQ(dialogs.texts(), QStringList{"Änderungen in Textdatei speichern ?"});
        EXPECT_EQ(form->SQLMemo->toPlainText(), QStringLiteral("SELECT 1"));
        form->close();   // asks again; Cancel keeps it open
        EXPECT_TRUE(form->isVisible());
    }
    {
        DialogAnswerer dialogs({mrYes});
        form->MDateiActiveSQL->trigger();
        EXPECT_EQ(contents(m_dir.filePath(QStringLiteral("gesichert.sql"))), QByteArray("SELECT 1\n"));
        EXPECT_EQ(form->SQLMemo->toPlainText(), QStringLiteral("SELECT *\nFROM DOCUMENT\nWHERE NAME LIKE 'A%'"));
        EXPECT_FALSE(form->SQLMemo->document()->isModified());
        form->close();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(dialogs.requests().size(), 1);
    }
    // "No" closes without saving, asked once.
    form->show();
    form->SQLMemo->setPlainText("SELECT 2");
    form->SQLMemo->document()->setModified(true);
    DialogAnswerer dialogs({mrNo});
    form->MDateiBeenden->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(dialogs.unexpected(), 0);
    EXPECT_EQ(contents(m_dir.filePath(QStringLiteral("gesichert.sql"))), QByteArray("SELECT 1\n"));
}

TEST_F(SqlToolsTest, LargeAndForeignFilesLoadWholeAndTooLargeOnesAreRefused)
{
    QList<TRunCall> runs;
    auto form = queryWindow(runs);
    form->show();
    // Windows-1252 text: every byte is kept as its character, saving writes UTF-8.
    const QString latin = m_dir.filePath(QStringLiteral("alt.sql"));
    writeBytes(latin, QByteArray("SELECT * FROM DOCUMENT\r\nWHERE NAME = 'M\xfcller \x80'\r\n"));
    ASSERT_TRUE(form->LoadFile(latin));
    EXPECT_EQ(form->SQLMemo->toPlainText(), QStringLiteral("SELECT * FROM DOCUMENT\nWHERE NAME = 'Müller €'"));
    ASSERT_TRUE(form->Save());
    EXPECT_EQ(ReadTextFile(latin), QStringLiteral("SELECT * FROM DOCUMENT\nWHERE NAME = 'Müller €'\n"));

    // The largest file that loads comes back byte for byte.
    QByteArray big;
    const QByteArray line = "SELECT * FROM DOCUMENT WHERE NAME = 'abcdefghijklmnopqrstuvwxyz0123456789'\n";
    while (big.size() + line.size() <= MaxSqlFileSize)
        big += line;
    const QString bigFile = m_dir.filePath(QStringLiteral("gross.sql"));
    writeBytes(bigFile, big);
    ASSERT_TRUE(form->LoadFile(bigFile));
    ASSERT_TRUE(form->Save());
    EXPECT_TRUE(contents(bigFile) == big);

    // Ten megabytes are refused: the memo and the name stay as they were.
    const QString huge = m_dir.filePath(QStringLiteral("riesig.sql"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(10 * 1024 * 1024));
    }
    DialogAnswerer errors;
    EXPECT_FALSE(form->LoadFile(huge));
    ASSERT_EQ(errors.texts().size(), 1);
    EXPECT_TRUE(errors.texts().first().contains(QStringLiteral("zu groß"))) << errors.texts().first().toStdString();
    EXPECT_EQ(form->FileName(), QStringLiteral("gross.sql"));
    EXPECT_EQ(form->SQLMemo->document()->blockCount(), big.count('\n'));
    saveScreenshot(*form, QStringLiteral("sqlabfrage"));
}

TEST_F(SqlToolsTest, MenuEditorReadsChangesAndWritesTheList)
{
    const QString list = m_dir.filePath(QStringLiteral("sqlmnu.itm"));
    writeBytes(list, "Offen | /srv/sql/offen.sql\r\n/srv/sql/ohne-trenner.sql\r\nAlt | /srv/sql/alt.sql\r\n");
    TMenuEditForm form(list);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Menüeditor"));
    EXPECT_EQ(form.Lines(), (QStringList{"Offen | /srv/sql/offen.sql", "/srv/sql/ohne-trenner.sql", "Alt | /srv/sql/alt.sql"}));
    EXPECT_FALSE(form.EditBtn->isEnabled());
    EXPECT_FALSE(form.LoeschenBtn->isEnabled());

    // A line without " | " edits with an empty caption and the whole line as file.
    form.MenuListBox->item(1)->setSelected(true);
    EXPECT_TRUE(form.EditBtn->isEnabled());
    DialogAnswerer dialogs;
    dialogs.answerWith([&](const DialogRequest &r) {
        EXPECT_EQ(r.dialog, form.EingabeForm);
        EXPECT_EQ(form.EingabeForm->Edit2->text(), QString());
        EXPECT_EQ(form.EingabeForm->Edit1->text(), QStringLiteral("/srv/sql/ohne-trenner.sql"));
        EXPECT_FALSE(form.EingabeForm->OkBtn->isEnabled());
        form.EingabeForm->Edit2->setText(QStringLiteral("Ohne Trenner"));
        EXPECT_TRUE(form.EingabeForm->OkBtn->isEnabled());
        return int(QDialog::Accepted);
    });
    form.EditBtn->click();
    EXPECT_EQ(form.MenuListBox->item(1)->text(), QStringLiteral("Ohne Trenner | /srv/sql/ohne-trenner.sql"));

    dialogs.answerWith([&](const DialogRequest &) {
        EXPECT_TRUE(form.EingabeForm->Edit1->text().isEmpty());
        form.EingabeForm->Edit1->setText(QStringLiteral("/srv/sql/neu.sql"));
        form.EingabeForm->Edit2->setText(QStringLiteral("Neu"));
        return int(QDialog::Accepted);
    });
    form.NeuBtn->click();
    EXPECT_EQ(form.Lines().last(), QStringLiteral("Neu | /srv/sql/neu.sql"));

    form.MenuListBox->clearSelection();
    form.MenuListBox->item(0)->setSelected(true);
    form.MenuListBox->item(2)->setSelected(true);
    EXPECT_FALSE(form.EditBtn->isEnabled());
    dialogs.answer(mrNo);
    form.LoeschenBtn->click();
    EXPECT_EQ(form.Lines().size(), 4);
    dialogs.answer(mrYes);
    form.LoeschenBtn->click();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Sollen die markierten Menüeinträge gelöscht werden?"));
    EXPECT_EQ(form.Lines(), (QStringList{"Ohne Trenner | /srv/sql/ohne-trenner.sql", "Neu | /srv/sql/neu.sql"}));
    saveScreenshot(form, QStringLiteral("menueditor"));

    const QByteArray before = contents(list);
    form.AbbruchBitBtn->click();
    EXPECT_EQ(contents(list), before);   // Cancel writes nothing
    form.OkBitBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(contents(list), QByteArray("Ohne Trenner | /srv/sql/ohne-trenner.sql\r\nNeu | /srv/sql/neu.sql\r\n"));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(SqlToolsTest, MenuEditorStartsEmptyOnAMissingOrUnreadableList)
{
    // A folder in place of the file cannot be read as a list.
    const QString folderInstead = m_dir.filePath(QStringLiteral("sqlmnu.itm"));
    ASSERT_TRUE(QDir().mkpath(folderInstead));
    TMenuEditForm unreadable(folderInstead);
    EXPECT_EQ(unreadable.MenuListBox->count(), 0);
    DialogAnswerer errors;
    EXPECT_FALSE(unreadable.SaveList());   // and the failed write says so
    EXPECT_EQ(errors.texts().size(), 1);

    const QString missing = m_dir.filePath(QStringLiteral("neu/sqlmnu.itm"));
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("neu"))));
    TMenuEditForm fresh(missing);
    EXPECT_EQ(fresh.MenuListBox->count(), 0);
    EXPECT_TRUE(fresh.SaveList());
    EXPECT_TRUE(QFile::exists(missing));
}

TEST_F(SqlToolsTest, EntryDialogRefusesBarsAndNamesTheEntryAfterTheFile)
{
    TEingabeForm form;
    QString preset;
    form.ChooseFile = [&](const QString &start) {
        preset = start;
        return QStringLiteral("/srv/sql/Offene Posten.sql");
    };
    form.Folder = QStringLiteral("/srv/sql");
    form.DurchsuchenBtn->click();
    EXPECT_EQ(preset, QStringLiteral("/srv/sql"));
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("/srv/sql/Offene Posten.sql"));
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("Offene Posten"));
    form.Edit2->setText(QStringLiteral("Eigener Name"));
    form.DurchsuchenBtn->click();
    EXPECT_EQ(preset, QStringLiteral("/srv/sql/Offene Posten.sql"));
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("Eigener Name"));   // a caption given stays
    saveScreenshot(form, QStringLiteral("menueintrag"));

    struct Case
    {
        const char *file;
        const char *caption;
        const char *message;   // nullptr: the dialog closes
    };
    const Case cases[] = {
        {"/srv/a|b.sql", "A", "Ungültiges Zeichen \"|\" im Dateinamen."},
        {"/srv/a.sql", "A | B", "Ungültiges Zeichen \"|\" im Menüeintrag."},
        {"/srv/a.sql", "A", nullptr},
    };
    for (const Case &c : cases) {
        form.show();
        form.Edit1->setText(QString::fromUtf8(c.file));
        form.Edit2->setText(QString::fromUtf8(c.caption));
        DialogAnswerer dialogs;
        form.reject();   // closing in any way is checked
        EXPECT_EQ(form.isVisible(), c.message != nullptr) << c.file;
        EXPECT_EQ(dialogs.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList()) << c.file;
        form.hide();
    }
    form.Edit2->setText(QString(40, u'x'));
    EXPECT_EQ(form.Edit2->text().size(), 30);
}
