// The edit menu on the real clipboard of an X display: the selected
// documents' files go there as a URI list that another program reads, files
// another program put there become documents, and text fields get the text
// commands. Each test runs again as a second program on an Xvfb display of
// its own (the first program's clipboard is the offscreen one); xclip is the
// other program.
#include "mainwindowtest.h"
#include "mainwindow/window/editpart.h"
#include "xdisplaytest.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/paths.h"
#include "platform/shell/clipboardfiles.h"
#include "platform/widgets/action.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace {

class EditCommands : public MainWindowTest
{
protected:
    // Runs a program while this one serves the clipboard (the other program
    // asks it through the X server); its standard output.
    QByteArray served(const QStringList &arguments, const QByteArray &input = QByteArray(), bool detached = false)
    {
        QProcess p;
        if (detached)
            p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("xclip"), arguments);
        EXPECT_TRUE(p.waitForStarted(10000));
        p.write(input);
        p.closeWriteChannel();
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        if (p.state() != QProcess::NotRunning)
            loop.exec();
        EXPECT_EQ(p.state(), QProcess::NotRunning);
        return detached ? QByteArray() : p.readAllStandardOutput();
    }
    QByteArray clipboardAs(const char *type)
    {
        return served({QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                       QLatin1String(type)});
    }
    // Another program owns the clipboard with data of type.
    void offerOnClipboard(const QByteArray &data, const char *type)
    {
        served({QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                QLatin1String(type)},
               data, true);
        // Until this program sees the other one's data.
        const bool files = QByteArray(type) == "text/uri-list";
        for (int i = 0; i < 100 && (shell::clipboardHasFiles() != files || (!files && !shell::clipboardHasText())); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
    }
    QString makeFile(const QString &relative, const QByteArray &content = "x")
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(ExtractFilePath(path));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    void setDocFile(int id, const QString &path)
    {
        dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET FILENAME = '") + path
                                 + QStringLiteral("', DOCTYPE = 'D' WHERE DOCID = ") + QString::number(id));
    }
    bool enabled(const char *name)
    {
        window().UpdateActions();
        return window().Action(QLatin1String(name))->Enabled();
    }
};

} // namespace

TEST_F(EditCommands, CopyPutsTheExistingFilesOfTheSelectedDocumentsOnTheClipboard)
{
    QV_ON_OWN_X_DISPLAY(false, {QStringLiteral("xclip")});
    start();
    const QString a = makeFile(QStringLiteral("akten/a b.txt")), c = makeFile(QStringLiteral("akten/c.txt"));
    setDocFile(2, a);
    setDocFile(3, c);
    setDocFile(4, m_dir.filePath(QStringLiteral("akten/weg.txt")));
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    window().show();
    window().DokDBGrid()->setFocus();
    ASSERT_TRUE(window().Edit().IsGridActive());

    // One selected document without its file: nothing to copy.
    selectDocs({4});
    EXPECT_FALSE(enabled("ActEditCopy"));
    EXPECT_FALSE(enabled("ActEditCut"));
    EXPECT_EQ(window().Action(QStringLiteral("ActEditCopy"))->Hint(),
              QStringLiteral("Datei(en) kopieren|Kopiert die markierten Dokumentdateien in die Zwischenablage"));
    selectDocs({2});
    EXPECT_TRUE(enabled("ActEditCopy"));

    // Several: the ones whose files exist, as the other program reads them.
    selectDocs({2, 4, 3});
    ASSERT_TRUE(enabled("ActEditCopy"));
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActEditCopy")));
    const QByteArray folder = QFile::encodeName(m_dir.filePath(QStringLiteral("akten")));
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9/._-]+$")).match(QString::fromLatin1(folder)).hasMatch());
    EXPECT_EQ(clipboardAs("text/uri-list"), "file://" + folder + "/a%20b.txt\r\nfile://" + folder + "/c.txt\r\n");
    const QByteArray targets = clipboardAs("TARGETS");
    EXPECT_TRUE(targets.contains("x-special/gnome-copied-files")) << targets.constData();
}

