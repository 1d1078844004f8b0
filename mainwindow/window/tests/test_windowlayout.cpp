// The main window's parts keep their room: a long table caption leaves the
// navigator its width, a small window leaves the grid rows to show, the best
// width of the columns fits their texts, and the titles are the window's own.
// Pictures of each case are kept in <build>/mainwindow/screenshots.
#include "mainwindowtest.h"
#include "mainwindow/common/appexception.h"
#include "mainwindow/window/searchpart.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialoghook.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QSplitter>
#include <QTest>
#include <functional>

class WindowLayout : public MainWindowTest
{
protected:
    TuxDBGrid &grid() { return *window().DokDBGrid(); }
    QWidget *part(const char *name) { return window().findChild<QWidget *>(QLatin1String(name)); }
    // Whole rows the grid has room for.
    int gridRows() { return grid().GetRowsAreaRect().Height() / qMax(1, grid().DefaultRowHeight()); }
};

// The search panel's choice lists hold the entries of the list files as the
// record editor's do, whatever line ends the files have.
TEST_F(WindowLayout, TheSearchPanelsChoiceListsHoldTheEntriesWithoutLineEnds)
{
    start();
    const int category = dm().FieldItemListNames.IndexOf(QStringLiteral("CATEGORY"));
    ASSERT_GE(category, 0);
    dm().FieldItemLists[size_t(category)] = "Brief\r\nRechnung\r\n";
    window().Search().DestroySearchPanelLayout();
    window().Search().LoadLayoutFile(dm().DocumentLayoutPath(false));
    auto *box = window().Search().PanelSearchFields()->findChild<QComboBox *>(QStringLiteral("QvLayCompo_30_1"));
    ASSERT_TRUE(box);
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("Brief"), QStringLiteral("Rechnung")}));
}

TEST_F(WindowLayout, ALongTableCaptionLeavesTheNavigatorItsWidth)
{
    start();
    QWidget *navigator = part("PanelProjectNav");
    ASSERT_TRUE(navigator);
    const int width = navigator->width();
    ASSERT_GE(width, 120);

    // A saved query from a file deep in the folders: its path is the caption.
    const QString folder = m_dir.filePath(QStringLiteral("Abfragen/Auswertungen der Verwaltung/Jahresabschluss 2024/"
                                                         "Rechnungen und Lieferscheine nach Projekten"));
    QDir().mkpath(folder);
    const QString sqlFile = folder + QStringLiteral("/alle Dokumente des Jahres mit Rechnungsnummer.sql");
    QFile sql(sqlFile);
    ASSERT_TRUE(sql.open(QIODevice::WriteOnly));
    sql.write("SELECT *\nFROM DOCUMENT\n");
    sql.close();
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *dialog = qobject_cast<QFileDialog *>(r.dialog);
        if (!dialog)
            return int(mrCancel);
        dialog->selectFile(sqlFile);
        return int(mrOk);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchSQLExecute")));
    QApplication::processEvents();
    ASSERT_TRUE(window().Status().TableCaption().contains(sqlFile)) << qPrintable(window().Status().TableCaption());
    EXPECT_EQ(navigator->width(), width);
    // Narrowed by the user, the window still gives the navigator its width.
    window().resize(700, window().height());
    QApplication::processEvents();
    EXPECT_EQ(navigator->width(), width);
    saveScreenshot(QStringLiteral("mainwindow_long_table_caption"));
    ASSERT_TRUE(stop());
}

TEST_F(WindowLayout, ASmallWindowLeavesTheGridItsRows)
{
    start();
    ASSERT_GE(gridRows(), 5);
    window().resize(600, 400);
    QApplication::processEvents();
    saveScreenshot(QStringLiteral("mainwindow_600x400"));
    EXPECT_GE(gridRows(), 4) << "search panel " << part("PanelSearchFields")->height() << ", grid " << grid().height();
    EXPECT_LT(part("PanelSearchFields")->height(), part("PanelDBGrid")->height());
    // Large again, the search panel has its room back.
    window().resize(900, 700);
    QApplication::processEvents();
    EXPECT_GE(part("PanelSearchFields")->height(), 150);
    ASSERT_TRUE(stop());
}

TEST_F(WindowLayout, TheBestWidthOfAllColumnsFitsTheirTexts)
{
    start();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActViewGridCtrl")));
    window().DocGrid().ColumnsBestFit();   // "Optimale Breite aller Spalten"
    QApplication::processEvents();
    const QFontMetrics cells(grid().font());
    for (int c = 0; c < grid().GetColumnCount(); ++c) {
        TuxDBTreeListColumn *column = grid().DBColumn(c);
        if (!column->Visible())
            continue;
        int text = QFontMetrics(grid().HeaderFont().toQFont()).horizontalAdvance(column->Caption());
        for (int i = 0; i < grid().GetAbsoluteCount(); ++i)
            text = qMax(text, column->GetBestFitWidth(grid().GetAbsoluteNode(i)));
        text = qMin(text, 400);   // a long file name is cut there
        EXPECT_GE(column->Width(), text) << qPrintable(column->FieldName());
        EXPECT_LE(column->Width(), text + 2 * cells.horizontalAdvance(QLatin1Char('0')) + 24)
            << qPrintable(column->FieldName()) << " is far wider than its texts";
    }
    saveScreenshot(QStringLiteral("mainwindow_best_fit"));
    ASSERT_TRUE(stop());
}

