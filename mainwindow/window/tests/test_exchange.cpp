// The export command: the documents of the search as a new document database
// that other programs open, and as a comma-separated file opened afterwards.
#include "mainwindowtest.h"
#include "capture/exchange/exportgridform.h"
#include "dbgrid/dbgrid.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialogtesting.h"

#include <QCheckBox>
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