// Thousands of selected documents of a database read a page at a time: their
// files are read from the database in pages while their folder is read on a
// thread of its own; the files gone before the copy are left out.
TEST_F(EditCommands, CopyOfThousandsOfDocumentsTakesTheFilesThatExist)
{
    QV_ON_OWN_X_DISPLAY(false, {QStringLiteral("xclip")});
    restartWithAdminSettings("[DataBase]\nLoadAllRecords=0\n");
    constexpr int Documents = 3000;
    const QString folder = m_dir.filePath(QStringLiteral("viele"));
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9/._-]+$")).match(folder).hasMatch());
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET FILENAME = '%1/' || DOCID || '.txt'").arg(folder));
    dm().DatabaseDoc.execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO DOCUMENT (DOCID, NUMBER, PROJECT, NAME, USERNAME, APPLNAME, FILENAME, CREATEDATE, EDITDATE, DOCTYPE) "
        "SELECT i, 'D-' || i, 'Verwaltung', 'Dokument ' || i, 'user', 'Brief', '%2/' || i || '.txt', "
        "'2024-01-05T10:00:00', '2024-02-05T10:00:00', 'D' FROM n").arg(Documents).arg(folder));
    // Some names with quotation marks (beside a file of the same name
    // without them), some empty, some in a folder of few files (not read
    // ahead: each looked at).
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET FILENAME = '%1/\"' || DOCID || '\".txt' WHERE DOCID % 100 = 1").arg(folder));
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET FILENAME = '' WHERE DOCID % 100 = 2"));
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET FILENAME = '%1/' || DOCID || '.txt' WHERE DOCID % 500 = 3")
                                 .arg(m_dir.filePath(QStringLiteral("wenige"))));
    QSet<QByteArray> expected;
    for (int id = 1; id <= Documents; ++id) {
        QString file = makeFile(QStringLiteral("%1/%2.txt").arg(QLatin1String(id % 500 == 3 ? "wenige" : "viele")).arg(id));
        if (id % 100 == 1)
            file = makeFile(QStringLiteral("viele/\"%1\".txt").arg(id));
        if (id % 7 == 0 || id == Documents)
            QFile::remove(file);   // gone before the copy
        else if (id % 100 != 2)
            expected.insert(shell::uriListOfFiles({file}).trimmed());
    }
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchAll")));
    window().show();
    window().DokDBGrid()->setFocus();
    ASSERT_TRUE(window().DokDBGrid()->IsBufferMode());
    window().DokDBGrid()->SelectAll();
    ASSERT_EQ(window().DokDBGrid()->GetSelectedCount(), Documents);
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActEditCopy")));
    const QList<QByteArray> lines = clipboardAs("text/uri-list").split('\n');
    QSet<QByteArray> copied;
    for (const QByteArray &line : lines)
        if (!line.isEmpty())
            copied.insert(line.chopped(1));   // each ended by CR LF
    EXPECT_EQ(lines.size() - 1, expected.size());
    // named as files that were not expected, or expected and left out
    EXPECT_EQ(QSet<QByteArray>(copied).subtract(expected).size(), 0);
    EXPECT_EQ(QSet<QByteArray>(expected).subtract(copied).size(), 0);
}

