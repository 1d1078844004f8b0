// The document grid under the mouse and the keys, as a user meets it on the
// sample documents: a click on a column header sorts and the grid then shows
// the rows from the first with the current document in view; a double click
// on a row and Enter open the current document once. Without loading every
// record (a large database): the scroll bar's thumb shows where the rows
// are, the wheel scrolls by lines, and a header says why it does not sort.
#include "mainwindowtest.h"
#include "barmenutest.h"
#include "dbgrid/dbgrid.h"
#include "documents/dialogs/forms/dbedit.h"
#include "foundation/base/globals.h"
#include "platform/widgets/gdiconst.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QWheelEvent>
#include <algorithm>

class GridUse : public MainWindowTest
{
protected:
    TuxDBGrid &grid() { return *window().DokDBGrid(); }
    int currentDocId() { return dm().DokSQL.FieldByName(QStringLiteral("DOCID"))->AsInteger(); }
    // The DOCID of each row the grid shows, top to bottom (its node wholly or partly in the rows area).
    QList<int> shownDocIds()
    {
        QList<int> ids;
        for (TuxTreeListNode *n = grid().TopVisibleNode(); n; n = grid().GetNextVisibleNode(n)) {
            if (grid().GetNodeRect(n).top < 0)
                break;
            ids << static_cast<TuxDBGridNode *>(n)->KeyValue.toVariant().toInt();
        }
        return ids;
    }
    // A point on the row'th row shown (grid coordinates).
    QPoint rowPoint(int row)
    {
        TuxTreeListNode *n = grid().TopVisibleNode();
        for (int i = 0; i < row && n; ++i)
            n = grid().GetNextVisibleNode(n);
        EXPECT_TRUE(n) << "no row " << row;
        const TRect r = n ? grid().GetNodeRect(n) : grid().GetRowsAreaRect();
        return QPoint(r.left + 60, (r.top + r.bottom) / 2);
    }
    // Waits as long as the opener needs for a second call, and gives the calls.
    QStringList openedSettled(int expected)
    {
        QStringList calls = openedAfter(expected);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 1500) {
            QApplication::processEvents();
            QThread::msleep(50);
        }
        return opened();
    }
};

TEST_F(GridUse, AHeaderClickSortsAndTheRowsAreShownFromTheFirst)
{
    start();
    ASSERT_TRUE(grid().IsLoadAllMode());
    ASSERT_EQ(shownDocIds().size(), 5);
    // The current document is the fourth row: a click on it.
    QTest::mouseClick(&grid(), Qt::LeftButton, {}, rowPoint(3));
    QApplication::processEvents();
    const int current = currentDocId();
    ASSERT_EQ(current, docIds().at(3));

    struct Click
    {
        const char *field;
        TuxTreeListColumnSort sorted;   // after the click
    };
    const Click clicks[] = {{"NAME", csUp}, {"NAME", csDown}, {"NUMBER", csUp}, {"NUMBER", csDown}, {"PROJECT", csUp}};
    for (const Click &c : clicks) {
        TuxDBTreeListColumn *column = grid().ColumnByFieldName(QLatin1String(c.field));
        ASSERT_TRUE(column) << c.field;
        QTest::mouseClick(&grid(), Qt::LeftButton, {}, gridHeaderPoint(column));
        QApplication::processEvents();
        ASSERT_EQ(column->Sorted(), c.sorted) << c.field;
        EXPECT_EQ(grid().GetTopIndex(), 0) << c.field;
        EXPECT_EQ(shownDocIds().size(), 5) << c.field << " " << int(c.sorted);
        EXPECT_EQ(currentDocId(), current) << "the current document stays current";
        EXPECT_EQ(static_cast<TuxDBGridNode *>(grid().FocusedNode())->KeyValue.toVariant().toInt(), current);
        EXPECT_TRUE(shownDocIds().contains(current)) << c.field;
        if (c.sorted == csDown && QLatin1String(c.field) == QLatin1String("NAME"))
            saveScreenshot(QStringLiteral("mainwindow_sorted_by_name"));
    }
    // The arrow keys walk the sorted rows from the first to the last.
    QTest::keyClick(&grid(), Qt::Key_Home);
    const QList<int> sorted = shownDocIds();
    for (int i = 0; i < sorted.size(); ++i) {
        EXPECT_EQ(currentDocId(), sorted.at(i)) << i;
        QTest::keyClick(&grid(), Qt::Key_Down);
    }
    ASSERT_TRUE(stop());
}

