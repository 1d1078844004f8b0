// The task list without a main window, over a data module of the test's
// databases: its grid columns with their choice lists, its menus, bars and
// pop-up, what its commands do and when they are enabled, and what it keeps
// in the user's settings (place, stay-on-top, grid and bar layout); the task
// editor's date and time typed after a click.
#include "documents/dialogs/forms/todo.h"
#include "documents/dialogs/forms/formshost.h"
#include "bars/bar.h"
#include "bars/barbutton.h"
#include "bars/barmanager.h"
#include "bars/itemlinks.h"
#include "bars/popupmenu.h"
#include "bars/subitems.h"
#include "bars/submenu.h"
#include "dbgrid/dbgrid.h"
#include "dbgrid/dbgridcolumns.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/tests/doctypesfixture.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/shortcut.h"

#include <QApplication>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimeEdit>

namespace {

// The main window's part of the task window: what reached it.
struct TaskWindowHost : TDocFormsHost
{
    QList<QStringList> shown;
    int opened = 0;
    void ShowToDoDocuments(const QStringList &lines) override { shown << lines; }
    void OpenCurrentDocument() override { ++opened; }
    bool EditChoiceLists() override { return false; }
    void DesignLayout(QWidget &, const QString &) override {}
    bool IsLayoutDesignerVisible() override { return false; }
    bool MakeSql(const QStringList &) override { return false; }
    const TDocFormsHostScope installed{*this};
};

class TaskList : public DocTypesTest
{
protected:
    void SetUp() override
    {
        DocTypesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetRegistryFolder(folder() + QStringLiteral("registry"));
        createSideTables();
        addType(QStringLiteral("Brief"), QStringLiteral("D"), QStringLiteral("doc"));
        for (int id = 1; id <= 3; ++id)
            addDocument(id, QStringLiteral("Brief"), folder() + QStringLiteral("%1.doc").arg(id));
        reopen();
        dm().ToDoTypeList = "Anruf\r\nBesuch\r\n";
        dm().ToDoNameList = "Angebot nachfassen\r\nRechnung prüfen\r\n";
        dm().ToDoPriorityList = "hoch\r\nnormal\r\nniedrig\r\n";
        dm().UserList = "anna\r\nbernd\r\n";
        m_dialogs.setFallback(mrOk);
        m_user = CurrentUserName;
        CurrentUserName = QStringLiteral("anna");
    }
    void TearDown() override
    {
        m_form.reset();
        CurrentUserName = m_user;
        SetRegistryFolder(QString());
        DocTypesTest::TearDown();
    }
    TFormToDo &form()
    {
        if (!m_form)
            m_form = std::make_unique<TFormToDo>(dm());
        return *m_form;
    }
    void closeForm() { m_form.reset(); }
    // A task of the current user on a document (0: none).
    void addTask(int docId, const QString &name)
    {
        ASSERT_TRUE(dm().PostToDo(true, false, docId, QStringLiteral("Anruf"), CurrentUserName, name));
    }
    // Every task shown, the current one placed on the task of that name.
    void showAll(const QString &current = {})
    {
        form().BtnAllDocuments->SetDown(true);
        form().BtnAllPublic->SetDown(true);
        form().ApplyFilter();
        if (!current.isEmpty()) {
            ASSERT_TRUE(dm().QueryToDo.Locate(QStringLiteral("TODONAME"), Variant(current)));
        }
    }
    QString taskName() { return dm().QueryToDo.FieldByName(QStringLiteral("TODONAME"))->AsString(); }
    bool enabled(const char *name) { return form().Action(QLatin1String(name))->Enabled(); }
    static QStringList captions(const TuxBarItemLinks &links)
    {
        QStringList out;
        for (int i = 0; i < links.Count(); ++i)
            out << (links[i]->BeginGroup() ? QStringLiteral("-") : QString()) + links[i]->Item()->Caption();
        return out;
    }
    DialogAnswerer m_dialogs;
    std::unique_ptr<TFormToDo> m_form;
    QString m_user;
};
QV_DB_TEST_WITH_POSTGRES(TaskList);

// The columns in their order, of their kinds, with the choice lists of the
// data module (list-only where the task takes no other text), and again after
// the lists changed.
TEST_P(TaskList, GridColumnsHaveTheirKindsAndChoiceLists)
{
    enum Kind { ListOnly, Pick, Date, Check, Plain };
    const struct
    {
        const char *field, *caption;
        Kind kind;
        bool visible;
        QStringList items;
    } expected[] = {
        {"TODOTYPE", "Typ", ListOnly, true, {QStringLiteral("Anruf"), QStringLiteral("Besuch")}},
        {"TODONAME", "Bezeichnung", Pick, true, {QStringLiteral("Angebot nachfassen"), QStringLiteral("Rechnung prüfen")}},
        {"PRIORITY", "Priorität", ListOnly, true, {QStringLiteral("hoch"), QStringLiteral("normal"), QStringLiteral("niedrig")}},
        {"HINTDATE", "Datum", Date, true, {}},
        {"PERIOD", "Dauer", Plain, true, {}},
        {"USERNAME", "Bearbeiter", Pick, true, {QStringLiteral("anna"), QStringLiteral("bernd")}},
        {"TODOID", "Schlüssel", Plain, false, {}},
        {"DOCID", "Dok-ID", Plain, false, {}},
        {"PRIVAT", "Privat", Check, true, {}},
        {"CREATORNAME", "Geplant von", Plain, true, {}},
    };
    TuxDBGrid &grid = *form().DBGridToDo;
    ASSERT_EQ(grid.GetColumnCount(), int(std::size(expected)));
    for (int i = 0; i < grid.GetColumnCount(); ++i) {
        const auto &e = expected[i];
        SCOPED_TRACE(e.field);
        auto *column = dynamic_cast<TuxDBTreeListColumn *>(grid.GetColumn(i));
        ASSERT_TRUE(column);
        EXPECT_EQ(column->FieldName(), QLatin1String(e.field));
        EXPECT_EQ(column->Caption(), QString::fromUtf8(e.caption));
        EXPECT_EQ(column->Visible(), e.visible);
        EXPECT_EQ(column->ReadOnly(), !e.visible);
        auto *pick = dynamic_cast<TuxDBGridPickColumn *>(column);
        EXPECT_EQ(bool(pick), e.kind == ListOnly || e.kind == Pick);
        if (pick) {
            EXPECT_EQ(pick->Items(), e.items);
            EXPECT_EQ(pick->DropDownListStyle, e.kind == ListOnly);
        }
        if (auto *date = dynamic_cast<TuxDBGridDateColumn *>(column)) {
            EXPECT_EQ(date->DateButtons, TDateButtons(btnToday));
        }
        EXPECT_EQ(bool(dynamic_cast<TuxDBGridDateColumn *>(column)), e.kind == Date);
        EXPECT_EQ(bool(dynamic_cast<TuxDBGridCheckColumn *>(column)), e.kind == Check);
    }
    for (const char *field : {"TODOTYPE", "TODONAME", "PRIORITY"})
        EXPECT_EQ(dynamic_cast<TuxDBGridPickColumn *>(grid.ColumnByFieldName(QLatin1String(field)))->DropDownRows,
                  int(AdminCfg.DropDownCount))
            << field;
    dm().UserList = "clara\r\n";
    form().LoadChoiceLists();
    EXPECT_EQ(dynamic_cast<TuxDBGridPickColumn *>(grid.ColumnByFieldName(QStringLiteral("USERNAME")))->Items(),
              QStringList{QStringLiteral("clara")});
}

// The menu bar, the three tool bars and the grid's pop-up link every command.
TEST_P(TaskList, MenusBarsAndPopupOfferTheCommands)
{
    TuxBarManager &m = *form().BarManager();
    QStringList menus, bars;
    QHash<QString, QStringList> entries;
    for (int i = 0; i < m.Bars()->Count(); ++i) {
        TuxBar *bar = m.Bars()->GetItem(i);
        EXPECT_TRUE(bar->Visible()) << bar->Caption().toStdString();
        if (!bar->IsMainMenu()) {
            bars << bar->Caption();
            entries.insert(bar->Caption(), captions(*bar->ItemLinks()));
            continue;
        }
        for (int j = 0; j < bar->ItemLinks()->Count(); ++j) {
            auto *sub = dynamic_cast<TuxBarSubItem *>(bar->ItemLinks()->GetItem(j)->Item());
            ASSERT_TRUE(sub);
            menus << sub->Caption();
            entries.insert(sub->Caption(), captions(*sub->ItemLinks()));
        }
    }
    EXPECT_EQ(menus, (QStringList{QStringLiteral("Au&fgabe"), QStringLiteral("Fil&ter"), QStringLiteral("&Dokument"),
                                  QStringLiteral("&Ansicht"), QStringLiteral("&Hilfe")}));
    EXPECT_EQ(bars.size(), 3);
    const QHash<QString, QStringList> expected = {
        {QStringLiteral("Au&fgabe"),
         {QStringLiteral("&Neue Aufgabe..."), QStringLiteral("&Eigenschaften..."), QStringLiteral("&Deaktivieren"),
          QStringLiteral("-&Schließen")}},
        {QStringLiteral("Fil&ter"),
         {QStringLiteral("Aufgaben des Dokuments"), QStringLiteral("Aufgaben aller Dokumente"),
          QStringLiteral("-Alle öffentlichen Aufgaben")}},
        {QStringLiteral("&Dokument"),
         {QStringLiteral("&Gehe zu"), QStringLiteral("Dokument ö&ffnen"), QStringLiteral("-&Suche erstellen")}},
        {QStringLiteral("&Ansicht"),
         {QStringLiteral("Tabelle editieren"), QStringLiteral("-&Gruppieren"), QStringLiteral("&Zurücksetzen"),
          QStringLiteral("&Knoten öffnen"), QStringLiteral("Knoten &schließen"), QStringLiteral("-Spalten &hinzufügen..."),
          QStringLiteral("-Immer im Vordergrund")}},
        {QStringLiteral("&Hilfe"), {QStringLiteral("Direkthilfe"), QStringLiteral("-&Aufgaben")}},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(entries.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(form().Action(QStringLiteral("ActHelpContextHelp"))->ShortCut(), TextToShortCut(QStringLiteral("Umschalt+F1")));
    EXPECT_EQ(captions(*form().PopupMenuGrid->ItemLinks()),
              (QStringList{QStringLiteral("&Neue Aufgabe..."), QStringLiteral("&Eigenschaften..."), QStringLiteral("&Deaktivieren"),
                           QStringLiteral("-Tabelle editieren"), QStringLiteral("-&Gruppieren"), QStringLiteral("&Zurücksetzen"),
                           QStringLiteral("&Knoten öffnen"), QStringLiteral("Knoten &schließen"), QStringLiteral("-&Gehe zu"),
                           QStringLiteral("Dokument ö&ffnen"), QStringLiteral("&Suche erstellen")}));
}

// The two document filters are one group and the window starts with all
// documents; each press sets the pair from the pressed entry and reopens the
// tasks at once.
TEST_P(TaskList, DocumentFiltersAreOneGroupAndApplyAtOnce)
{
    addTask(1, QStringLiteral("eins"));
    addTask(2, QStringLiteral("zwei"));
    addTask(2, QStringLiteral("zwei b"));
    ASSERT_TRUE(dm().LocateDocId(2));
    EXPECT_TRUE(form().BtnAllDocuments->Down());
    EXPECT_FALSE(form().BtnDocument->Down());
    ASSERT_TRUE(form().ExecuteAction(QStringLiteral("ActFilterDocument")));
    EXPECT_FALSE(form().BtnAllDocuments->Down());
    EXPECT_EQ(dm().QueryToDo.RecordCount(), 2);
    // Pressed again, each keeps its filter.
    for (const char *again : {"ActFilterAllDocuments", "ActFilterAllDocuments", "ActFilterDocument", "ActFilterDocument"}) {
        SCOPED_TRACE(again);
        const bool all = QLatin1String(again) == QLatin1String("ActFilterAllDocuments");
        ASSERT_TRUE(form().ExecuteAction(QLatin1String(again)));
        EXPECT_EQ(form().BtnAllDocuments->Down(), all);
        EXPECT_EQ(form().BtnDocument->Down(), !all);
        EXPECT_EQ(dm().QueryToDo.RecordCount(), all ? 3 : 2);
    }
}

// "&Gehe zu" and "Dokument ö&ffnen" need a document; a missing one gives the
// warning and nothing is opened.
TEST_P(TaskList, GotoAndOpenReachTheTasksDocumentOrWarn)
{
    addTask(3, QStringLiteral("vorhanden"));
    addTask(99, QStringLiteral("verschwunden"));
    addTask(0, QStringLiteral("ohne"));
    TaskWindowHost window;
    int &opened = window.opened;
    ASSERT_TRUE(dm().LocateDocId(1));
    const struct
    {
        const char *task;
        bool enabled;
        int currentDoc;
        QStringList texts;
        int opened;
    } cases[] = {
        {"vorhanden", true, 3, {}, 1},
        {"verschwunden", true, 3, {QStringLiteral("Dokument-Datensatz 99 nicht gefunden.")}, 0},
        {"ohne", false, 3, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.task);
        showAll(QLatin1String(c.task));
        form().UpdateActions();
        EXPECT_EQ(enabled("ActDocGoto"), c.enabled);
        EXPECT_EQ(enabled("ActDocOpen"), c.enabled);
        const qsizetype asked = m_dialogs.requests().size();
        opened = 0;
        EXPECT_EQ(form().ExecuteAction(QStringLiteral("ActDocOpen")), c.enabled);
        EXPECT_EQ(m_dialogs.texts().mid(asked), c.texts);
        EXPECT_EQ(dm().GetCurrentDocId(), c.currentDoc);
        EXPECT_EQ(opened, c.opened);
    }
}

// "&Suche erstellen" needs a document with one selected task and any
// selection otherwise; "&Eigenschaften..." a task.
TEST_P(TaskList, SearchAndEditAreEnabledByTheSelection)
{
    TuxDBGrid &grid = *form().DBGridToDo;
    showAll();
    form().UpdateActions();
    EXPECT_FALSE(enabled("ActToDoEdit"));
    EXPECT_FALSE(enabled("ActDocSearch"));
    addTask(0, QStringLiteral("ohne"));
    addTask(2, QStringLiteral("zwei"));
    const struct
    {
        QStringList selected;
        bool search;
    } cases[] = {
        {{QStringLiteral("zwei")}, true},
        {{QStringLiteral("ohne")}, false},
        {{QStringLiteral("ohne"), QStringLiteral("zwei")}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selected.join(u',').toStdString());
        showAll();
        grid.ClearSelection();
        for (const QString &name : c.selected) {
            ASSERT_TRUE(dm().QueryToDo.Locate(QStringLiteral("TODONAME"), Variant(name)));
            grid.SetNodeSelected(grid.FocusedNode(), true);
        }
        form().UpdateActions();
        EXPECT_TRUE(enabled("ActToDoEdit"));
        EXPECT_EQ(enabled("ActDocSearch"), c.search);
        // The search goes to the window's document list, for the tasks' documents only.
        TaskWindowHost window;
        if (c.search) {
            EXPECT_TRUE(form().ExecuteAction(QStringLiteral("ActDocSearch")));
            EXPECT_EQ(window.shown, (QList<QStringList>{{QStringLiteral("SELECT *"), QStringLiteral("FROM DOCUMENT"),
                                                          QStringLiteral("WHERE DOCID IN (2)")}}));
        }
    }
}

// "Tabelle editieren" on: cells editable and tabbed through, no row selection,
// no editing by double-click, the hint. Off with an unsaved edit: asked, Yes
// stores it, No discards it.
TEST_P(TaskList, TableEditingOffAsksAboutAnUnsavedEdit)
{
    addTask(1, QStringLiteral("alt"));
    TuxDBGrid &grid = *form().DBGridToDo;
    for (const int answer : {int(mrNo), int(mrYes)}) {
        SCOPED_TRACE(answer);
        showAll(QStringLiteral("alt"));
        ASSERT_TRUE(form().ExecuteAction(QStringLiteral("ActGridEditing")));
        EXPECT_TRUE(form().TableEditing());
        EXPECT_TRUE(grid.Options().contains(egoTabs));
        EXPECT_FALSE(grid.Options().contains(egoRowSelect));
        EXPECT_FALSE(grid.OnDblClick);
        EXPECT_EQ(grid.toolTip(), QStringLiteral("Tätigkeiten bearbeiten"));
        dm().QueryToDo.Edit();
        dm().QueryToDo.FieldByName(QStringLiteral("TODONAME"))->setAsString(QStringLiteral("neu"));
        const qsizetype asked = m_dialogs.requests().size();
        m_dialogs.answer(answer);
        ASSERT_TRUE(form().ExecuteAction(QStringLiteral("ActGridEditing")));
        EXPECT_EQ(m_dialogs.texts().mid(asked), QStringList{QStringLiteral("Änderungen speichern?")});
        EXPECT_EQ(dm().QueryToDo.State(), dsBrowse);
        EXPECT_FALSE(form().TableEditing());
        EXPECT_TRUE(grid.Options().contains(egoRowSelect));
        EXPECT_TRUE(grid.OnDblClick);
        EXPECT_TRUE(grid.toolTip().isEmpty());
        const QString stored = column(QStringLiteral("SELECT TODONAME FROM TODO")).value(0).toString().trimmed();
        EXPECT_EQ(stored, answer == mrYes ? QStringLiteral("neu") : QStringLiteral("alt"));
    }
}

// "&Gruppieren" shows the group panel, "&Zurücksetzen" ungroups every column;
// a right click offers the group entries only while the grid is grouped, and
// the menu keeps them.
TEST_P(TaskList, GroupingAndItsPopupEntries)
{
    addTask(1, QStringLiteral("eins"));
    showAll();
    TuxDBGrid &grid = *form().DBGridToDo;
    ASSERT_TRUE(form().ExecuteAction(QStringLiteral("ActGridGroupPanel")));
    EXPECT_TRUE(grid.ShowGroupPanel());
    for (const char *field : {"TODOTYPE", "USERNAME"})
        ASSERT_TRUE(grid.AddGroupColumn(grid.GetGroupColumnCount(), grid.ColumnByFieldName(QLatin1String(field))));
    const auto shownInPopup = [&] {
        form().PopupGridMenu(QPoint(10, 10));
        QStringList shown;
        for (const char *name : {"ActGridFullExpand", "ActGridFullCollapse", "ActGridEndGrouping"})
            if (form().Action(QLatin1String(name))->Visible() == ivAlways)
                shown << QLatin1String(name);
        EXPECT_TRUE(form().PopupMenuGrid->IsOpen());
        TuxBarSubMenuControl::CloseMenusOf(form().BarManager());
        EXPECT_FALSE(form().PopupMenuGrid->IsOpen());
        return shown;
    };
    EXPECT_EQ(shownInPopup().size(), 3);
    ASSERT_TRUE(form().ExecuteAction(QStringLiteral("ActGridEndGrouping")));
    EXPECT_EQ(grid.GetGroupColumnCount(), 0);
    EXPECT_TRUE(grid.ColumnByFieldName(QStringLiteral("TODOTYPE"))->Visible());
    EXPECT_TRUE(shownInPopup().isEmpty());
    EXPECT_EQ(form().Action(QStringLiteral("ActGridEndGrouping"))->Visible(), ivAlways);
    ASSERT_TRUE(form().ExecuteAction(QStringLiteral("ActGridGroupPanel")));
    EXPECT_FALSE(grid.ShowGroupPanel());
}

// The help entry shows the task list's topic.
TEST_P(TaskList, HelpShowsTheTaskTopic)
{
    ASSERT_TRUE(form().ExecuteAction(QStringLiteral("ActHelpToDo")));
    EXPECT_EQ(m_dialogs.helpTopics(), QList<int>{7000});
}

// Without stored values the window is centred and stays on top; its place,
// stay-on-top, grid and bar layout are written when it goes and come back
// with the next one.
TEST_P(TaskList, PlaceStayOnTopAndLayoutsAreKept)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((form().geometry().center() - area.center()).manhattanLength(), 2);
    EXPECT_TRUE(form().windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form().Action(QStringLiteral("ActFormOnTop"))->Down());

    form().move(30, 40);
    form().resize(520, 310);
    ASSERT_TRUE(form().ExecuteAction(QStringLiteral("ActFormOnTop")));
    EXPECT_FALSE(form().windowFlags() & Qt::WindowStaysOnTopHint);
    form().DBGridToDo->ColumnByFieldName(QStringLiteral("TODONAME"))->SetWidth(177);
    form().DBGridToDo->ColumnByFieldName(QStringLiteral("PERIOD"))->SetVisible(false);
    closeForm();

    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKeyReadOnly(RegistrySettingsKey));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("FormToDo.Left")), 30);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("FormToDo.Top")), 40);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("FormToDo.Width")), 520);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("FormToDo.Height")), 310);
    EXPECT_FALSE(reg.ReadBool(QStringLiteral("FormTodoOnTop")));
    TRegistry layouts(KEY_READ);
    layouts.SetRootKey(HKEY_CURRENT_USER);
    for (const char *key : {"FormTodo.DBGridTodo", "FormTodo.MainMenu"})
        EXPECT_TRUE(layouts.KeyExists(ComponentSettingsKey + QLatin1String(key))) << key;

    EXPECT_EQ(form().pos(), QPoint(30, 40));
    EXPECT_EQ(form().size(), QSize(520, 310));
    EXPECT_FALSE(form().windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form().Action(QStringLiteral("ActFormOnTop"))->Down());
    EXPECT_EQ(form().DBGridToDo->ColumnByFieldName(QStringLiteral("TODONAME"))->Width(), 177);
    EXPECT_FALSE(form().DBGridToDo->ColumnByFieldName(QStringLiteral("PERIOD"))->Visible());
}

} // namespace

TEST_P(TaskList, TheTaskEditorsDateAndTimeTakeTypedDigitsAfterAClick)
{
    TFormToDoEdit editor(dm());
    editor.DatePicker->setDate(QDate(2026, 1, 1));
    editor.TimePicker->setTime(QTime(8, 0));
    editor.show();
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    // A click into the day (or the hour) and the whole value typed over it.
    const auto clickAtStart = [](QAbstractSpinBox *box) {
        QLineEdit *text = box->findChild<QLineEdit *>();
        ASSERT_TRUE(text);
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(4, text->height() / 2));
    };
    clickAtStart(editor.DatePicker);
    QTest::keyClicks(editor.DatePicker, QStringLiteral("17.12.2026"));
    EXPECT_EQ(editor.DatePicker->date(), QDate(2026, 12, 17)) << qPrintable(editor.DatePicker->text());
    clickAtStart(editor.TimePicker);
    QTest::keyClicks(editor.TimePicker, QStringLiteral("14:30"));
    EXPECT_EQ(editor.TimePicker->time(), QTime(14, 30)) << qPrintable(editor.TimePicker->text());
}