TEST_F(EditCommands, PasteTakesTheFilesAnotherProgramCopiedAsNewDocuments)
{
    QV_ON_OWN_X_DISPLAY(false, {QStringLiteral("xclip")});
    start();
    AdminCfg.ShowPropDlg = false;
    const QString one = makeFile(QStringLiteral("eingang/neu eins.pdf")), two = makeFile(QStringLiteral("eingang/zwei.pdf"));
    const QString gone = makeFile(QStringLiteral("eingang/weg.pdf"));
    QByteArray list = shell::uriListOfFiles({one, gone, two});
    list += "file:///kaputt%zz\r\nhttp://example.org/seite\r\n";
    QFile::remove(gone);
    window().show();
    window().DokDBGrid()->setFocus();
    selectDocs({1});
    const int before = int(docIds().size());

    offerOnClipboard(list, "text/uri-list");
    ASSERT_TRUE(enabled("ActEditPaste"));
    for (int button : {int(mrCancel), int(mrOk)}) {
        SCOPED_TRACE(button);
        const qsizetype asked = m_dialogs->requests().size();
        m_dialogs->answer(button);
        m_dialogs->answer(mrOk);
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActEditPaste")));
        ASSERT_GT(m_dialogs->requests().size(), asked);
        EXPECT_EQ(m_dialogs->requests().at(asked).text, QStringLiteral("3 Dateien aus der Zwischenablage übernehmen."));
        window().ExecuteAction(QStringLiteral("ActSearchAll"));
        QStringList names;
        for (int id : docIds()) {
            ASSERT_TRUE(dm().DokSQL.Locate(QStringLiteral("DOCID"), Variant(id)));
            names << dm().DokSQL.FieldByName(QStringLiteral("NAME"))->AsString();
        }
        if (button == mrCancel) {
            EXPECT_EQ(int(docIds().size()), before);
            EXPECT_EQ(m_dialogs->requests().size(), asked + 1);
            continue;
        }
        EXPECT_EQ(int(docIds().size()), before + 2);
        EXPECT_TRUE(names.contains(QStringLiteral("neu eins")));
        EXPECT_TRUE(names.contains(QStringLiteral("zwei")));
        // The file that went away meanwhile is named, not imported.
        ASSERT_EQ(m_dialogs->requests().size(), asked + 2) << m_dialogs->texts().join(u'|').toStdString();
        EXPECT_TRUE(m_dialogs->requests().at(asked + 1).text.contains(gone)) << m_dialogs->requests().at(asked + 1).text.toStdString();
    }

    // Text on the clipboard is nothing to paste into the grid.
    offerOnClipboard("nur Text", "UTF8_STRING");
    EXPECT_FALSE(enabled("ActEditPaste"));
}

TEST_F(EditCommands, ATextFieldGetsTheTextCommands)
{
    QV_ON_OWN_X_DISPLAY(false, {QStringLiteral("xclip")});
    start();
    window().show();
    QLineEdit *edit = window().Search().EditFTI();
    edit->setText(QStringLiteral("Angebot & \"Plan\""));
    edit->setFocus();
    edit->deselect();
    ASSERT_TRUE(window().Edit().IsTextControlActive());
    EXPECT_FALSE(enabled("ActEditCopy"));
    EXPECT_FALSE(enabled("ActEditCut"));
    EXPECT_FALSE(enabled("ActEditDelete"));
    EXPECT_TRUE(enabled("ActEditSelectAll"));
    EXPECT_EQ(window().Action(QStringLiteral("ActEditDelete"))->Hint(), QStringLiteral("Löschen|Löscht den markierten Text"));

    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActEditSelectAll")));
    EXPECT_EQ(edit->selectedText(), edit->text());
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActEditCopy")));
    EXPECT_EQ(clipboardAs("UTF8_STRING"), "Angebot & \"Plan\"");
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActEditCut")));
    EXPECT_TRUE(edit->text().isEmpty());
    ASSERT_TRUE(enabled("ActEditPaste"));
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActEditPaste")));
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActEditPaste")));
    EXPECT_EQ(edit->text(), QStringLiteral("Angebot & \"Plan\"Angebot & \"Plan\""));
    edit->setSelection(0, 8);
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActEditDelete")));
    EXPECT_EQ(edit->text(), QStringLiteral("& \"Plan\"Angebot & \"Plan\""));
    // Delete in a text field never deletes documents.
    EXPECT_EQ(m_dialogs->requests().size(), 0);
}
