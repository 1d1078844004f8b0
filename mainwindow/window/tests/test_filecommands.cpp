// The file menu's document commands: the export by format (HTML checked by
// xmllint), the printed overview (a PDF read by pdftotext; its temporary file
// gone afterwards) and the field-caption question.
#include "mainwindowtest.h"
#include "mainwindow/window/fileexchangepart.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/widgets/action.h"

#include "dbgrid/dbgrid.h"
#include "dbgrid/dbgridcolumns.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>

namespace {

class FileCommands : public MainWindowTest
{
protected:
    QString firstName()
    {
        dm().DokSQL.First();
        return dm().DokSQL.FieldByName(QStringLiteral("NAME"))->AsString();
    }
    static int run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
    {
        QProcess p;
        p.start(program, arguments);
        if (!p.waitForFinished(30000))
            return -1;
        if (output)
            *output = p.readAllStandardOutput();
        return p.exitCode();
    }
    QStringList overviewFiles() const
    {
        return QDir(TempPath).entryList({QStringLiteral("~qvpexp*")}, QDir::Files);
    }
};

} // namespace

TEST_F(FileCommands, TheExportGivesANameWithoutExtensionTheFormatsOne)
{
    start();
    const QString name = firstName();
    ASSERT_FALSE(name.isEmpty());
    const QString folder = m_dir.filePath(QStringLiteral("export/"));
    QDir().mkpath(folder);
    const struct { int format; const char *given, *written; } cases[] = {
        {2, "liste", "liste.htm"},
        {2, "liste.html", "liste.html"},
        {3, "daten", "daten.xml"},
        {5, "tabellen", "tabellen.txt"},
        {6, "komma.csv", "komma.csv"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        const QString written = window().FileExchange().ExportGridFile(c.format, folder + QLatin1String(c.given), true, false);
        EXPECT_EQ(written, folder + QLatin1String(c.written));
        QFile f(written);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(name));
    }
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("liste")));
    EXPECT_EQ(run(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), folder + QStringLiteral("liste.htm")}), 0);
    EXPECT_EQ(window().FileExchange().ExportGridFile(1, folder + QStringLiteral("tabelle"), true, false), QString());
    EXPECT_TRUE(opened().isEmpty());
}

TEST_F(FileCommands, TheOverviewIsPrintedAndItsTemporaryFileIsGone)
{
    start();
    const QString name = firstName();
    const QString pdf = m_dir.filePath(QStringLiteral("uebersicht.pdf"));
    const QStringList before = overviewFiles();
    // Cancelled in the print dialog: nothing printed, nothing left behind.
    m_dialogs->answer(mrCancel);
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbExportHtml")));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(overviewFiles(), before);

    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *dialog = qobject_cast<QPrintDialog *>(r.dialog);
        if (!dialog)
            return int(mrCancel);
        EXPECT_EQ(overviewFiles().size(), before.size() + 1);   // the overview of this run exists meanwhile
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        return int(mrOk);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbExportHtml")));
    QByteArray text;
    ASSERT_EQ(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &text), 0);
    EXPECT_TRUE(QString::fromUtf8(text).contains(name)) << text.left(400).constData();
    EXPECT_EQ(overviewFiles(), before);
}

TEST_F(FileCommands, TheOverviewPrintsEveryVisibleColumnOnAWhitePage)
{
    start();
    dm().DokSQL.First();
    TuxDBGrid *grid = window().DokDBGrid();
    ASSERT_TRUE(grid);
    // Captions and the first row's values of every visible column.
    QStringList captions, values;
    for (int i = 0; i < grid->GetVisibleColumnCount(); ++i) {
        const TuxDBTreeListColumn *column = grid->DBColumn(grid->GetVisibleColumn(i));
        if (!column->DisableCaption() && !column->Caption().isEmpty())
            captions << column->Caption();
        if (column->Field() && column->Field()->DataType() == ftString && !column->Field()->AsString().isEmpty())
            values << column->Field()->AsString();
    }
    ASSERT_GE(captions.size(), 8) << captions.join(u'|').toStdString();
    ASSERT_GE(values.size(), 3) << values.join(u'|').toStdString();
    const QString pdf = m_dir.filePath(QStringLiteral("uebersicht-breit.pdf"));
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *dialog = qobject_cast<QPrintDialog *>(r.dialog);
        if (!dialog)
            return int(mrCancel);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        return int(mrOk);
    });
    dm().DokSQL.First();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbExportHtml")));
    QByteArray text;
    ASSERT_EQ(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &text), 0);
    const QString printed = QString::fromUtf8(text).simplified();
    for (const QString &c : captions)
        EXPECT_TRUE(printed.contains(c)) << c.toStdString() << " missing in: " << printed.left(600).toStdString();
    for (const QString &v : values)
        EXPECT_TRUE(printed.contains(v.simplified())) << v.toStdString() << " missing in: " << printed.left(600).toStdString();

    // The page is white around and below the table.
    const QString picture = m_dir.filePath(QStringLiteral("uebersicht-seite"));
    ASSERT_EQ(run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"), QStringLiteral("1"),
                                               QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), pdf, picture}),
              0);
    const QImage page(picture + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    page.save(QDir::currentPath() + QStringLiteral("/screenshots/overview_print_page.png"));
    const QPoint samples[] = {{2, 2}, {page.width() - 3, 2}, {2, page.height() - 3}, {page.width() - 3, page.height() - 3},
                              {page.width() / 2, page.height() - 10}, {page.width() / 2, page.height() * 3 / 4}};
    for (const QPoint &p : samples)
        EXPECT_EQ(page.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
}

TEST_F(FileCommands, TheFieldCaptionQuestionAnsweredNoWritesAndOpensNothing)
{
    start();
    const QString ini = CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.ini");
    ASSERT_FALSE(QFile::exists(ini));
    m_dialogs->answer(mrNo);
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbCreateIni")));
    ASSERT_EQ(m_dialogs->requests().size(), 1);
    EXPECT_TRUE(m_dialogs->requests().at(0).text.endsWith(QStringLiteral("Möchten Sie trotzdem die document.ini bearbeiten?")));
    EXPECT_FALSE(QFile::exists(ini));
    EXPECT_TRUE(opened().isEmpty());
}
