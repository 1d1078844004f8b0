// The export command: the documents of the search as a new document database
// that other programs open, and as a comma-separated file opened afterwards.
#include "mainwindowtest.h"
#include "capture/dialogs/exchange/exportgridform.h"
#include "capture/dialogs/exchange/filesearchform.h"
#include "documents/dialogs/forms/dbedit.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "dbgrid/dbgrid.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/widgets/action.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

class ExportCommand : public MainWindowTest
{
protected:
    // Answers the export dialog with a format, a file and "Datei anzeigen".
    void answerExport(int format, const QString &file, bool open)
    {
        m_dialogs->answerWith([=](const DialogRequest &r) {
            auto *form = dynamic_cast<TFormExportGrid *>(r.dialog);
            EXPECT_TRUE(form);
            if (!form)
                return int(mrCancel);
            EXPECT_FALSE(form->ExportRangeEnabled()) << "nothing selected: all records";
            form->SetFormat(format);
            form->SetFileName(file);
            form->CBOpenFile->setChecked(open);
            return int(mrOk);
        });
    }
    // Three files of a document type with an extension below "Daten/", and
    // the take-over's field values naming that type.
    void filesToTakeOver(QString &root, QStringList &files)
    {
        TSqlResult type = dm().DatabaseAppl.execute(
            QStringLiteral("SELECT APPLNAME, FILEEXT FROM APPL WHERE DOCTYPE = 'D' AND FILEEXT IS NOT NULL AND FILEEXT <> ''"));
        ASSERT_TRUE(type.next());
        const QString typeName = type.value(0).toString().trimmed(), ext = type.value(1).toString().trimmed();
        type.finish();
        root = m_dir.filePath(QStringLiteral("Daten"));
        for (const char *name : {"Projekt A/plan", "Projekt A/Unterordner/detail", "Projekt B/schnitt"}) {
            const QString path = root + u'/' + QString::fromUtf8(name) + u'.' + ext;
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            files << path;
        }
        QFile fvl(SearchHdFilePath());
        ASSERT_TRUE(fvl.open(QIODevice::WriteOnly));
        fvl.write(QStringLiteral("[Default]\nApplName=%1\nName={DATEINAME,G}\nProject={PATH,-01,O}\nState={DATEI,GG}\n")
                      .arg(typeName)
                      .toUtf8());
    }
    static QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing " + path.toUtf8() + '>');
    }
    static QString run(const QString &program, const QStringList &arguments)
    {
        QProcess p;
        p.start(program, arguments);
        if (!p.waitForFinished(20000) || p.exitCode() != 0)
            return QStringLiteral("<failed: ") + QString::fromUtf8(p.readAllStandardError()) + u'>';
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
};

} // namespace

