// Drops onto the window through its drop target: links and addresses from a
// browser, links of the desktop among dropped files, the values a grouped
// row gives, and rows of the grid dragged onto a group row or a navigator
// node. Every drop is a real drag event with its QMimeData.
#include "mainwindowtest.h"
#include "mainwindow/window/dropimportpart.h"
#include "mainwindow/common/treecomb.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "platform/db/sqlstatement.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

QByteArray mozUrlOf(const QString &address, const QString &title)
{
    const QString text = address + u'\n' + title;
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// A Windows shell link whose local base path is the target.
QByteArray windowsLinkTo(const QString &target)
{
    QByteArray lnk(76, '\0');
    const auto put32 = [](QByteArray &b, int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put32(lnk, 0, 0x4C);
    const unsigned char clsid[] = {0x01, 0x14, 0x02, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    for (int i = 0; i < 16; ++i)
        lnk[4 + i] = char(clsid[i]);
    put32(lnk, 20, 0x02);   // link info only
    QByteArray info(28, '\0');
    const QByteArray base = target.toUtf8();
    put32(info, 4, 28);
    put32(info, 8, 1);
    put32(info, 16, 28);
    put32(info, 24, quint32(28 + base.size() + 1));
    info += base + '\0' + '\0';
    put32(info, 0, quint32(info.size()));
    return lnk + info;
}

class WindowDrops : public MainWindowTest
{
protected:
    QString writeDropFile(const QString &relative, const QByteArray &bytes = "%PDF-1.4\n")
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
        f.write(bytes);
        return path;
    }
    // Drags the data over the widget with the button held and drops it there
    // (the button up, as the X server tells it); the action shown, and
    // whether the drop was taken.
    Qt::DropAction dragDrop(QWidget *on, const QPoint &at, QMimeData &data, Qt::MouseButton button = Qt::LeftButton,
                            Qt::KeyboardModifiers keys = Qt::NoModifier, bool *taken = nullptr)
    {
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, button, keys);
        QApplication::sendEvent(on, &enter);
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::NoButton, keys);
        QApplication::sendEvent(on, &dropped);
        if (taken)
            *taken = dropped.isAccepted();
        return enter.dropAction();
    }
    QString docValue(const QString &column, const QString &where, const TSqlParams &params = {})
    {
        TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM DOCUMENT WHERE ") + where, params);
        return r.next() ? r.value(0).toString() : QStringLiteral("<none>");
    }
    int documents()
    {
        TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT"));
        return r.next() ? r.value(0).toInt() : -1;
    }
    QPoint belowTheRows()
    {
        TuxDBGrid &grid = *window().DokDBGrid();
        return QPoint(grid.width() / 2, grid.height() - 20);
    }
    // The data row of the grid showing the document.
    TuxTreeListNode *dataRowOf(int docId)
    {
        TuxDBGrid &grid = *window().DokDBGrid();
        TuxDBTreeListColumn *key = grid.ColumnByFieldName(QStringLiteral("DOCID"));
        for (TuxTreeListNode *n = grid.TopVisibleNode(); n; n = grid.GetNextVisibleNode(n))
            if (!n->HasChildren() && grid.GetNodeValue(n, key->GetIndex()).toInt() == docId)
                return n;
        ADD_FAILURE() << "no row of document " << docId;
        return nullptr;
    }
    QPoint rowOf(int docId)
    {
        TuxTreeListNode *n = dataRowOf(docId);
        const TRect r = n ? window().DokDBGrid()->GetNodeRect(n) : TRect();
        return QPoint(r.left + 60, (r.top + r.bottom) / 2);
    }
};

} // namespace

