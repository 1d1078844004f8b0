#pragma once
// Shared fixture of the grid tests: a DOCS table on the test database (both
// drivers), a live query over it, a data source and a grid bound to it with
// the columns ID, TYP and NAME and the key field ID.
#include "../../platform/db/tests/dbfixture.h"
#include "tests/qstringprinter.h"
#include "dbgrid/dbgrid.h"
#include "platform/db/query.h"
#include "treelist/tree/tests/retainednodes.h"

#include <QStringList>
#include <functional>
#include <memory>

// DOCS (ID INTEGER key, TYP CHAR(20), NAME CHAR(40), NOTE memo, PIC blob) with
// rows ID 1..count, TYP from typOf (NULL for an empty text), NAME "Dok<ID>".
void createDocs(TDatabase &db, int count, const std::function<QString(int)> &typOf = {});

// The grid with its scroll messages reachable.
class TestGrid : public TuxDBGrid
{
public:
    void SendScroll(int code, int pos = 0) { WMVScroll(code, pos); }
    void Exit() { DoExit(); }
};

// A grid whose deleted nodes stay readable (retainednodes.h), so that a write
// into a deleted node fails a test in every build. A fixture that binds it
// (makeGrid) checks TNodeGraveyard::Touched() and releases the graveyard once
// the grid is gone.
class RetainingGrid : public TestGrid
{
protected:
    TuxTreeListNode *CreateNode() override { return new Node(this); }

private:
    class Node : public TRetainedNode<TuxDBGridNode>
    {
    public:
        using TRetainedNode::TRetainedNode;
    };
};

class GridTest : public DbTest
{
protected:
    void TearDown() override;
    // The grid openGrid binds; a fixture may give a descendant of its own.
    virtual std::unique_ptr<TestGrid> makeGrid() { return std::make_unique<TestGrid>(); }

    // Opens the query (ordered by ID) and binds a grid of the given rows-area
    // height in default rows; options are applied before the link is opened.
    void openGrid(int rows = 15, const std::function<void(TuxDBGrid &)> &setup = {});
    // The header rectangle of a column as the grid lays it out (empty when not in view).
    TRect headerRect(TuxTreeListColumn *column);
    // Frees the grid, its data source and the query, in that order.
    void closeGrid();
    TestGrid &grid() { return *m_grid; }
    TQuery &query() { return *m_query; }
    TDataSource &source() { return *m_source; }
    // Makes the rows area exactly rows default rows high.
    void setRowsArea(int rows);
    int currentId() { return m_query->FieldByName("ID")->AsInteger(); }
    // The key values of the root nodes (or of every record node, depth first).
    QList<int> rootKeys();
    QList<int> recordKeys();
    // The ID of each selected record (bookmark selection: read by going there).
    QList<int> selectedIds();
    // "Typ : Angebot (2)" per root group node.
    QStringList groupSummary();
    TuxDBGridColumn *typColumn() { return m_typ; }

private:
    std::unique_ptr<TQuery> m_query;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TestGrid> m_grid;
    TuxDBGridColumn *m_typ = nullptr;
};

// Compares a rendering with the reference picture tests/data/<name>.png of
// this folder: at most 0.5 % of the pixels may differ by more than a little.
// With QV_UPDATE_REFERENCES=1 in the environment the reference is written.
void expectLooksLike(const QImage &image, const QString &name);

// Key value of a node as an int.
int keyOf(TuxTreeListNode *node);

// Suites that need only the embedded driver.
#define QV_GRID_TEST_ON_STANDARD(Suite)                                                                      \
    INSTANTIATE_TEST_SUITE_P(Drivers, Suite, ::testing::Values(TTestDriver::Standard),                        \
                             [](const ::testing::TestParamInfo<TTestDriver> &) { return std::string("Standard"); })

// The file's text (UTF-8), or "<missing>" when it cannot be read.
QString readFileText(const QString &fileName);

// Runs the Python script with the file name as its argument (the interpreter
// given, waiting at most timeoutMs) and reads what it prints, a JSON array of
// rows of cells, as texts.
QList<QStringList> pythonRows(const QString &python, const QString &script, const QString &fileName, int timeoutMs);