TEST_F(ExportCommand, ANewDocumentDatabaseOtherProgramsOpen)
{
    start();
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    window().DokDBGrid()->ClearSelection();
    ASSERT_TRUE(window().Action(QStringLiteral("ActFileDbExport"))->Enabled());
    const QString folder = m_dir.filePath(QStringLiteral("ausgabe"));
    answerExport(TFormExportGrid::efQuarvoDatabase, folder, true);
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbExport")));
    EXPECT_EQ(m_dialogs->unexpected(), 0) << qPrintable(m_dialogs->texts().join(u'\n'));

    const QString database = folder + QStringLiteral("/DOCUMENT.DB");
    ASSERT_TRUE(QFile::exists(database)) << qPrintable(QDir(folder).entryList().join(u' '));
    TSqlResult count = dm().DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT"));
    ASSERT_TRUE(count.next());
    EXPECT_EQ(run(QStringLiteral("sqlite3"), {database, QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")}), count.value(0).toString());
    for (const auto &[copy, original] : {std::pair{QStringLiteral("document.lay"), dm().DocumentLayoutPath(false)},
                                         std::pair{QStringLiteral("document.fld"), dm().FieldDescriptionFilePath()}}) {
        if (!QFile::exists(original))
            continue;
        EXPECT_EQ(bytesOf(folder + u'/' + copy), bytesOf(original)) << qPrintable(copy);
    }
    EXPECT_TRUE(opened().isEmpty()) << "a database is never opened";
}

TEST_F(ExportCommand, ACommaSeparatedFileOpenedAfterwards)
{
    start();
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    window().DokDBGrid()->ClearSelection();
    const QString base = m_dir.filePath(QStringLiteral("liste"));
    answerExport(TFormExportGrid::efTextCommas, base, true);
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbExport")));
    const QString file = base + QStringLiteral(".txt");
    ASSERT_TRUE(QFile::exists(file)) << "the format's extension added";
    EXPECT_EQ(openedAfter(1), QStringList{file});

    // Python's csv module reads it: one row per document and the header (the
    // grid's text has a blank line below its header), the same number of
    // fields in every row.
    const QString counts = run(QStringLiteral("python3"),
                               {QStringLiteral("-c"),
                                QStringLiteral("import csv,sys\nrows=[r for r in csv.reader(open(sys.argv[1],encoding='utf-8',errors='replace')) if r]\n"
                                               "print(len(rows), len(set(len(r) for r in rows)))"),
                                file});
    TSqlResult count = dm().DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT"));
    ASSERT_TRUE(count.next());
    EXPECT_EQ(counts, QString::number(count.value(0).toInt() + 1) + QStringLiteral(" 1")) << bytesOf(file).constData();
}

// "Feldwerte..." of the file take-over is the window's record editor on a
// scratch row in the mode for the take-over's values.
TEST_F(ExportCommand, TheFileTakeOversFieldValuesAreEditedInTheRecordEditor)
{
    start();
    int editorMode = -1;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TDateiSuchenForm *>(r.dialog);
        EXPECT_TRUE(form);
        if (!form)
            return int(mrCancel);
        m_dialogs->answerWith([&](const DialogRequest &e) {
            EXPECT_TRUE(dynamic_cast<TFormDBEdit *>(e.dialog));
            editorMode = DBEditMode;
            return int(mrCancel);
        });
        form->FeldwerteBtn->click();
        return int(mrCancel);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbSearchFiles")));
    EXPECT_EQ(editorMode, int(dmTakeoverValues));
    EXPECT_FALSE(dm().TableTmp.Active()) << "the scratch row is given up";
}

TEST_F(ExportCommand, FilesBelowAFolderTakenOverWithValuesFromTheirPaths)
{
    start();
    QString root;
    QStringList files;
    ASSERT_NO_FATAL_FAILURE(filesToTakeOver(root, files));
    const auto run = [&](bool subfolders, int editorAnswer) {
        m_dialogs->answerWith([&, subfolders](const DialogRequest &r) {
            auto *form = dynamic_cast<TDateiSuchenForm *>(r.dialog);
            EXPECT_TRUE(form);
            if (!form)
                return int(mrCancel);
            form->PfadEdit->setText(root);
            EXPECT_TRUE(form->SucheStartenBtn->isEnabled());
            form->UnterverzCB->setChecked(subfolders);
            m_dialogs->answer(mrYes);   // start the search
            if (editorAnswer != mrNone)
                m_dialogs->answer(editorAnswer);   // the record editor of the first file
            m_dialogs->answer(mrOk);    // the count
            form->SucheStartenBtnClick();
            QDir().mkpath(QStringLiteral("screenshots"));
            form->grab().save(QStringLiteral("screenshots/file-search.png"));
            return int(mrCancel);
        });
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbSearchFiles")));
    };
    AdminCfg.ShowPropDlg = false;
    AdminCfg.Protocol = true;
    run(false, mrNone);
    EXPECT_EQ(m_dialogs->requests().last().text, QStringLiteral("0 Dokumente von 0 gefundenen übernommen")) << "no files in the start folder itself";
    run(true, mrNone);
    EXPECT_EQ(m_dialogs->requests().last().text, QStringLiteral("3 Dokumente von 3 gefundenen übernommen"));
    TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT NAME, PROJECT, STATE FROM DOCUMENT WHERE FILENAME = :F"),
                                            {{QStringLiteral("F"), files[0]}});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toString().trimmed(), QStringLiteral("PLAN"));
    EXPECT_EQ(r.value(1).toString().trimmed(), QStringLiteral("Projekt A"));
    EXPECT_EQ(r.value(2).toString().trimmed(), QStringLiteral("{DATEI,GG}")) << "a badly shaped token stays";
    r.finish();
    TSqlResult protocol = dm().DatabaseDoc.execute(
        QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE PROTOCOL = 'Dokument durch automatische Indizierung eingetragen'"));
    ASSERT_TRUE(protocol.next());
    EXPECT_EQ(protocol.value(0).toInt(), 3);
    protocol.finish();

    // With the record editor: All on the first file takes every other over without asking.
    AdminCfg.ShowPropDlg = true;
    const int asked = int(m_dialogs->requests().size());
    run(true, mrAll);
    EXPECT_EQ(m_dialogs->requests().last().text, QStringLiteral("3 Dokumente von 3 gefundenen übernommen"));
    EXPECT_EQ(m_dialogs->requests().size() - asked, 4) << "the dialog, the start, one editor, the count";
}

// The record editor of a file taken over offers OK, Verwerfen, Alle
// übernehmen and Abbrechen in place of its own buttons; "Alle übernehmen"
// (confirmed) takes this file and every further one over without asking.
TEST_F(ExportCommand, TheEditorOfATakenOverFileOffersAllAndAllTakesTheRestOver)
{
    start();
    QString root;
    QStringList files;
    ASSERT_NO_FATAL_FAILURE(filesToTakeOver(root, files));
    AdminCfg.ShowPropDlg = true;
    bool takeOverButtons = false, normalButtons = true, normalAfterwards = false;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TDateiSuchenForm *>(r.dialog);
        EXPECT_TRUE(form);
        if (!form)
            return int(mrCancel);
        form->PfadEdit->setText(root);
        form->UnterverzCB->setChecked(true);
        m_dialogs->answerWith([](const DialogRequest &) { return int(mrYes); });   // start the search
        m_dialogs->answerWith([&](const DialogRequest &e) {                         // the editor of the first file
            auto *editor = dynamic_cast<TFormDBEdit *>(e.dialog);
            EXPECT_TRUE(editor);
            if (!editor)
                return int(mrCancel);
            takeOverButtons = editor->PanelBtnAutoSuche->isVisibleTo(editor);
            normalButtons = editor->PanelBtn->isVisibleTo(editor);
            QDir().mkpath(QStringLiteral("screenshots"));
            editor->grab().save(QStringLiteral("screenshots/file-search-editor.png"));
            editor->AutoSucheAlleOkBtn->click();
            return editor->result();
        });
        m_dialogs->answerWith([](const DialogRequest &q) {                          // "Sollen alle Dokumente ...?"
            EXPECT_TRUE(q.text.startsWith(QStringLiteral("Sollen alle Dokumente"))) << q.text.toStdString();
            return int(mrYes);
        });
        m_dialogs->answerWith([](const DialogRequest &) { return int(mrOk); });     // the count
        form->SucheStartenBtnClick();
        return int(mrCancel);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbSearchFiles")));
    EXPECT_TRUE(takeOverButtons);
    EXPECT_FALSE(normalButtons);
    EXPECT_EQ(m_dialogs->requests().last().text, QStringLiteral("3 Dokumente von 3 gefundenen übernommen"));
    if (TFormDBEdit *editor = window().DBEdit())
        normalAfterwards = editor->PanelBtn->isVisibleTo(editor) && !editor->PanelBtnAutoSuche->isVisibleTo(editor);
    EXPECT_TRUE(normalAfterwards) << "the editor's own buttons are back";
    TSqlResult taken = dm().DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE FILENAME LIKE :R"),
                                                {{QStringLiteral("R"), root + QStringLiteral("%")}});
    ASSERT_TRUE(taken.next());
    EXPECT_EQ(taken.value(0).toInt(), 3);
}
