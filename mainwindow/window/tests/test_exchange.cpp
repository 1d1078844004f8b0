// The export command: the documents of the search as a new document database
// that other programs open, and as a comma-separated file opened afterwards.
#include "mainwindowtest.h"
#include "capture/exchange/exportgridform.h"
#include "capture/exchange/filesearchform.h"
#include "foundation/base/config.h"
#include "dbgrid/dbgrid.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialogtesting.h"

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

TEST_F(ExportCommand, FilesBelowAFolderTakenOverWithValuesFromTheirPaths)
{
    start();
    TSqlResult type = dm().DatabaseAppl.execute(
        QStringLiteral("SELECT APPLNAME, FILEEXT FROM APPL WHERE DOCTYPE = 'D' AND FILEEXT IS NOT NULL AND FILEEXT <> ''"));
    ASSERT_TRUE(type.next());
    const QString typeName = type.value(0).toString().trimmed(), ext = type.value(1).toString().trimmed();
    type.finish();
    const QString root = m_dir.filePath(QStringLiteral("Daten"));
    QStringList files;
    for (const char *name : {"Projekt A/plan", "Projekt A/Unterordner/detail", "Projekt B/schnitt"}) {
        const QString path = root + u'/' + QString::fromUtf8(name) + u'.' + ext;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        files << path;
    }
    {
        QFile fvl(SearchHdFilePath());
        ASSERT_TRUE(fvl.open(QIODevice::WriteOnly));
        fvl.write(QStringLiteral("[Default]\nApplName=%1\nName={DATEINAME,G}\nProject={PATH,-01,O}\nState={DATEI,GG}\n")
                      .arg(typeName)
                      .toUtf8());
    }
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
