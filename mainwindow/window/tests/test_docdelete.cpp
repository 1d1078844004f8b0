// Deleting documents through the confirmation: what its two boxes ask for,
// and what the command then deletes (records, their files into the trash).
#include "mainwindowtest.h"
#include "documents/dialogs/forms/deletefiledlg.h"
#include "mainwindow/common/warten.h"
#include "foundation/base/config.h"
#include "mainwindow/common/warten.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/paths.h"
#include "platform/widgets/action.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

class DocDelete : public MainWindowTest
{
protected:
    QString count(const QString &where)
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.DB"),
                                            QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE ") + where});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString docFile(int id, const QString &name)
    {
        const QString path = m_dir.filePath(QStringLiteral("akten/") + name);
        QDir().mkpath(ExtractFilePath(path));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET FILENAME = '") + path
                                 + QStringLiteral("', DOCTYPE = 'D' WHERE DOCID = ") + QString::number(id));
        return path;
    }
    // Files in the user's trash by their names.
    QStringList trashed()
    {
        QStringList names;
        QDirIterator it(m_dir.filePath(QStringLiteral("data/Trash/files")), QDir::Files);
        while (it.hasNext())
            names << QFileInfo(it.next()).fileName();
        return names;
    }
    // Runs the command; answer fills the confirmation and gives its button.
    void runDelete(const std::function<int(TFormDeleteFileDlg &)> &answer)
    {
        m_dialogs->answerWith([&](const DialogRequest &r) {
            auto *dlg = dynamic_cast<TFormDeleteFileDlg *>(r.dialog);
            return dlg ? answer(*dlg) : int(mrCancel);
        });
        window().UpdateActions();
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocDelete")));
    }
};

