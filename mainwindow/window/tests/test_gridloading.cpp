// The document grid in its default mode (every document a row) on a
// database of a few thousand documents: the first screen before the rest is
// loaded, searching while it loads, sorting and grouping once it is loaded;
// the admin.ini beside a document database other than the default one,
// which decides that mode before the database's view is built; and that
// building the view loads the nodes once, not once for each column, with the
// columns made from a query opened without documents.
#include "mainwindowtest.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/runtime/paths.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>

namespace {

constexpr int kAdded = 3000;   // in place of the sample documents

bool waitLoaded(TuxDBGrid &grid)
{
    QElapsedTimer t;
    t.start();
    while (grid.IsLoadingSlices() && t.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return !grid.IsLoadingSlices();
}

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

} // namespace

class GridLoading : public MainWindowTest
{
protected:
    // Documents 100.. named "Dokument <id>", every 500th "Rechnung <id>", in
    // three projects.
    void addDocuments()
    {
        TDatabase &db = dm().DatabaseDoc;
        db.StartTransaction();
        db.execute(QStringLiteral("DELETE FROM DOCUMENT"));
        for (int i = 0; i < kAdded; ++i) {
            const int id = 100 + i;
            db.execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NUMBER, PROJECT, NAME, USERNAME, DOCTYPE) "
                                      "VALUES (:ID, :NR, :P, :N, 'user', 'D')"),
                       {{QStringLiteral("ID"), id},
                        {QStringLiteral("NR"), QStringLiteral("D-%1").arg(id)},
                        {QStringLiteral("P"), QStringList{"Bau", "Verwaltung", "Vertrieb"}[i % 3]},
                        {QStringLiteral("N"), (id % 500 == 0 ? QStringLiteral("Rechnung %1") : QStringLiteral("Dokument %1")).arg(id)}});
        }
        db.Commit();
    }
    TuxDBGrid &grid() { return *window().DokDBGrid(); }
};

TEST_F(GridLoading, TheFirstScreenComesBeforeEveryDocumentAndASearchWhileLoadingShowsItsHits)
{
    start();
    addDocuments();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchAll")));
    ASSERT_TRUE(grid().IsLoadAllMode()) << "the default settings hold every document as a row";
    ASSERT_TRUE(grid().IsLoadingSlices());
    EXPECT_LT(grid().GetCount(), kAdded) << "the first screen did not wait for every document";
    EXPECT_GT(grid().GetCount(), 10);
    saveScreenshot(QStringLiteral("gridloading_first_screen"));

    // The user searches by name before the last documents are there.
    auto *name = qobject_cast<QLineEdit *>(window().Search().SearchControl(QStringLiteral("NAME")));
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("Rechnung"));
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchExecute")));
    ASSERT_TRUE(waitLoaded(grid()));
    EXPECT_EQ(docIds(), (QList<int>{500, 1000, 1500, 2000, 2500, 3000}));
    QList<int> rows;
    for (TuxTreeListNode *n : grid().RootNodes())
        rows << static_cast<TuxDBGridNode *>(n)->KeyValue.toInt();
    EXPECT_EQ(rows, docIds()) << "the grid holds the hits and nothing of the search before";

    // All documents again: once loaded the count, every row, and the
    // progress bar gone.
    name->clear();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchAll")));
    ASSERT_TRUE(waitLoaded(grid()));
    while (window().Status().DocumentCountPending())
        QApplication::processEvents();
    EXPECT_EQ(window().Status().DocumentCount, kAdded);
    EXPECT_EQ(grid().GetCount(), kAdded);
    // The bar is shared with the full-text index, which may still be writing
    // the words of the added documents: no loading progress is left in it.
    const QProgressBar *bar = window().Status().StatusProgressBar();
    EXPECT_FALSE(bar->isVisible() && bar->toolTip().startsWith(QStringLiteral("Dokumente werden geladen")))
        << qPrintable(bar->toolTip());
    ASSERT_TRUE(stop());
}

TEST_F(GridLoading, SortingAndGroupingOnceLoadedHoldEveryDocument)
{
    start();
    addDocuments();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchAll")));
    ASSERT_TRUE(waitLoaded(grid()));
    TuxDBTreeListColumn *name = grid().ColumnByFieldName(QStringLiteral("NAME"));
    TuxDBTreeListColumn *project = grid().ColumnByFieldName(QStringLiteral("PROJECT"));
    ASSERT_TRUE(name && project);

    window().DocGrid().HeaderSortDescending(name);
    ASSERT_EQ(grid().GetCount(), kAdded);
    QStringList names;
    for (TuxTreeListNode *n : grid().RootNodes())
        names << grid().GetNodeString(n, name->GetIndex());
    // Texts descending: "Rechnung 500" before "Rechnung 3000".
    EXPECT_EQ(names.mid(0, 6), (QStringList{"Rechnung 500", "Rechnung 3000", "Rechnung 2500", "Rechnung 2000",
                                            "Rechnung 1500", "Rechnung 1000"}));
    EXPECT_EQ(names.count(QStringLiteral("Dokument 100")), 1);

    window().DocGrid().HeaderGroupByColumn(project);
    ASSERT_EQ(grid().GetGroupColumnCount(), 1);
    int records = 0;
    QStringList groups;
    for (TuxTreeListNode *g : grid().RootNodes()) {
        groups << static_cast<TuxDBGridNode *>(g)->GroupValue().toString();
        records += g->GetCount();
    }
    EXPECT_EQ(records, kAdded) << "every document in a group";
    for (const char *p : {"Bau", "Verwaltung", "Vertrieb"})
        EXPECT_TRUE(groups.contains(QLatin1String(p))) << p;
    ASSERT_TRUE(stop());
}