// A grid of more rows than it shows: after a sort the current document stays
// in view and the rows before it can be reached again.
TEST_F(GridUse, AfterASortTheRowsBeforeTheCurrentDocumentStayReachable)
{
    start();
    // A window so low that the grid shows only a few of the rows.
    for (int height = 420; height > 150 && shownDocIds().size() > 3; height -= 10) {
        window().resize(window().width(), height);
        QApplication::processEvents();
    }
    const int shown = shownDocIds().size();
    ASSERT_GE(shown, 2);
    ASSERT_LT(shown, 5) << "the window is low enough that the grid scrolls";
    dm().DokSQL.First();
    const int first = currentDocId();
    TuxDBTreeListColumn *name = grid().ColumnByFieldName(QStringLiteral("NAME"));
    for (TuxTreeListColumnSort order : {csUp, csDown}) {
        QTest::mouseClick(&grid(), Qt::LeftButton, {}, gridHeaderPoint(name));
        QApplication::processEvents();
        ASSERT_EQ(name->Sorted(), order);
        EXPECT_EQ(currentDocId(), first);
        EXPECT_TRUE(shownDocIds().contains(first)) << "the current document is in view";
        // Up to the first row: every row before the current one is reached.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(&grid(), Qt::Key_Up);
        EXPECT_EQ(grid().GetTopIndex(), 0);
        EXPECT_EQ(grid().GetFocusedAbsoluteIndex(), 0);
        EXPECT_EQ(shownDocIds().size(), shown);
        dm().DokSQL.Locate(QStringLiteral("DOCID"), Variant(first));
        QApplication::processEvents();
    }
    ASSERT_TRUE(stop());
}