TEST_F(WindowDrops, LinksAndAddressesFromABrowserBecomeInternetPages)
{
    start();
    AdminCfg.ShowPropDlg = false;
    TuxDBGrid &grid = *window().DokDBGrid();
    const struct { const char *what; const char *mime; QByteArray bytes; const char *address, *name; } cases[] = {
        {"a link with its title", "text/x-moz-url", mozUrlOf(QStringLiteral("https://example.org/preise?a=1&b=2"), QStringLiteral("Preise.url")),
         "https://example.org/preise?a=1&b=2", "Preise"},
        {"an address of a uri-list", "text/uri-list", "https://example.org/katalog\r\n", "https://example.org/katalog", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = documents();
        QMimeData data;
        data.setData(QString::fromLatin1(c.mime), c.bytes);
        EXPECT_EQ(dragDrop(&grid, belowTheRows(), data), Qt::CopyAction);
        EXPECT_EQ(documents(), before + 1);
        const TSqlParams address{{QStringLiteral("F"), QString::fromLatin1(c.address)}};
        EXPECT_EQ(docValue(QStringLiteral("DOCTYPE"), QStringLiteral("FILENAME = :F"), address), QStringLiteral("W"));
        EXPECT_EQ(docValue(QStringLiteral("NAME"), QStringLiteral("FILENAME = :F"), address), QString::fromUtf8(c.name));
    }
    EXPECT_EQ(m_dialogs->unexpected(), 0) << qPrintable(m_dialogs->texts().join(u'\n'));

    // Text alone, and another program's own format, show no effect and add nothing.
    const int before = documents();
    for (const char *mime : {"text/plain", "application/x-fremdes-format"}) {
        QMimeData other;
        other.setData(QString::fromLatin1(mime), "https://example.org/text");
        EXPECT_EQ(dragDrop(&window(), QPoint(5, 5), other), Qt::IgnoreAction) << mime;
    }
    EXPECT_EQ(documents(), before);
}

// A drag with the right mouse button asks at its drop: each of the three
// ways imports the drop, the way the drag showed is the default; "Abbrechen"
// and Esc take nothing and tell the source so.
TEST_F(WindowDrops, ADropWithTheRightButtonAsksWhatToDo)
{
    start();
    AdminCfg.ShowPropDlg = false;
    TuxDBGrid &grid = *window().DokDBGrid();
    struct Case
    {
        const char *what;
        Qt::KeyboardModifiers keys;
        const char *choose;   // the entry chosen ("" Esc)
        bool imports;
        const char *defaultEntry;
    };
    const Case cases[] = {
        {"Esc", Qt::NoModifier, "", false, "Kopieren"},
        {"Abbrechen", Qt::NoModifier, "Abbrechen", false, "Kopieren"},
        {"Kopieren", Qt::NoModifier, "Kopieren", true, "Kopieren"},
        {"Verschieben", Qt::NoModifier, "Verschieben", true, "Kopieren"},
        {"a link asked for by the keys", Qt::ControlModifier | Qt::ShiftModifier, "Verknüpfung(en) erstellen", true,
         "Verknüpfung(en) erstellen"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = writeDropFile(QStringLiteral("eingang/Angebot %1.pdf").arg(++n));
        QStringList entries;
        QString defaultEntry;
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu) {
                ADD_FAILURE() << "no pop-up";
                return;
            }
            for (QAction *a : menu->actions())
                entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
            defaultEntry = menu->defaultAction() ? menu->defaultAction()->text() : QString();
            for (QAction *a : menu->actions())
                if (a->text() == QString::fromUtf8(c.choose))
                    menu->setActiveAction(a);
            QTest::keyClick(menu, *c.choose ? Qt::Key_Return : Qt::Key_Escape);
        });
        const int before = documents();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        bool taken = false;
        dragDrop(&grid, belowTheRows(), data, Qt::RightButton, c.keys, &taken);
        EXPECT_EQ(entries, (QStringList{QStringLiteral("Kopieren"), QStringLiteral("Verschieben"),
                                        QStringLiteral("Verknüpfung(en) erstellen"), QStringLiteral("-"), QStringLiteral("Abbrechen")}));
        EXPECT_EQ(defaultEntry, QString::fromUtf8(c.defaultEntry));
        EXPECT_EQ(taken, c.imports);
        EXPECT_EQ(documents(), before + (c.imports ? 1 : 0));
        EXPECT_EQ(docValue(QStringLiteral("COUNT(*)"), QStringLiteral("FILENAME = :F"), {{QStringLiteral("F"), file}}),
                  c.imports ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // With the left button the drop is taken at once.
    const QString file = writeDropFile(QStringLiteral("eingang/Plan.pdf"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    bool taken = false;
    EXPECT_EQ(dragDrop(&grid, belowTheRows(), data, Qt::LeftButton, Qt::NoModifier, &taken), Qt::CopyAction);
    EXPECT_TRUE(taken);
    EXPECT_EQ(docValue(QStringLiteral("COUNT(*)"), QStringLiteral("FILENAME = :F"), {{QStringLiteral("F"), file}}), QStringLiteral("1"));
    EXPECT_EQ(m_dialogs->unexpected(), 0) << qPrintable(m_dialogs->texts().join(u'\n'));
}

TEST_F(WindowDrops, DroppedLinksStandForTheirTargets)
{
    start();
    AdminCfg.ShowPropDlg = false;
    const QString report = writeDropFile(QStringLiteral("ziel/Bericht.pdf"));
    const QString offer = writeDropFile(QStringLiteral("ziel/Angebot.pdf"));
    const QString windowsLink = writeDropFile(QStringLiteral("links/Report.pdf.lnk"), windowsLinkTo(report));
    const QString desktopLink = writeDropFile(
        QStringLiteral("links/Offerte.pdf.desktop"),
        QStringLiteral("[Desktop Entry]\nType=Link\nName=Offerte\nURL=%1\n").arg(QUrl::fromLocalFile(offer).toString()).toUtf8());
    const QString nowhere = writeDropFile(QStringLiteral("links/Weg.pdf.lnk"), windowsLinkTo(m_dir.filePath(QStringLiteral("gibt/es/nicht.pdf"))));
    const QString loopA = m_dir.filePath(QStringLiteral("links/a.pdf")), loopB = m_dir.filePath(QStringLiteral("links/b.pdf"));
    ASSERT_TRUE(QFile::link(loopB, loopA));
    ASSERT_TRUE(QFile::link(loopA, loopB));
    const QString noAddress = writeDropFile(QStringLiteral("links/Leer.url"), "[InternetShortcut]\n");

    const int before = documents();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(windowsLink), QUrl::fromLocalFile(desktopLink), QUrl::fromLocalFile(nowhere),
                  QUrl::fromLocalFile(loopA), QUrl::fromLocalFile(noAddress)});
    ASSERT_EQ(dragDrop(window().DokDBGrid(), belowTheRows(), data), Qt::CopyAction);
    EXPECT_EQ(docValue(QStringLiteral("NAME"), QStringLiteral("FILENAME = :F"), {{QStringLiteral("F"), report}}), QStringLiteral("Report.pdf"))
        << "named after the link without its last extension";
    EXPECT_EQ(docValue(QStringLiteral("NAME"), QStringLiteral("FILENAME = :F"), {{QStringLiteral("F"), offer}}), QStringLiteral("Offerte.pdf"));
    EXPECT_GE(documents(), before + 2);
    EXPECT_LE(documents(), before + 3) << "a link to nowhere and a loop add nothing";
    EXPECT_EQ(docValue(QStringLiteral("COUNT(*)"), QStringLiteral("FILENAME LIKE '%nicht.pdf' OR FILENAME LIKE '%links/_.pdf'")),
              QStringLiteral("0"));
}

TEST_F(WindowDrops, TheNavigatorMarksTheNodeAFileIsDraggedOver)
{
    start();
    AdminCfg.ShowPropDlg = false;
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    TQvTreeView &nav = *window().ProjectNavigator();
    nav.expandAll();
    QApplication::processEvents();
    QTreeWidgetItem *node = nav.topLevelItemCount() > 1 ? nav.topLevelItem(1) : nullptr;
    ASSERT_TRUE(node);
    const QList<QTreeWidgetItem *> selected = nav.selectedItems();
    QWidget *viewport = nav.viewport();
    const QPoint onNode = nav.visualItemRect(node).center();
    const QString file = writeDropFile(QStringLiteral("markiert/Plan.pdf"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction;
    const auto over = [&](QWidget *on, const QPoint &at) {
        QDragMoveEvent move(at, allowed, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &move);
    };

    QDragEnterEvent enter(onNode, allowed, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    over(viewport, onNode);
    EXPECT_EQ(nav.DropTarget(), node);
    EXPECT_EQ(nav.selectedItems(), selected) << "marked, not selected";
    // Over the grid the mark goes; leaving the window takes it too.
    over(window().DokDBGrid(), belowTheRows());
    EXPECT_EQ(nav.DropTarget(), nullptr);
    over(viewport, onNode);
    ASSERT_EQ(nav.DropTarget(), node);
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
    EXPECT_EQ(nav.DropTarget(), nullptr);

    // Dropped there: the node's project, and the mark is gone.
    QDragEnterEvent again(onNode, allowed, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &again);
    over(viewport, onNode);
    ASSERT_EQ(nav.DropTarget(), node);
    QDropEvent dropped(QPointF(onNode), allowed, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    EXPECT_EQ(nav.DropTarget(), nullptr);
    EXPECT_EQ(docValue(QStringLiteral("PROJECT"), QStringLiteral("FILENAME = :F"), {{QStringLiteral("F"), file}}),
              TreeNodePath(node, QStringLiteral("\\")));
}

TEST_F(WindowDrops, AGroupedRowGivesTheValuesItMayGive)
{
    start();
    AdminCfg.ShowPropDlg = false;
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET PROJECT = 'Bau\\Halle 2', USERNAME = 'anna' WHERE DOCID = 2"));
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    TuxDBGrid &grid = *window().DokDBGrid();
    window().DocGrid().HeaderGroupByColumn(grid.ColumnByFieldName(QStringLiteral("USERNAME")));
    window().DocGrid().HeaderGroupByColumn(grid.ColumnByFieldName(QStringLiteral("PROJECT")));
    ASSERT_EQ(grid.GetGroupColumnCount(), 2);
    window().ExecuteAction(QStringLiteral("ActViewFullExpand"));
    QApplication::processEvents();

    const QString file = writeDropFile(QStringLiteral("gruppe/Plan.pdf"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const int asked = int(m_dialogs->requests().size());
    ASSERT_EQ(dragDrop(&grid, rowOf(2), data), Qt::CopyAction);
    EXPECT_EQ(docValue(QStringLiteral("PROJECT"), QStringLiteral("FILENAME = :F"), {{QStringLiteral("F"), file}}), QStringLiteral("Bau\\Halle 2"));
    EXPECT_NE(docValue(QStringLiteral("USERNAME"), QStringLiteral("FILENAME = :F"), {{QStringLiteral("F"), file}}), QStringLiteral("anna"));
    QStringList told;
    for (qsizetype i = asked; i < m_dialogs->requests().size(); ++i)
        told << m_dialogs->requests().at(i).text;
    EXPECT_EQ(told, QStringList{QStringLiteral("Drag&&Drop-Operation:\rDem Datenfeld \"Benutzername\" kann kein Wert zugewiesen werden.")});
}

TEST_F(WindowDrops, GroupingByTheKeyOrAMemoIsRefusedWithAStatusText)
{
    start();
    TuxDBGrid &grid = *window().DokDBGrid();
    QList<TuxDBTreeListColumn *> refused{grid.ColumnByFieldName(QStringLiteral("DOCID"))};
    for (int i = 0; i < dm().DokSQL.FieldCount(); ++i)
        if (TField *f = dm().DokSQL.Fields(i); f->IsBlob())
            if (TuxDBTreeListColumn *c = grid.ColumnByFieldName(f->FieldName()); c && refused.size() < 2)
                refused << c;
    ASSERT_EQ(refused.size(), 2) << "a memo column in the grid";
    for (TuxDBTreeListColumn *column : refused) {
        ASSERT_TRUE(column);
        window().SetStatusText(QString());
        window().DocGrid().HeaderGroupByColumn(column);
        EXPECT_EQ(grid.GetGroupColumnCount(), 0) << qPrintable(column->FieldName());
        EXPECT_EQ(window().Status().StatusText(), QStringLiteral("Eine Gruppierung nach \"") + column->Caption() + QStringLiteral("\" ist nicht möglich"));
    }
    window().DocGrid().HeaderGroupByColumn(grid.ColumnByFieldName(QStringLiteral("STATE")));
    EXPECT_EQ(grid.GetGroupColumnCount(), 1);
}

TEST_F(WindowDrops, RowsDraggedOntoANavigatorNodeTakeItsProject)
{
    start();
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    TQvTreeView &nav = *window().ProjectNavigator();
    nav.expandAll();
    QApplication::processEvents();
    QTreeWidgetItem *node = nav.topLevelItemCount() > 1 ? nav.topLevelItem(1) : nullptr;
    ASSERT_TRUE(node);
    const QString project = TreeNodePath(node, QStringLiteral("\\"));
    const QString other = docValue(QStringLiteral("PROJECT"), QStringLiteral("DOCID = 1"));
    selectDocs({2, 3});
    // The focus goes to a row that is not selected, as after a Ctrl+click.
    ASSERT_TRUE(dm().DokSQL.Locate(QStringLiteral("DOCID"), Variant(1)));
    TuxDBGrid &grid = *window().DokDBGrid();
    QApplication::processEvents();

    EXPECT_FALSE(window().DropImport().ProjectNavigatorDragOver(&grid, nav.visualItemRect(nav.topLevelItem(0)).center()))
        << "not onto the first node";
    EXPECT_FALSE(window().DropImport().ProjectNavigatorDragOver(nullptr, nav.visualItemRect(node).center())) << "only rows of the grid";
    ASSERT_TRUE(window().DropImport().ProjectNavigatorDragOver(&grid, nav.visualItemRect(node).center()));
    window().DropImport().ProjectNavigatorDragDrop(&grid, nav.visualItemRect(node).center());
    EXPECT_EQ(docValue(QStringLiteral("PROJECT"), QStringLiteral("DOCID = 2")), project);
    EXPECT_EQ(docValue(QStringLiteral("PROJECT"), QStringLiteral("DOCID = 3")), project);
    EXPECT_EQ(docValue(QStringLiteral("PROJECT"), QStringLiteral("DOCID = 1")), other) << "the focused row was not selected";
    EXPECT_EQ(grid.GetSelectedCount(), 0);

    // One selected row: that row, not the current record.
    selectDocs({1});
    ASSERT_TRUE(dm().DokSQL.Locate(QStringLiteral("DOCID"), Variant(3)));
    window().DropImport().ProjectNavigatorDragDrop(&grid, nav.visualItemRect(node).center());
    EXPECT_EQ(docValue(QStringLiteral("PROJECT"), QStringLiteral("DOCID = 1")), project);
    EXPECT_EQ(m_dialogs->unexpected(), 0) << qPrintable(m_dialogs->texts().join(u'\n'));
}

TEST_F(WindowDrops, RowsDraggedOntoAGroupRowMoveIntoTheGroup)
{
    start();
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET STATE = 'Entwurf' WHERE DOCID = 2"));
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET STATE = 'Fertig' WHERE DOCID <> 2"));
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    TuxDBGrid &grid = *window().DokDBGrid();
    EXPECT_FALSE(window().DropImport().DokDBGridDragOver(&grid, 10, 10)) << "without grouping";
    window().DocGrid().HeaderGroupByColumn(grid.ColumnByFieldName(QStringLiteral("STATE")));
    window().ExecuteAction(QStringLiteral("ActViewFullExpand"));
    QApplication::processEvents();
    QTest::mouseClick(&grid, Qt::LeftButton, {}, rowOf(1));
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::ControlModifier, rowOf(3));
    ASSERT_EQ(grid.GetSelectedCount(), 2);
    const QPoint target = rowOf(2);
    ASSERT_TRUE(window().DropImport().DokDBGridDragOver(&grid, target.x(), target.y()));
    window().DropImport().DokDBGridDragDrop(&grid, target.x(), target.y());
    EXPECT_EQ(docValue(QStringLiteral("COUNT(*)"), QStringLiteral("STATE = 'Entwurf'")), QStringLiteral("3"));
    EXPECT_EQ(grid.GetSelectedCount(), 0);
    EXPECT_EQ(m_dialogs->unexpected(), 0) << qPrintable(m_dialogs->texts().join(u'\n'));
}

TEST_F(WindowDrops, ARowDraggedWithTheMouseOntoANavigatorNode)
{
    start();
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    TQvTreeView &nav = *window().ProjectNavigator();
    nav.expandAll();
    QApplication::processEvents();
    QTreeWidgetItem *node = nav.topLevelItemCount() > 1 ? nav.topLevelItem(1) : nullptr;
    ASSERT_TRUE(node);
    const QString project = TreeNodePath(node, QStringLiteral("\\"));
    TuxDBGrid &grid = *window().DokDBGrid();
    const QPoint from = rowOf(3);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, from);
    QTest::mousePress(&grid, Qt::LeftButton, {}, from, 600);
    for (int dx = 4; dx <= 20; dx += 4)
        QTest::mouseMove(&grid, from + QPoint(dx, 0));
    const QPoint onNode = grid.mapFromGlobal(nav.viewport()->mapToGlobal(nav.visualItemRect(node).center()));
    QTest::mouseMove(&grid, onNode);
    QTest::mouseMove(&grid, onNode + QPoint(1, 0));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, onNode + QPoint(1, 0));
    QApplication::processEvents();
    EXPECT_EQ(docValue(QStringLiteral("PROJECT"), QStringLiteral("DOCID = 3")), project);
}
