// The main window as a user meets it: the first start on the embedded default
// databases, searching by name, date, full-text word and project, opening and
// printing documents through the recording opener, the grid's columns, the
// command table, and closing and starting again.
#include "mainwindowtest.h"
#include "answeredprompts.h"
#include "documents/dialogs/views/preview.h"
#include "mainwindow/window/commandtable.h"
#include "mainwindow/common/layoutfile.h"
#include "mainwindow/common/treecomb.h"
#include "mainwindow/common/warten.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "lookupedit/lookupedit.h"
#include "platform/db/dberrors.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/inifile.h"
#include "platform/widgets/action.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

namespace {

QLineEdit *searchEdit(TFormMain &w, const char *field)
{
    return qobject_cast<QLineEdit *>(w.Search().SearchControl(QLatin1String(field)));
}

} // namespace

class MainWindow : public MainWindowTest
{
};

TEST_F(MainWindow, FirstStartShowsTheSampleDocumentsAndTheSecondStartRestoresPlaceAndGrid)
{
    start();
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(docIds(), (QList<int>{1, 2, 3, 4, 5}));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window().pos(), available.topLeft() + QPoint(10, 10));
    EXPECT_EQ(window().height(), qMin(700, available.height() - 20));
    EXPECT_LE(window().width(), available.width());
    EXPECT_EQ(window().windowTitle(), ProductTitle + QStringLiteral(" - ") + CurrentUserName + QStringLiteral(" an ") + CurrCfg.Caption);
    ASSERT_TRUE(window().Search().SearchControl(QStringLiteral("NAME"))) << "the search panel comes from the shipped layout";
    ASSERT_TRUE(WartenForm);
    EXPECT_FALSE(WartenForm->isVisible()) << "the progress of creating the databases is closed";
    saveScreenshot(QStringLiteral("mainwindow_first_start"));

    // The user moves and sizes the window and the grid's columns.
    window().move(available.topLeft() + QPoint(40, 30));
    window().resize(760, 560);
    TuxDBGrid &grid = *window().DokDBGrid();
    TuxDBTreeListColumn *name = grid.ColumnByFieldName(QStringLiteral("NAME"));
    ASSERT_TRUE(name);
    name->SetWidth(321);
    name->SetIndex(0);
    ASSERT_TRUE(stop());

    start();
    EXPECT_EQ(window().pos(), available.topLeft() + QPoint(40, 30));
    EXPECT_EQ(window().size(), QSize(760, 560));
    TuxDBGrid &again = *window().DokDBGrid();
    name = again.ColumnByFieldName(QStringLiteral("NAME"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->Width(), 321);
    EXPECT_EQ(again.DBColumn(0), name);
    saveScreenshot(QStringLiteral("mainwindow_second_start"));
}