// The answers of the confirmation and what each leaves behind.
TEST_F(DocDelete, TheConfirmationDecidesWhatIsDeleted)
{
    start();
    const QString file = docFile(2, QStringLiteral("brief.txt"));
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    struct Case
    {
        const char *what;
        bool filesBox;
        int button;   // 0: the window's close button
        bool recordGone, fileGone;
    };
    const Case cases[] = {
        {"close button", true, 0, false, false},
        {"No", true, mrNo, false, false},
        {"Yes without files", false, mrYes, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (count(QStringLiteral("DOCID = 2")) == QLatin1String("0"))
            break;
        selectDocs({2});
        QString question;
        runDelete([&](TFormDeleteFileDlg &dlg) {
            question = dlg.LabelMessage->text();
            EXPECT_TRUE(dlg.CBDelFiles->isEnabled());
            dlg.CBDelFiles->setChecked(c.filesBox);
            if (c.button == 0) {
                dlg.close();
                return dlg.result();
            }
            (c.button == mrYes ? dlg.BtnYes : dlg.BtnNo)->click();
            return dlg.result();
        });
        EXPECT_TRUE(question.startsWith(QStringLiteral("Soll der markierte Datensatz '"))) << question.toStdString();
        EXPECT_TRUE(question.endsWith(QStringLiteral("' aus der Datenbank entfernt werden?")));
        EXPECT_EQ(count(QStringLiteral("DOCID = 2")), c.recordGone ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(FileExists(file), !c.fileGone);
    }
}

// Yes with "Datei löschen": the record goes and its file into the trash; a
// later document whose file is missing shows the box off and disabled.
TEST_F(DocDelete, FilesGoIntoTheTrashAndAMissingFileIsNotOffered)
{
    start();
    const QString file = docFile(3, QStringLiteral("angebot.txt"));
    docFile(4, QStringLiteral("weg.txt"));
    QFile::remove(m_dir.filePath(QStringLiteral("akten/weg.txt")));
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    selectDocs({3});
    bool redBefore = false, redAfter = true;
    runDelete([&](TFormDeleteFileDlg &dlg) {
        dlg.CBDelFiles->click();
        redBefore = dlg.WarningShown();
        dlg.show();
        QApplication::processEvents();
        QDir().mkpath(QDir::currentPath() + QStringLiteral("/screenshots"));
        dlg.grab().save(QDir::currentPath() + QStringLiteral("/screenshots/delete_confirm.png"));
        EXPECT_TRUE(dlg.CBDelConfirm->isEnabled());
        dlg.CBDelConfirm->click();
        redAfter = dlg.WarningShown();
        dlg.CBDelConfirm->click();
        dlg.BtnYes->click();
        return dlg.result();
    });
    EXPECT_TRUE(redBefore);
    EXPECT_FALSE(redAfter);
    EXPECT_EQ(count(QStringLiteral("DOCID = 3")), QStringLiteral("0"));
    EXPECT_FALSE(FileExists(file));
    EXPECT_EQ(trashed(), QStringList{QStringLiteral("angebot.txt")});

    // The box was on: for a document without its file it shows off, and
    // the caller reads off.
    selectDocs({4});
    bool enabled = true, checked = true;
    runDelete([&](TFormDeleteFileDlg &dlg) {
        enabled = dlg.CBDelFiles->isEnabled();
        checked = dlg.CBDelFiles->isChecked();
        dlg.BtnNo->click();
        return dlg.result();
    });
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(checked);
    EXPECT_TRUE(window().Records().DeleteConfirmation().CBDelFiles->isEnabled());
    EXPECT_EQ(count(QStringLiteral("DOCID = 4")), QStringLiteral("1"));
}

// Files first, then the records: a cancel in the busy window while the files
// go deletes no record; the files trashed so far stay in the trash. Records
// alone are deleted without the busy window.
TEST_F(DocDelete, ACancelWhileTheFilesGoDeletesNoRecord)
{
    start();
    const QList<int> ids{2, 3, 4};
    QStringList files;
    for (int id : ids)
        files << docFile(id, QStringLiteral("akte%1.txt").arg(id));
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    selectDocs(ids);
    QString topWhileFiles;
    runDelete([&](TFormDeleteFileDlg &dlg) {
        dlg.CBDelFiles->setChecked(true);
        dlg.CBDelConfirm->setChecked(false);
        // The user cancels as soon as the busy window takes events.
        QTimer::singleShot(0, [&] {
            topWhileFiles = WartenForm->LabelTop->text();
            WartenForm->Cancelled = true;
        });
        dlg.BtnYes->click();
        return dlg.result();
    });
    EXPECT_EQ(topWhileFiles, QStringLiteral("lösche Dateien"));
    for (int id : ids)
        EXPECT_EQ(count(QStringLiteral("DOCID = %1").arg(id)), QStringLiteral("1")) << id;
    EXPECT_EQ(trashed().size(), 1);
    EXPECT_FALSE(WartenForm->isVisible());
}

TEST_F(DocDelete, TheBusyWindowCountsFilesThenRecordsAndOnlyWhenFilesGo)
{
    start();
    QList<int> ids;
    for (int id = 1; id <= 10; ++id) {
        if (count(QStringLiteral("DOCID = %1").arg(id)) != QLatin1String("1"))
            continue;
        ids << id;
        docFile(id, QStringLiteral("datei%1.txt").arg(id));
    }
    ASSERT_GE(ids.size(), 4);
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    const QList<int> withFiles = ids.mid(0, ids.size() / 2), recordsOnly = ids.mid(ids.size() / 2);

    // Records alone: no busy window at all.
    selectDocs(recordsOnly);
    bool shownForRecords = false;
    runDelete([&](TFormDeleteFileDlg &dlg) {
        dlg.CBDelFiles->setChecked(false);
        QTimer::singleShot(0, [&] { shownForRecords = WartenForm->isVisible(); });
        dlg.BtnYes->click();
        return dlg.result();
    });
    EXPECT_FALSE(shownForRecords);
    for (int id : recordsOnly)
        EXPECT_EQ(count(QStringLiteral("DOCID = %1").arg(id)), QStringLiteral("0")) << id;

    // With their files: the maximum is the rows times 1.3, and the records'
    // phase cannot be cancelled and says why the bar may stand still.
    selectDocs(withFiles);
    struct Seen { QString top, bottom; bool cancel; int maximum; };
    QList<Seen> seen;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!WartenForm->isVisible())
            return;
        const Seen now{WartenForm->LabelTop->text(), WartenForm->LabelBottom->text(), WartenForm->BtnCancel->isEnabled(),
                       WartenForm->ProgressBar->maximum()};
        if (seen.isEmpty() || seen.last().top != now.top)
            seen << now;
    });
    watch.start();
    runDelete([&](TFormDeleteFileDlg &dlg) {
        dlg.CBDelFiles->setChecked(true);
        dlg.CBDelConfirm->setChecked(false);
        dlg.BtnYes->click();
        return dlg.result();
    });
    watch.stop();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.at(0).top, QStringLiteral("lösche Dateien"));
    EXPECT_TRUE(seen.at(0).cancel);
    EXPECT_EQ(seen.at(0).maximum, int(withFiles.size() * 1.3));
    EXPECT_EQ(seen.at(1).top, QStringLiteral("lösche Datensätze"));
    EXPECT_EQ(seen.at(1).bottom, QStringLiteral("(Hinweis: Fortschrittsbalken bewegt sich länger nicht)"));
    EXPECT_FALSE(seen.at(1).cancel);
    for (int id : withFiles)
        EXPECT_EQ(count(QStringLiteral("DOCID = %1").arg(id)), QStringLiteral("0")) << id;
    EXPECT_EQ(trashed().size(), withFiles.size());
}
