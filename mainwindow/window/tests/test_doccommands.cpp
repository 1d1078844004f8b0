// The window's answers to the selection (table caption, the actions and the
// user-defined commands of the document's type) and the commands on the
// selected documents that the other tests do not drive.
#include "mainwindowtest.h"
#include "platform/db/sqlstatement.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/widgets/action.h"
#include "platform/icons/tests/iconthemescope.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

class DocCommands : public MainWindowTest
{
};

TEST_F(DocCommands, TheCaptionFollowsEveryChangeOfTheSelection)
{
    start();
    TuxDBGrid &grid = *window().DokDBGrid();
    struct Step
    {
        const char *what;
        std::function<void()> act;
        int count;
    };
    const Step steps[] = {
        {"select all", [&] { grid.SelectAll(); }, 5},
        {"clear", [&] { grid.ClearSelection(); }, 0},
        {"one row", [&] { grid.SetNodeSelected(grid.FocusedNode(), true); }, 1},
        {"a new search", [&] { window().ExecuteAction(QStringLiteral("ActSearchAll")); }, 1},
        {"two rows", [&] { selectDocs({2, 4}); }, 2},
    };
    for (const Step &step : steps) {
        step.act();   // no mouse or key input follows
        EXPECT_TRUE(window().Status().TableCaption().endsWith(QString::number(step.count) + QStringLiteral(" markiert")))
            << step.what << ": " << window().Status().TableCaption().toStdString();
        window().UpdateActions();
        EXPECT_EQ(window().Action(QStringLiteral("ActDocOpen"))->Enabled(), step.count > 0) << step.what;
    }
}

TEST_F(DocCommands, UserCommandsOfTheTypeRunOnlyForDocumentsWhoseTypeHasThem)
{
    start();
    dm().DatabaseAppl.execute(QStringLiteral("INSERT INTO APPLCMD (APPLNAME, COMMANDNAME, VISIBLE) VALUES "
                                             "('Internetseite', 'Anzeigen', 'T')"));
    dm().DatabaseAppl.execute(QStringLiteral("INSERT INTO APPLCMD (APPLNAME, COMMANDNAME, VISIBLE) VALUES "
                                             "('Internetseite', 'Versteckt', 'F')"));
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET APPLNAME = 'PDF-Dokument' WHERE DOCID = 5"));
    dm().ApplCmdTable.Refresh();
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    ASSERT_EQ(docIds().size(), 5);

    selectDocs({4});
    window().Documents().UpdateCurrentDocInfo();
    EXPECT_EQ(window().Documents().OtherCommandNames(), QStringList{QStringLiteral("Anzeigen")}) << "a hidden command is not listed";
    selectDocs({5});
    window().Documents().UpdateCurrentDocInfo();
    EXPECT_EQ(window().Documents().OtherCommandNames(), QStringList{}) << "the PDF type has no commands";

    // Each document the command runs for gets its protocol line.
    AdminCfg.Protocol = true;
    const auto protocolled = [this] {
        QList<int> ids;
        TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT DOCID FROM DOCPRTCL ORDER BY DOCID"));
        while (r.next())
            ids << r.value(0).toInt();
        return ids;
    };
    const QList<int> before = protocolled();
    selectDocs({4, 5});
    window().MDocOtherCmdsClick(QStringLiteral("anzeigen"));
    QList<int> ran = protocolled();
    for (int id : before)
        ran.removeOne(id);
    EXPECT_EQ(ran, QList<int>{4}) << "the PDF document has no such command and is skipped";

    // Nothing selected: nothing runs.
    window().DokDBGrid()->ClearSelection();
    window().MDocOtherCmdsClick(QStringLiteral("Anzeigen"));
    EXPECT_EQ(protocolled().size(), before.size() + 1);
}