TEST_F(MainWindow, ADocumentTypeFieldOnTheSearchPanelOffersTheTypesAndSearchesByWhatWasTyped)
{
    start();
    // The administrator puts the document type on the search panel, as the
    // layout writer does for APPLNAME.
    const QString layout = dm().DocumentLayoutPath(false);
    {
        TMemIniFile ini(layout);
        const QString section = QStringLiteral("FormMain.PanelSearchFields");
        ini.WriteString(section, QStringLiteral("QvLayCompo_1_7"), QStringLiteral("TLabel,1,420,127,65,17,Dokumenttyp,Doc,APPLNAME"));
        ini.WriteString(section, QStringLiteral("QvLayCompo_40_1"),
                        QStringLiteral("TLookUpComboBox,40,490,124,150,22,Dokumenttyp,Doc,APPLNAME,APPL,APPLNAME,0"));
        ini.UpdateFile();
    }
    ASSERT_TRUE(stop());
    start();
    auto *lookup = dynamic_cast<TCeLookupEdit *>(window().Search().SearchControl(QStringLiteral("APPLNAME")));
    ASSERT_TRUE(lookup) << "a lookup edit, not a plain edit";
    EXPECT_TRUE(lookup->DirectInput());
    EXPECT_EQ(lookup->Text(), QString());
    ASSERT_TRUE(lookup->LookupSource());
    TDataSet &types = *lookup->LookupSource()->DataSet();
    ASSERT_TRUE(types.Active());
    // A document type that sample documents have, and its first letters typed.
    dm().DokSQL.First();
    const QString type = dm().DokSQL.FieldByName(QStringLiteral("APPLNAME"))->AsString();
    ASSERT_GE(type.size(), 3);
    int expected = 0;
    for (dm().DokSQL.First(); !dm().DokSQL.Eof(); dm().DokSQL.Next())
        expected += dm().DokSQL.FieldByName(QStringLiteral("APPLNAME"))->AsString() == type;
    QWidget *text = lookup->TextWindow()->Widget();
    const auto typeText = [text](const QString &typed) {
        for (QChar c : typed) {
            QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(text, &press);
            QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(text, &release);
        }
    };
    // Typing into the closed edit starts the live search like any search field.
    window().Search().SuchTimer()->stop();
    typeText(QStringLiteral("x"));
    EXPECT_EQ(lookup->Text(), QStringLiteral("x"));
    EXPECT_TRUE(window().Search().SuchTimer()->isActive()) << "typing starts the live search";
    lookup->SetText(QString());
    // In the open list the first letters complete to a type; Enter takes it.
    window().Search().SuchTimer()->stop();
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
    QCoreApplication::sendEvent(text, &altDown);
    ASSERT_TRUE(lookup->PopupVisible()) << "Alt+Down opens the list of types";
    typeText(type.left(3).toLower());
    EXPECT_TRUE(lookup->Text().startsWith(type.left(3), Qt::CaseInsensitive)) << qPrintable(lookup->Text());
    EXPECT_GT(lookup->Text().size(), 3) << "completed to a whole type name";
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(text, &enter);
    EXPECT_FALSE(lookup->PopupVisible());
    EXPECT_TRUE(window().Search().SuchTimer()->isActive()) << "the chosen type starts the live search";
    lookup->SetText(type);
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchExecute")));
    EXPECT_TRUE(dm().DokSQL.SQL.join(u' ').contains(QStringLiteral("APPLNAME"))) << qPrintable(dm().DokSQL.SQL.join(u' '));
    EXPECT_EQ(docIds().size(), expected);
    saveScreenshot(QStringLiteral("mainwindow_search_by_type"));
    // Quotes and wildcards in it are searched for as typed.
    {
        DialogAnswerer dialogs;
        lookup->SetText(QStringLiteral("O'Brien%"));
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchExecute")));
        EXPECT_EQ(docIds(), QList<int>{});
        EXPECT_TRUE(dialogs.requests().isEmpty()) << qPrintable(dialogs.texts().join(u'\n'));
    }
    lookup->SetText(type);
    ASSERT_TRUE(stop());
    // The typed value comes back with the next start.
    start();
    lookup = dynamic_cast<TCeLookupEdit *>(window().Search().SearchControl(QStringLiteral("APPLNAME")));
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->Text(), type);
}

TEST_F(MainWindow, AFieldDescriptionWithAnUnknownEditStyleIsReportedAndTheWindowWorksOn)
{
    start();
    const QString fields = dm().FieldDescriptionFilePath();
    {
        TMemIniFile ini(fields);
        ini.WriteString(QStringLiteral("STATE"), QStringLiteral("EditStyle"), QStringLiteral("77"));
        ini.UpdateFile();
    }
    ASSERT_TRUE(stop());
    start();
    const QString message = QStringLiteral("Unbekannter EditStyle, Datei: \"") + fields + QLatin1Char('"');
    EXPECT_EQ(m_dialogs->texts().filter(message).size(), 1) << qPrintable(m_dialogs->texts().join(u'|'));
    EXPECT_EQ(docIds().size(), 5);
    EXPECT_TRUE(window().DokDBGrid()->ColumnByFieldName(QStringLiteral("NAME")));
    EXPECT_FALSE(window().DokDBGrid()->ColumnByFieldName(QStringLiteral("STATE"))) << "no column of an unknown kind";
    QWidget *nameControl = window().Search().SearchControl(QStringLiteral("NAME"));
    ASSERT_TRUE(nameControl);
    QLineEdit *name = qobject_cast<QLineEdit *>(nameControl);
    ASSERT_TRUE(name) << nameControl->metaObject()->className();
    name->setText(QStringLiteral("kurz"));
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchExecute")));
    EXPECT_EQ(docIds(), QList<int>{3});
}