TEST_F(GridUse, ADoubleClickOnARowAndEnterOpenTheDocumentOnce)
{
    start();
    // As the window system delivers it: a click, then the double click.
    const QPoint second = rowPoint(1);
    QTest::mouseClick(&grid(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(&grid(), Qt::LeftButton, {}, second);
    QTest::mouseRelease(&grid(), Qt::LeftButton, {}, second);
    QApplication::processEvents();
    EXPECT_EQ(currentDocId(), docIds().at(1));
    QStringList calls = openedSettled(1);
    ASSERT_EQ(calls.size(), 1) << qPrintable(calls.join(u'\n'));

    // A double click on a header opens nothing.
    const QPoint header = gridHeaderPoint(grid().ColumnByFieldName(QStringLiteral("NAME")));
    QTest::mouseDClick(&grid(), Qt::LeftButton, {}, header);
    QTest::mouseRelease(&grid(), Qt::LeftButton, {}, header);
    QApplication::processEvents();

    // Enter on a row opens its document.
    grid().setFocus();
    const int before = currentDocId();
    QTest::keyClick(&grid(), Qt::Key_Down);
    EXPECT_NE(currentDocId(), before);
    QTest::keyClick(&grid(), Qt::Key_Return);
    calls = openedSettled(2);
    ASSERT_EQ(calls.size(), 2) << qPrintable(calls.join(u'\n'));
    EXPECT_NE(calls.at(1), calls.at(0)) << "the document of the row Enter was pressed on";
    ASSERT_TRUE(stop());
}

// The navigation buttons move the current document, and the marked row moves
// with it, also while the grid has the keyboard focus (after a click into it):
// the commands for the marked rows act on the row the user sees marked.
TEST_F(GridUse, TheNavigationButtonsMoveTheMarkedRowWithTheCurrentDocument)
{
    start();
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QTest::mouseClick(&grid(), Qt::LeftButton, {}, rowPoint(0));
    QApplication::processEvents();
    ASSERT_TRUE(grid().hasFocus());
    ASSERT_EQ(grid().GetSelectedCount(), 1);
    TuxBarItem *next = BarItemByName(window().BarManager(), QStringLiteral("DBNavNext"));
    TuxBarItem *last = BarItemByName(window().BarManager(), QStringLiteral("DBNavLast"));
    ASSERT_TRUE(next && last);
    for (TuxBarItem *button : {next, next, last}) {
        const QString hint = BarItemHint(button);
        const int before = currentDocId();
        ClickBarItem(button);
        ASSERT_NE(currentDocId(), before) << qPrintable(hint);
        ASSERT_TRUE(grid().FocusedNode());
        EXPECT_EQ(static_cast<TuxDBGridNode *>(grid().FocusedNode())->KeyValue.toInt(), currentDocId());
        EXPECT_EQ(grid().GetSelectedCount(), 1) << qPrintable(hint);
        EXPECT_TRUE(grid().IsNodeSelected(grid().FocusedNode())) << qPrintable(hint);
    }
    ASSERT_TRUE(stop());
}

// Ctrl+N and then Escape in the record editor: the row the user had clicked is
// the current one again and the one marked, with the keyboard focus in the
// grid and in the full-text box, so a command after it acts on the row the
// user sees marked.
TEST_F(GridUse, ACancelledNewDocumentLeavesTheCurrentAndTheMarkedRowAsTheyWere)
{
    start();
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    ASSERT_GE(docIds().size(), 3);
    struct Case
    {
        const char *name;
        QList<int> clickedRows;   // the first a plain click, the others Ctrl+clicks
        bool gridHasFocus;
    };
    const Case cases[] = {{"a row clicked, the grid has the keyboard focus", {1}, true},
                          {"a row clicked, the full-text box has the keyboard focus", {1}, false},
                          {"two rows marked by a click and a Ctrl+click", {0, 2}, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool shown = false;
        m_dialogs->answerWith([&](const DialogRequest &r) {
            shown = dynamic_cast<TFormDBEdit *>(r.dialog) != nullptr;
            return int(mrCancel);   // Escape
        });
        QList<int> marked;
        for (const int row : c.clickedRows) {
            QTest::mouseClick(&grid(), Qt::LeftButton, marked.isEmpty() ? Qt::KeyboardModifiers() : Qt::ControlModifier,
                              rowPoint(row));
            marked << docIds().at(row);
        }
        QApplication::processEvents();
        const int clicked = currentDocId();
        ASSERT_EQ(clicked, marked.last());
        ASSERT_EQ(grid().GetSelectedCount(), marked.size());
        if (!c.gridHasFocus)
            window().Search().EditFTI()->setFocus();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier);
        QApplication::processEvents();
        ASSERT_TRUE(shown) << "Ctrl+N showed no record editor";
        EXPECT_EQ(dm().DokSQL.State(), dsBrowse);
        EXPECT_EQ(currentDocId(), clicked);
        TuxTreeListNode *focused = grid().FocusedNode();
        ASSERT_TRUE(focused);
        EXPECT_EQ(static_cast<TuxDBGridNode *>(focused)->KeyValue.toInt(), clicked);
        QList<int> markedAfter;
        for (int i = 0; i < grid().GetSelectedCount(); ++i)
            markedAfter << static_cast<TuxDBGridNode *>(grid().GetSelectedNode(i))->KeyValue.toInt();
        std::sort(markedAfter.begin(), markedAfter.end());
        std::sort(marked.begin(), marked.end());
        EXPECT_EQ(markedAfter, marked);
    }
    ASSERT_TRUE(stop());
}

// Partial loading: the grid shows the rows of the dataset's buffer, on a
// result larger than the chunks the dataset reads its row keys in.
class GridPartialLoad : public GridUse
{
protected:
    static constexpr int Documents = 4600;
    void startLarge()
    {
        restartWithAdminSettings("[DataBase]\nLoadAllRecords=0\n");
        ASSERT_TRUE(grid().IsBufferMode());
        dm().DatabaseDoc.execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO DOCUMENT (DOCID, NUMBER, PROJECT, NAME, USERNAME, APPLNAME, FILENAME, CREATEDATE, EDITDATE) "
            "SELECT i, 'D-' || i, 'Verwaltung', 'Dokument ' || i, 'user', 'Webseite', 'https://example.org/' || i, "
            "'2024-01-05T10:00:00', '2024-02-05T10:00:00' FROM n").arg(Documents));
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchAll")));
        QApplication::processEvents();
        ASSERT_EQ(dm().DokSQL.RecordCount(), Documents);
    }
    TScrollInfo scrollInfo()
    {
        TScrollInfo info;
        info.fMask = SIF_ALL;
        EXPECT_TRUE(grid().GetScrollInfo(SB_VERT, info));
        return info;
    }
    // The record number of the grid's first row.
    int topRecNo() { return dm().DokSQL.RecNo() - grid().FocusedNode()->GetIndex(); }
    void wheel(int notches)
    {
        const QPoint at = rowPoint(2);
        QWheelEvent e(at, grid().mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&grid(), &e);
        QApplication::processEvents();
    }
};