// A document database other than the default one (named on the command line
// with DOCDB=, or opened last) brings its own admin.ini: it counts for the
// view of that database, from the first query on.
TEST_F(GridLoading, TheAdminIniBesideAnOpenedDocumentDatabaseDecidesItsView)
{
    start();
    ASSERT_TRUE(stop());
    const QString other = m_dir.filePath(QStringLiteral("Archiv2/"));
    copyFolder(dataFolder() + QStringLiteral("Dokumente/"), other);
    {
        QFile ini(other + QStringLiteral("admin.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[DataBase]\nLoadAllRecords=0\n[Document]\nAllowEditDocNumber=0\n");
    }
    // The database named at start opens as any other database file does.
    start();
    dm().OpenDatabaseFile(other + QStringLiteral("DOCUMENT.DB"));
    ASSERT_TRUE(dm().DatabaseDoc.Connected());
    EXPECT_EQ(IncludeTrailingPathDelimiter(CurrCfg.DocDbPath), other);
    EXPECT_FALSE(AdminCfg.LoadAllRecords);
    EXPECT_FALSE(grid().IsLoadAllMode()) << "the grid reads only the records it shows";
    // The columns are made once, when the view is built: they show that
    // the file was read before that.
    TuxDBTreeListColumn *number = grid().ColumnByFieldName(QStringLiteral("NUMBER"));
    ASSERT_TRUE(number);
    EXPECT_TRUE(number->ReadOnly()) << "[Document] AllowEditDocNumber=0 of the database's admin.ini";
    EXPECT_EQ(docIds(), (QList<int>{1, 2, 3, 4, 5}));
    ASSERT_TRUE(stop());
}

// Building the view binds every column of the grid to its field; the grid
// loads its nodes once for all of them. A load for each column told the
// window of a new current document each time, and the window read the
// document's type and its picture again for each.
TEST_F(GridLoading, BuildingTheViewLoadsTheNodesOnceForAllColumns)
{
    start();
    waitForIndex();
    ASSERT_GT(grid().GetColumnCount(), 10);
    struct TCountedRecordChanges : TDataModuleHostOverride
    {
        using TDataModuleHostOverride::TDataModuleHostOverride;
        int told = 0;
        void DocRecordChanged() override
        {
            ++told;
            TDataModuleHostOverride::DocRecordChanged();
        }
    };
    std::optional<TCountedRecordChanges> counted(std::in_place, dm());
    const int &told = counted->told;
    ASSERT_TRUE(window().ReopenDocumentDatabase());
    ASSERT_TRUE(dm().DokSQL.Active());
    EXPECT_GT(grid().GetColumnCount(), 10);
    EXPECT_LE(told, 4) << "a new current document for each of " << grid().GetColumnCount() << " columns";
    counted.reset();
    ASSERT_TRUE(stop());
}

// The document query opened to make the grid's columns from its fields
// reads no document where the stored layout sets the columns: the search
// right after it fills the grid. A document read for it was read, put into a
// node and made the current one only to be dropped.
TEST_F(GridLoading, TheColumnsComeFromAnOpeningWithoutDocuments)
{
    start();
    waitForIndex();
    addDocuments();
    dm().DatabaseDoc.execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NUMBER, NAME, USERNAME) VALUES (1, 'D-1', 'Erstes', 'user')"));
    QList<int> rows;   // of each opening of the document query
    const auto original = dm().DokSQL.AfterOpen;
    dm().DokSQL.AfterOpen = [&rows, original](TDataSet &query) {
        rows << (query.IsEmpty() ? 0 : query.RecordCount());
        if (original)
            original(query);
    };
    ASSERT_TRUE(window().ReopenDocumentDatabase());
    dm().DokSQL.AfterOpen = original;
    ASSERT_TRUE(dm().DokSQL.Active());
    EXPECT_EQ(rows, (QList<int>{0, kAdded + 1}));
    EXPECT_GT(grid().GetColumnCount(), 10);
    EXPECT_EQ(docIds().value(0), 1);
    ASSERT_TRUE(stop());
}