TEST_F(MainWindow, ColumnsSizedAndMovedWithTheMouseComeBackAfterARestart)
{
    start();
    TuxDBGrid &grid = *window().DokDBGrid();
    TuxDBTreeListColumn *name = grid.ColumnByFieldName(QStringLiteral("NAME"));
    ASSERT_TRUE(name);
    // The right edge of the header: the last point that still belongs to the column.
    QPoint at = gridHeaderPoint(name);
    while (grid.GetColumnAtPoint(at.x() + 1, at.y()) == name)
        at.rx() += 1;
    const int before = name->Width();
    QTest::mouseMove(&grid, at);
    QTest::mousePress(&grid, Qt::LeftButton, {}, at);
    QTest::mouseMove(&grid, at + QPoint(30, 0));
    QTest::mouseMove(&grid, at + QPoint(60, 0));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, at + QPoint(60, 0));
    const int widened = name->Width();
    EXPECT_NEAR(widened, before + 60, 3);

    // Dragged onto the first column's header it becomes the first column.
    const QPoint from = gridHeaderPoint(name);
    const QPoint to = gridHeaderPoint(grid.DBColumn(grid.GetVisibleColumn(0))) - QPoint(2, 0);
    QTest::mousePress(&grid, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(&grid, from + (to - from) * step / 10);
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, to);
    QApplication::processEvents();
    ASSERT_EQ(grid.GetVisibleColumn(0), name->GetIndex());
    ASSERT_TRUE(stop());

    start();
    TuxDBGrid &again = *window().DokDBGrid();
    name = again.ColumnByFieldName(QStringLiteral("NAME"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->Width(), widened);
    EXPECT_EQ(again.GetVisibleColumn(0), name->GetIndex());
}