TEST_F(DocCommands, TypeActionsFollowTheDocumentType)
{
    start();
    dm().DatabaseAppl.execute(QStringLiteral("UPDATE APPL SET DOCPREVIEW = 'K' WHERE APPLNAME = 'PDF-Dokument'"));
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET APPLNAME = 'PDF-Dokument' WHERE DOCID = 5"));
    dm().ApplTable.Refresh();
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    TAction &preview = *window().Action(QStringLiteral("ActDocPreview"));
    struct Case
    {
        QList<int> docs;
        bool previewBefore;
        bool preview;
    };
    // Two rows keep the state the single row before gave.
    const Case cases[] = {{{4}, false, true}, {{5}, true, false}, {{4, 5}, false, false}, {{}, true, false}};
    for (const Case &c : cases) {
        preview.SetEnabled(c.previewBefore);
        selectDocs(c.docs);
        window().Documents().UpdateCurrentDocInfo();
        window().Documents().UpdateDocTypeActions();
        EXPECT_EQ(preview.Enabled(), c.preview) << c.docs.size();
    }
}

TEST_F(DocCommands, TheTypeIconShowsWithTheGraphicTablesWhenTheSettingsAskForIt)
{
    start();
    struct Case
    {
        bool showIcon;
        int style;
        bool shown;
    };
    for (const Case &c : {Case{true, 2, true}, Case{true, 1, false}, Case{false, 2, false}, Case{true, 3, true}}) {
        AdminCfg.ShowIcon = c.showIcon;
        window().DocGrid().SetGridStyle(c.style);
        window().Documents().UpdateCurrentDocInfo();
        ASSERT_TRUE(window().Documents().IconImage());
        EXPECT_EQ(!window().Documents().IconImage()->isHidden(), c.shown) << c.showIcon << " " << c.style;
    }
    AdminCfg.ShowIcon = true;
}

// A theme of two 16 x 16 pictures of one colour each: red for PDF files,
// blue for plain text.
namespace {

bool writeTypeTheme(const QString &folder)
{
    const QString theme = folder + QStringLiteral("/typetest");
    if (!QDir().mkpath(theme + QStringLiteral("/16x16/mimetypes")))
        return false;
    QFile index(theme + QStringLiteral("/index.theme"));
    if (!index.open(QIODevice::WriteOnly))
        return false;
    index.write("[Icon Theme]\nName=typetest\nDirectories=16x16/mimetypes\n\n"
                "[16x16/mimetypes]\nSize=16\nContext=MimeTypes\nType=Fixed\n");
    index.close();
    for (const auto &[name, colour] : {std::pair{"application-pdf", Qt::red}, std::pair{"text-plain", Qt::blue}}) {
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(colour);
        if (!picture.save(theme + QStringLiteral("/16x16/mimetypes/") + QLatin1String(name) + QStringLiteral(".png")))
            return false;
    }
    return true;
}

} // namespace

TEST_F(DocCommands, TheTypeIconFollowsTheFileTypeOfTheCurrentDocument)
{
    start();
    IconThemeScope scope;
    QTemporaryDir icons;
    ASSERT_TRUE(writeTypeTheme(icons.path()));
    QIcon::setThemeSearchPaths({icons.path()});
    QIcon::setThemeName(QStringLiteral("typetest"));
    // A type shown by the icon of its files' type, and two of its documents
    // whose files are of different types.
    dm().DatabaseAppl.execute(QStringLiteral("UPDATE APPL SET EXECUTEMODE = 'OsDefault' WHERE APPLNAME = 'PDF-Dokument'"));
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET APPLNAME = 'PDF-Dokument', FILENAME = '/tmp/bericht.pdf' "
                                            "WHERE DOCID = 4"));
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET APPLNAME = 'PDF-Dokument', FILENAME = '/tmp/notiz.txt' "
                                            "WHERE DOCID = 5"));
    dm().ApplTable.Refresh();
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    AdminCfg.ShowIcon = true;
    window().DocGrid().SetGridStyle(2);
    struct Step
    {
        int doc;
        QRgb colour;
    };
    // Back to the first file type, and the same document twice in a row.
    for (const Step &step : {Step{4, qRgb(255, 0, 0)}, Step{5, qRgb(0, 0, 255)}, Step{4, qRgb(255, 0, 0)},
                             Step{4, qRgb(255, 0, 0)}, Step{5, qRgb(0, 0, 255)}}) {
        selectDocs({step.doc});
        window().Documents().UpdateCurrentDocInfo();
        const QPixmap shown = window().Documents().IconImage()->pixmap();
        ASSERT_FALSE(shown.isNull()) << step.doc;
        EXPECT_EQ(shown.toImage().pixel(8, 8), step.colour) << step.doc;
    }
}