// "Optimale Breite aller Spalten" on what users have: a long text in a row
// out of view, a note of several lines, rows grouped (open and closed), a
// bold header. Each shown column ends up as wide as its widest document text
// or its caption, give or take the cell's margins, never as wide as a group
// row's text.
TEST_F(WindowLayout, TheBestWidthOfAllColumnsFitsTheDocumentsTexts)
{
    start();
    TQuery &docs = dm().DokSQL;
    // The widest display text of a column over every document and its caption.
    auto widest = [&](TuxDBTreeListColumn *column) {
        int text = QFontMetrics(grid().HeaderFont().toQFont()).horizontalAdvance(column->Caption());
        const QFontMetrics cells(column->Font());
        for (docs.First(); !docs.Eof(); docs.Next())
            text = qMax(text, cells.horizontalAdvance(docs.FieldByName(column->FieldName())->DisplayText()));
        docs.First();
        return qMin(text, 400);
    };
    auto editDoc = [&](int row, const char *field, const QString &value) {
        docs.First();
        docs.MoveBy(row);
        docs.Edit();
        docs.FieldByName(QLatin1String(field))->setAsString(value);
        docs.Post();
    };
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"sample documents", [] {}},
        {"a long name in the last row", [&] {
             editDoc(4, "NAME", QStringLiteral("Ein recht langer Name eines Dokumentes"));
             window().resize(window().width(), 420);
         }},
        {"a note of three lines", [&] {
             editDoc(0, "NOTE", QStringLiteral("Erste Zeile\nzweite Zeile der Notiz\ndritte Zeile"));
             window().DocGrid().SetGridColumnVisible(QStringLiteral("NOTE"), true);
         }},
        {"grouped by project, open", [&] {
             window().DocGrid().HeaderGroupByColumn(grid().ColumnByFieldName(QStringLiteral("PROJECT")));
             window().ExecuteAction(QStringLiteral("ActViewFullExpand"));
         }},
        {"grouped by project, closed", [&] { window().ExecuteAction(QStringLiteral("ActViewFullCollapse")); }},
        {"bold header", [&] {
             TFont bold = grid().HeaderFont();
             bold.SetStyle(bold.Style() | fsBold);
             grid().SetHeaderFont(bold);
         }},
    };
    const int margin = 2 * QFontMetrics(grid().font()).horizontalAdvance(QLatin1Char('0')) + 24;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        QApplication::processEvents();
        window().DocGrid().ColumnsBestFit();   // "Optimale Breite aller Spalten"
        QApplication::processEvents();
        for (int i = 0; i < grid().GetColumnCount(); ++i) {
            TuxDBTreeListColumn *column = grid().DBColumn(i);
            if (!column->Visible())
                continue;
            const int text = widest(column);
            EXPECT_GE(column->Width(), text) << qPrintable(column->FieldName());
            EXPECT_LE(column->Width(), text + margin) << qPrintable(column->FieldName()) << " is far wider than its texts";
        }
        if (QLatin1String(c.name) == QLatin1String("grouped by project, open"))
            saveScreenshot(QStringLiteral("mainwindow_best_fit_grouped"));
    }
    ASSERT_TRUE(stop());
}

// The platform adds the application's display name to each window title that
// does not end with it: with the program's names nothing is added.
TEST_F(WindowLayout, TheTitlesAreTheWindowsOwn)
{
    SetApplicationNames();
    start();
    const QString display = QGuiApplication::applicationDisplayName();
    EXPECT_TRUE(window().windowTitle().endsWith(display)) << qPrintable(window().windowTitle()) << " + " << qPrintable(display);
    EXPECT_TRUE(window().windowTitle().startsWith(ProductTitle + QStringLiteral(" - ")));
    EXPECT_TRUE(QStringLiteral("Drucken").endsWith(display)) << qPrintable(display);
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Quarvo")) << "message boxes keep the program's name";
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Quarvo"));
    ASSERT_TRUE(stop());
}

// A window maximised when it closed comes back maximised; one restored
// before it closed comes back as it was.
TEST_F(WindowLayout, AMaximisedWindowComesBackMaximised)
{
    start();
    window().setWindowState(Qt::WindowNoState);
    window().move(40, 30);
    window().resize(900, 640);
    window().setWindowState(Qt::WindowMaximized);
    QApplication::processEvents();
    ASSERT_TRUE(stop());

    start();
    EXPECT_TRUE(window().windowState() & Qt::WindowMaximized);
    window().setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
    ASSERT_TRUE(stop());

    start();
    EXPECT_FALSE(window().windowState() & Qt::WindowMaximized) << "restored before closing: normal again";
}