TEST_F(MainWindow, FirstStartShowsGermanCaptionsAndTheSampleProjects)
{
    start();
    TuxDBGrid &grid = *window().DokDBGrid();
    const struct { const char *field, *caption; } captions[] = {
        {"NUMBER", "Nummer"}, {"PROJECT", "Projekt"},     {"CATEGORY", "Gruppe"},   {"NAME", "Name"},
        {"STATE", "Status"},  {"USERNAME", "Besitzer"},   {"CREATEDATE", "Erstellt"}, {"EDITDATE", "Bearbeitet"},
        {"FILENAME", "Datei"}, {"APPLNAME", "Dok.-Typ"}};
    for (const auto &c : captions) {
        TuxDBTreeListColumn *column = grid.ColumnByFieldName(QLatin1String(c.field));
        ASSERT_TRUE(column) << c.field;
        EXPECT_EQ(column->Caption(), QString::fromUtf8(c.caption)) << c.field;
    }
    for (const char *hidden : {"DOCTYPE", "FTIUPDATE", "RTFTEXT"})
        EXPECT_FALSE(grid.ColumnByFieldName(QLatin1String(hidden))) << hidden;
    auto *label = window().findChild<QLabel *>(QStringLiteral("LabelProjectNav"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("  Projekt-Navigator"));
    // The caption stands on the panel's face, not on an unpainted (black) band.
    {
        const QImage shot = window().grab().toImage();
        const QColor face = shot.pixelColor(label->mapTo(&window(), QPoint(1, 1)));
        EXPECT_NE(face.rgb(), label->palette().color(label->foregroundRole()).rgb()) << qPrintable(face.name());
        EXPECT_EQ(face.rgb(), window().palette().color(QPalette::Button).rgb()) << qPrintable(face.name());
    }

    // The navigator lists the samples' projects below its first node.
    TQvTreeView &nav = *window().ProjectNavigator();
    nav.expandAll();
    QStringList nodes;
    for (int i = 0; TreeNodeAt(nav, i); ++i)
        nodes << TreeNodeAt(nav, i)->text(0);
    EXPECT_EQ(nodes, (QStringList{"[alle Projekte]", "Beispiele", "Im Internet", "Quarvo", "Handbuch", "Information"}));
    // A click on a node picks its project (with its sub-projects).
    QTreeWidgetItem *quarvo = TreeNodeAt(nav, 3);
    QTest::mouseClick(nav.viewport(), Qt::LeftButton, {}, nav.visualItemRect(quarvo).center());
    EXPECT_EQ(nav.currentItem(), quarvo);
    EXPECT_EQ(window().Search().GetSelectedProject(), QStringLiteral("Quarvo"));
    window().ExecuteAction(QStringLiteral("ActSearchExecute"));
    EXPECT_EQ(docIds(), (QList<int>{1, 2, 3}));
    saveScreenshot(QStringLiteral("mainwindow_sample_projects"));
    ASSERT_TRUE(stop());
}

TEST_F(MainWindow, SearchingOpeningAndPrintingAsAUser)
{
    start();
    // By name: the beginning of the name in any case.
    QLineEdit *name = searchEdit(window(), "NAME");
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("kurz"));
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchExecute")));
    EXPECT_EQ(docIds(), QList<int>{3});
    EXPECT_EQ(window().Status().TableCaption(), QStringLiteral("Tabelle: Suchergebnis: 1 Dokument, 1 markiert"));
    saveScreenshot(QStringLiteral("mainwindow_search_by_name"));

    // Texts with quotes, wildcards and placeholders are searched for as typed.
    for (const QString &text : {QStringLiteral("O'Brien"), QStringLiteral("{Doc:Name}"), QStringLiteral("100%'; DROP TABLE DOCUMENT"),
                                QString(10000, QLatin1Char('\''))}) {
        DialogAnswerer dialogs;
        name->setText(text);
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchExecute")));
        EXPECT_TRUE(dm().DokSQL.Active()) << text.left(30).toStdString();
        EXPECT_EQ(docIds(), QList<int>{}) << text.left(30).toStdString();
        EXPECT_TRUE(dialogs.requests().isEmpty()) << qPrintable(dialogs.texts().join(u'\n'));
    }
    name->setText(QStringLiteral("{Doc:Name}"));
    window().ExecuteAction(QStringLiteral("ActSearchExecute"));
    EXPECT_TRUE(dm().DokSQL.SQL.join(u' ').contains(QStringLiteral("UPPER(NAME) LIKE '{DOC:NAME}%'")))
        << qPrintable(dm().DokSQL.SQL.join(u' '));
    name->clear();

    // Two hits: the count and the selection in the caption.
    searchEdit(window(), "NUMBER")->setText(QStringLiteral("qv"));
    window().ExecuteAction(QStringLiteral("ActSearchExecute"));
    EXPECT_EQ(docIds(), (QList<int>{2, 3}));
    window().DokDBGrid()->ClearSelection();
    window().Documents().DokDBGridSelectedCountChange();   // the grid's selection event
    EXPECT_EQ(window().Status().TableCaption(), QStringLiteral("Tabelle: Suchergebnis: 2 Dokumente, 0 markiert"));
    searchEdit(window(), "NUMBER")->clear();

    // A date range: created on or after a day.
    QWidget *created = window().Search().SearchControl(QStringLiteral("CREATEDATE"));
    ASSERT_TRUE(created);
    created->findChild<QCheckBox *>(QStringLiteral("Checked"))->setChecked(true);
    auto *picker = created->findChild<QDateTimeEdit *>(QStringLiteral("Picker"));
    picker->setDate(QDate::currentDate().addDays(1));
    window().ExecuteAction(QStringLiteral("ActSearchExecute"));
    EXPECT_EQ(docIds(), QList<int>{});
    picker->setDate(QDate::currentDate().addDays(-1));
    window().ExecuteAction(QStringLiteral("ActSearchExecute"));
    EXPECT_EQ(docIds().size(), 5);
    created->findChild<QCheckBox *>(QStringLiteral("Checked"))->setChecked(false);

    // A full-text word (once the index of the sample documents is written).
    waitForIndex();
    ASSERT_FALSE(window().Search().EditFTI()->isHidden());
    window().Search().EditFTI()->setText(QStringLiteral("Testlogin"));
    window().ExecuteAction(QStringLiteral("ActSearchExecute"));
    EXPECT_EQ(docIds(), QList<int>{4});
    window().Search().EditFTI()->clear();

    // Ctrl + A on the grid shows all documents through the search command
    // (in a search field it selects the field's text).
    name->setText(QStringLiteral("kurz"));
    window().ExecuteAction(QStringLiteral("ActSearchExecute"));
    ASSERT_EQ(docIds().size(), 1);
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    window().DokDBGrid()->setFocus();
    QTest::keyClick(window().DokDBGrid(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(docIds().size(), 5);
    EXPECT_EQ(window().Status().TableCaption().section(u':', 0, 0), QStringLiteral("Tabelle"));
    EXPECT_TRUE(window().Action(QStringLiteral("ActSearchAll"))->Checked());
    name->clear();

    // Open one document, then two at once: the opener gets their addresses.
    TuxDBGrid &grid = *window().DokDBGrid();
    dm().DokSQL.First();
    dm().DokSQL.MoveBy(3);
    grid.ClearSelection();
    grid.FocusedNode()->SetSelected(true);
    ASSERT_EQ(grid.GetSelectedCount(), 1);
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocOpen")));
    ASSERT_EQ(openedAfter(1).size(), 1);
    EXPECT_TRUE(opened().at(0).startsWith(QStringLiteral("http"))) << qPrintable(opened().at(0));
    dm().DokSQL.First();   // a Ctrl+click on the first row
    grid.SetNodeSelected(grid.FocusedNode(), true);
    QTest::mouseRelease(&grid, Qt::LeftButton, Qt::ControlModifier, QPoint(grid.width() - 5, grid.height() - 5));
    QApplication::processEvents();
    ASSERT_EQ(grid.GetSelectedCount(), 2);
    EXPECT_TRUE(window().Status().TableCaption().endsWith(QStringLiteral("2 markiert")));
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocOpen")));
    EXPECT_EQ(openedAfter(3).size(), 3);

    // Printing asks for the printer; cancelled, nothing is printed.
    AnsweredPrompts answers;
    answers.choosePrinter = [](QString &) { return false; };
    window().ExecuteAction(QStringLiteral("ActDocPrint"));
    EXPECT_EQ(opened().size(), 3);

    // The preview shows the document inside the program: no program is
    // started, no message comes.
    {
        DialogAnswerer dialogs;
        dm().DokSQL.First();
        grid.ClearSelection();
        grid.SetNodeSelected(grid.FocusedNode(), true);
        ASSERT_EQ(grid.GetSelectedCount(), 1);
        window().Documents().ActDocPreviewExecute();
        EXPECT_EQ(opened().size(), 3);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        ASSERT_NE(window().PreviewWindow(), nullptr);
        EXPECT_TRUE(window().PreviewWindow()->isVisible());
    }
    ASSERT_TRUE(stop());
}

TEST_F(MainWindow, ProjectNavigatorNarrowsTheSearch)
{
    start();
    ASSERT_TRUE(stop());
    // The project field gets a tree choice list.
    const QString folder = dataFolder() + QStringLiteral("Dokumente/");
    {
        QFile fld(folder + QStringLiteral("document.fld"));
        ASSERT_TRUE(fld.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(fld.readAll());
        fld.close();
        const int at = text.indexOf(QStringLiteral("[PROJECT]"));
        ASSERT_GE(at, 0);
        // Only within the project's own section (the shipped descriptions may already give it).
        const int next = text.indexOf(u'[', at + 1);
        const int style = text.indexOf(QStringLiteral("EditStyle=0"), at);
        if (style >= 0 && (next < 0 || style < next))
            text.replace(style, 11, QStringLiteral("EditStyle=3"));
        ASSERT_TRUE(fld.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fld.write(text.toUtf8());
    }
    QFile itm(folder + QStringLiteral("PROJECT.itm"));
    ASSERT_TRUE(itm.open(QIODevice::WriteOnly));
    itm.write("Beispiele\nBeispiele\\Im Internet\nQuarvo\nQuarvo\\Handbuch\nQuarvo\\Information\n");
    itm.close();

    start();
    TQvTreeView &nav = *window().ProjectNavigator();
    EXPECT_EQ(nav.topLevelItem(0)->text(0), QStringLiteral("[alle Projekte]"));
    nav.expandAll();
    nav.setCurrentItem(TreeNodeAt(nav, 2));   // Beispiele\Im Internet
    EXPECT_EQ(window().Search().GetSelectedProject(), QStringLiteral("Beispiele\\Im Internet"));
    window().ExecuteAction(QStringLiteral("ActSearchExecute"));
    EXPECT_EQ(docIds(), (QList<int>{4, 5}));
    nav.setCurrentItem(TreeNodeAt(nav, 3));   // Quarvo and its sub-projects
    window().ExecuteAction(QStringLiteral("ActSearchExecute"));
    EXPECT_EQ(docIds(), (QList<int>{1, 2, 3}));
    saveScreenshot(QStringLiteral("mainwindow_project_navigator"));
    ASSERT_TRUE(stop());

    // The selection survives a restart.
    start();
    QString line;
    EXPECT_TRUE(window().ProjectNavigator()->GetSelectedOriItem(line));
    EXPECT_EQ(line, QStringLiteral("Quarvo"));
}

TEST_F(MainWindow, HeaderMenuSortsAndAscendingTwiceUnsorts)
{
    start();
    TuxDBGrid &grid = *window().DokDBGrid();
    TuxDBTreeListColumn *name = grid.ColumnByFieldName(QStringLiteral("NAME"));
    ASSERT_TRUE(name);
    window().DocGrid().HeaderSortAscending(name);
    EXPECT_EQ(name->Sorted(), csUp);
    window().DocGrid().HeaderSortAscending(name);
    EXPECT_EQ(name->Sorted(), csNone);
    window().DocGrid().HeaderSortDescending(name);
    EXPECT_EQ(name->Sorted(), csDown);
    window().DocGrid().HeaderResetSorting();
    EXPECT_EQ(name->Sorted(), csNone);
    window().DocGrid().HeaderRemoveColumn(name);
    EXPECT_FALSE(name->Visible());
}

TEST_F(MainWindow, EveryCommandIsThereAndTheMissingOnesSaySo)
{
    start();
    int missing = 0;
    for (const TCommandDef &def : MainCommandTable()) {
        TAction *a = window().Action(QLatin1String(def.Name));
        ASSERT_TRUE(a) << def.Name;
        if (a->Hint().endsWith(QStringLiteral("(noch nicht verfügbar)"))) {
            ++missing;
            EXPECT_FALSE(a->Enabled()) << def.Name;
            EXPECT_FALSE(window().ExecuteAction(QLatin1String(def.Name))) << def.Name;
        }
    }
    EXPECT_EQ(window().ActionNames().size(), int(MainCommandTable().size()));
    EXPECT_GT(missing, 0);
    for (const char *built : {"ActDocOpen", "ActDocPrint", "ActDocPreview", "ActSearchExecute", "ActSearchAll",
                              "ActSearchReset", "ActFileExit"})
        EXPECT_FALSE(window().Action(QLatin1String(built))->Hint().contains(QStringLiteral("nicht verfügbar"))) << built;
    EXPECT_EQ(window().Action(QStringLiteral("ActSearchAll"))->Caption(), QStringLiteral("&Alle suchen"));
}

TEST_F(MainWindow, ClosingWhileAPostFailsKeepsTheWindowAndTheEdit)
{
    start();
    waitForIndex();
    TQuery &doc = dm().DokSQL;
    doc.First();
    doc.Edit();
    doc.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Geändert"));
    const auto beforePost = doc.BeforePost;
    doc.BeforePost = [](TDataSet &) { throw EDatabaseError(QStringLiteral("Die Datenbank ist gesperrt.")); };
    {
        DialogAnswerer dialogs;
        EXPECT_FALSE(window().close());
        EXPECT_TRUE(window().isVisible());
        EXPECT_TRUE(dialogs.texts().join(u'\n').contains(QStringLiteral("Die Datenbank ist gesperrt."))) << qPrintable(dialogs.texts().join(u'\n'));
    }
    EXPECT_EQ(doc.State(), dsEdit);
    EXPECT_EQ(doc.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Geändert"));
    // Once the database can be written again the edit is stored.
    doc.BeforePost = beforePost;
    doc.Post();
    EXPECT_EQ(doc.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Geändert"));
    EXPECT_TRUE(stop()) << qPrintable(m_dialogs->texts().join(u'\n'));
}

TEST_F(MainWindow, PreselectedProjectsWithoutAllProjectsFindDocumentsWithoutProject)
{
    restartWithAdminSettings("[Optimize]\nPrjPreselect=1\nAllowAllProjects=0\n");
    TQvTreeView &nav = *window().ProjectNavigator();
    EXPECT_EQ(nav.topLevelItem(0)->text(0), QStringLiteral("[ohne Projekt]"));
    nav.setCurrentItem(nav.topLevelItem(0));
    EXPECT_EQ(window().Search().ProjectFilter(), QStringLiteral("Project = ''"));
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    EXPECT_EQ(docIds(), QList<int>{});
    EXPECT_TRUE(window().Status().TableCaption().startsWith(QStringLiteral("Tabelle: Alle Dokumente des Projektes: 0 Dokumente, ")));
}

TEST_F(MainWindow, FullTextProgressInTheStatusBar)
{
    start();
    QProgressBar &bar = *window().Status().StatusProgressBar();
    window().Status().ShowFtiProgress(100, 40);
    EXPECT_FALSE(bar.isHidden());
    EXPECT_EQ(bar.value(), 40);
    EXPECT_EQ(bar.statusTip(), QStringLiteral("aktualisiere Gesamtindex: noch 60 Wörter"));
    window().Status().ShowFtiProgress(0, 0);
    EXPECT_TRUE(bar.isHidden());
}

TEST_F(MainWindow, LiveSearchWaitsForThePauseAfterTyping)
{
    start();
    ASSERT_TRUE(window().Action(QStringLiteral("ActSearchLock"))->Checked()) << "a new user searches while typing";
    QLineEdit *name = searchEdit(window(), "NAME");
    ASSERT_TRUE(name);
    window().Search().SuchTimer()->stop();
    name->setText(QStringLiteral("kurz"));
    EXPECT_TRUE(window().Search().SuchTimer()->isActive());
    EXPECT_EQ(window().Search().SuchTimer()->interval(), 700);
    window().Search().SuchTimerOnTimer();
    EXPECT_EQ(docIds(), QList<int>{3});
    EXPECT_FALSE(window().Search().SuchTimer()->isActive());
    // Full-text words shorter than the index keeps start nothing.
    window().Search().EditFTI()->setText(QStringLiteral("ab"));
    EXPECT_FALSE(window().Search().SuchTimer()->isActive());
    window().Search().EditFTI()->setText(QStringLiteral("testlogin"));
    EXPECT_TRUE(window().Search().SuchTimer()->isActive());
    // Without the lock, typing waits for a search command.
    window().ExecuteAction(QStringLiteral("ActSearchLock"));
    window().Search().SuchTimer()->stop();
    name->setText(QStringLiteral("home"));
    EXPECT_FALSE(window().Search().SuchTimer()->isActive());
}

// A search in a grid that does not read every record runs its statement on
// the open document query: the fields and the grid's columns stay, the marked
// rows of the last result go (the first row of the new one is marked), and
// the scroll bar's count waits for the new result's count.
TEST_F(MainWindow, WithoutLoadingAllRecordsASearchKeepsTheFieldsAndColumns)
{
    restartWithAdminSettings("[DataBase]\nLoadAllRecords=0\n");
    TuxDBGrid *grid = window().DokDBGrid();
    ASSERT_TRUE(grid->IsBufferMode());
    QApplication::processEvents();
    selectDocs({2, 3});
    ASSERT_EQ(grid->GetSelectedCount(), 2);
    ASSERT_TRUE(grid->IsScrollCountExact());
    TField *field = dm().DokSQL.FieldByName(QStringLiteral("NAME"));
    TuxDBTreeListColumn *column = grid->ColumnByFieldName(QStringLiteral("NAME"));
    QLineEdit *name = searchEdit(window(), "NAME");
    ASSERT_TRUE(name && column);
    window().Search().SuchTimer()->stop();
    name->setText(QStringLiteral("kurz"));
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchExecute")));
    window().Search().SuchTimer()->stop();
    EXPECT_EQ(dm().DokSQL.FieldByName(QStringLiteral("NAME")), field);
    EXPECT_EQ(grid->ColumnByFieldName(QStringLiteral("NAME")), column);
    EXPECT_EQ(docIds().size(), 1);
    EXPECT_EQ(grid->GetSelectedCount(), 1);
    EXPECT_FALSE(grid->IsScrollCountExact()) << "the count of the last result is not this one's";
    QApplication::processEvents();
    EXPECT_TRUE(grid->IsScrollCountExact());
    EXPECT_EQ(window().Status().DocumentCount, 1);
    name->clear();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchAll")));
    EXPECT_EQ(docIds().size(), 5);
    EXPECT_EQ(dm().DokSQL.FieldByName(QStringLiteral("NAME")), field);
    ASSERT_TRUE(stop());
}

// A grid that does not read every record shows a result before it is counted:
// the count follows when the application is idle, and it is the count of the
// result shown then, also after searches in quick succession.
TEST_F(MainWindow, WithoutLoadingAllRecordsTheCountFollowsWhenIdle)
{
    restartWithAdminSettings("[DataBase]\nLoadAllRecords=0\n");
    ASSERT_TRUE(window().DokDBGrid()->IsBufferMode());
    EXPECT_FALSE(window().Status().DocumentCountPending()) << "the start's count is in once the window is idle";
    EXPECT_EQ(window().Status().DocumentCount, 5);
    EXPECT_TRUE(window().Status().TableCaption().startsWith(QStringLiteral("Tabelle: Suchergebnis: 5 Dokumente, ")))
        << qPrintable(window().Status().TableCaption());

    QLineEdit *name = searchEdit(window(), "NAME");
    QLineEdit *number = searchEdit(window(), "NUMBER");
    ASSERT_TRUE(name && number);
    struct Step
    {
        const char *what;
        QList<std::pair<QLineEdit *, QString>> searches;   // run one after the other without a pause
        int count;
        QString caption;
    };
    const Step steps[] = {
        {"one hit", {{name, QStringLiteral("kurz")}}, 1, QStringLiteral("Tabelle: Suchergebnis: 1 Dokument, ")},
        {"two hits", {{number, QStringLiteral("qv")}}, 2, QStringLiteral("Tabelle: Suchergebnis: 2 Dokumente, ")},
        {"no hit", {{name, QStringLiteral("gibt es nicht")}}, 0, QStringLiteral("Tabelle: Suchergebnis: 0 Dokumente, ")},
        {"the last of two quick searches", {{name, QStringLiteral("kurz")}, {number, QStringLiteral("qv")}}, 2,
         QStringLiteral("Tabelle: Suchergebnis: 2 Dokumente, ")},
    };
    for (const Step &step : steps) {
        for (const auto &[edit, text] : step.searches) {
            name->clear();
            number->clear();
            window().Search().SuchTimer()->stop();
            edit->setText(text);
            ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchExecute")));
            window().Search().SuchTimer()->stop();
        }
        EXPECT_EQ(docIds().size(), step.count) << step.what;
        EXPECT_TRUE(window().Status().DocumentCountPending()) << step.what;
        EXPECT_FALSE(window().Status().TableCaption().contains(QStringLiteral("Dokument"))) << step.what << ": "
                                                                                 << qPrintable(window().Status().TableCaption());
        QApplication::processEvents();
        EXPECT_FALSE(window().Status().DocumentCountPending()) << step.what;
        EXPECT_EQ(window().Status().DocumentCount, step.count) << step.what;
        EXPECT_TRUE(window().Status().TableCaption().startsWith(step.caption)) << step.what << ": " << qPrintable(window().Status().TableCaption());
        EXPECT_EQ(window().Status().StatusText(), QString()) << step.what;
    }
    name->clear();
    number->clear();
    ASSERT_TRUE(stop());
}

// A grid that reads every record has the count of a result it read at once:
// the count is in with the result, without a status text painted for it
// while the user waits for the result.
TEST_F(MainWindow, LoadingAllRecordsACompleteResultIsCountedWithoutAStatusPainted)
{
    start();
    ASSERT_TRUE(window().DokDBGrid()->IsLoadAllMode());
    auto *statusBar = window().findChild<QStatusBar *>();
    ASSERT_TRUE(statusBar && statusBar->isVisible());
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    QApplication::processEvents();
    statusBar->installEventFilter(&counter);
    QLineEdit *name = searchEdit(window(), "NAME");
    ASSERT_TRUE(name);
    window().Search().SuchTimer()->stop();
    name->setText(QStringLiteral("kurz"));
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchExecute")));
    window().Search().SuchTimer()->stop();
    statusBar->removeEventFilter(&counter);
    EXPECT_EQ(docIds().size(), 1);
    EXPECT_FALSE(window().Status().DocumentCountPending());
    EXPECT_EQ(window().Status().DocumentCount, 1);
    EXPECT_TRUE(window().Status().TableCaption().startsWith(QStringLiteral("Tabelle: Suchergebnis: 1 Dokument, ")))
        << qPrintable(window().Status().TableCaption());
    EXPECT_EQ(counter.paints, 0) << "the status bar was painted before the result";
    EXPECT_EQ(window().Status().StatusText(), QString());
    name->clear();
    ASSERT_TRUE(stop());
}

// A click on the "Name" header sorts as the database's German collation does,
// in the default setting that holds every row: letter case and umlauts do
// not put "Brief" before "aktennotiz" or "Übersicht" after "Zettel".
TEST_F(MainWindow, AClickOnAHeaderSortsWithoutRegardToLetterCase)
{
    start();
    const char *const names[] = {"Brief", "aktennotiz", "Zettel", "Übersicht", "angebot"};
    for (int id = 1; id <= 5; ++id)
        dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET NAME = '%1' WHERE DOCID = %2")
                                     .arg(QString::fromUtf8(names[id - 1])).arg(id));
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchAll")));
    TuxDBGrid &grid = *window().DokDBGrid();
    TuxDBTreeListColumn *name = grid.ColumnByFieldName(QStringLiteral("NAME"));
    ASSERT_TRUE(name);
    const QPoint header = gridHeaderPoint(name);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, header);
    QApplication::processEvents();
    // aktennotiz, angebot, Brief, Übersicht, Zettel
    const QList<int> ascending{2, 5, 1, 4, 3};
    QList<int> shown;
    for (TuxTreeListNode *n : grid.RootNodes())
        if (auto *row = dynamic_cast<TuxDBGridNode *>(n))
            shown << row->KeyValue.toInt();
    EXPECT_EQ(name->Sorted(), csUp);
    EXPECT_EQ(shown, ascending);
}