TEST_F(GridPartialLoad, TheThumbStaysWhereTheShownRowsAre)
{
    startLarge();
    grid().setFocus();
    struct Step
    {
        const char *what;
        std::function<void()> go;
        double where;   // of the scroll range, 0 the top, 1 the bottom
    };
    const Step steps[] = {
        {"Ctrl+End", [&] { QTest::keyClick(&grid(), Qt::Key_End, Qt::ControlModifier); }, 1.0},
        {"Page Up", [&] { QTest::keyClick(&grid(), Qt::Key_PageUp); }, 1.0},
        {"Ctrl+Home", [&] { QTest::keyClick(&grid(), Qt::Key_Home, Qt::ControlModifier); }, 0.0},
        {"the middle", [&] { dm().DokSQL.setRecNo(Documents / 2); }, 0.5},
        {"Ctrl+End again", [&] { QTest::keyClick(&grid(), Qt::Key_End, Qt::ControlModifier); }, 1.0},
    };
    for (const Step &step : steps) {
        step.go();
        // Once idle (the record count in), and after a repaint, the thumb is still there.
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            grid().repaint();
        }
        const TScrollInfo info = scrollInfo();
        const int range = info.nMax - info.nMin - int(info.nPage) + 1;
        ASSERT_GT(range, Documents / 2) << step.what;
        const double at = double(info.nPos - info.nMin) / range;
        EXPECT_NEAR(at, step.where, 0.02) << step.what << ": pos " << info.nPos << " of " << info.nMin << ".." << info.nMax;
        EXPECT_NEAR(double(topRecNo() - 1) / Documents, step.where, 0.02) << step.what;
    }
    EXPECT_EQ(dm().DokSQL.FieldByName(QStringLiteral("DOCID"))->AsInteger(), Documents);
    saveScreenshot(QStringLiteral("mainwindow_partial_load_last"));
    ASSERT_TRUE(stop());
}

TEST_F(GridPartialLoad, TheWheelScrollsByLinesAndKeepsTheCurrentDocument)
{
    startLarge();
    grid().setFocus();
    const int lines = QApplication::wheelScrollLines();
    ASSERT_GT(lines, 0);
    dm().DokSQL.setRecNo(100);
    QApplication::processEvents();
    const int current = dm().DokSQL.RecNo();
    const int top = topRecNo();
    ASSERT_LE(top, current);
    ASSERT_GT(top + grid().FocusedNode()->GetIndex(), 0);

    // One notch down and up again: the rows move, the current document stays.
    wheel(1);
    EXPECT_EQ(topRecNo(), top + lines);
    EXPECT_EQ(dm().DokSQL.RecNo(), current) << "the current document stays while it is in view";
    wheel(-1);
    EXPECT_EQ(topRecNo(), top);
    EXPECT_EQ(dm().DokSQL.RecNo(), current);

    // Scrolled far away, the current document goes along at the edge of the rows.
    for (int i = 0; i < 20; ++i)
        wheel(1);
    EXPECT_EQ(topRecNo(), top + 20 * lines);
    EXPECT_EQ(dm().DokSQL.RecNo(), topRecNo()) << "the current row is the first one shown";
    for (int i = 0; i < 60; ++i)
        wheel(-1);
    EXPECT_EQ(topRecNo(), 1) << "up to the first document and no further";
    // At the end no further either.
    QTest::keyClick(&grid(), Qt::Key_End, Qt::ControlModifier);
    const int lastTop = topRecNo();
    wheel(1);
    EXPECT_EQ(topRecNo(), lastTop);
    EXPECT_EQ(dm().DokSQL.RecNo(), Documents);
    ASSERT_TRUE(stop());
}

TEST_F(GridPartialLoad, AHeaderSaysWhyItDoesNotSort)
{
    startLarge();
    TuxDBTreeListColumn *name = grid().ColumnByFieldName(QStringLiteral("NAME"));
    ASSERT_TRUE(name);
    window().SetStatusText(QString());
    QTest::mouseClick(&grid(), Qt::LeftButton, {}, gridHeaderPoint(name));
    QApplication::processEvents();
    EXPECT_EQ(name->Sorted(), csNone);
    const QString why = window().Status().StatusText();
    EXPECT_TRUE(why.contains(QStringLiteral("LoadAllRecords"))) << qPrintable(why);

    // The header menu's sort entries are disabled, and the status bar says why.
    window().SetStatusText(QString());
    QTest::mouseClick(&grid(), Qt::RightButton, {}, gridHeaderPoint(name));
    QApplication::processEvents();
    ASSERT_TRUE(PopupMenuOpen(window().Commands().HeaderMenu()));
    EXPECT_FALSE(PopupEntry(window().Commands().HeaderMenu(), QStringLiteral("&Aufsteigend sortieren")).Enabled);
    EXPECT_FALSE(PopupEntry(window().Commands().HeaderMenu(), QStringLiteral("A&bsteigend sortieren")).Enabled);
    EXPECT_EQ(window().Status().StatusText(), why);
    ASSERT_TRUE(ClosePopupMenu(window().Commands().HeaderMenu()));
    ASSERT_TRUE(stop());
}
