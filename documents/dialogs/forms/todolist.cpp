// The task list's window: the grid with its choice lists, the place and the
// layouts it keeps, the filters and the commands on the tasks (todo.h; its
// menus and bars are in todolist_bars.cpp).
#include "documents/dialogs/forms/formshost.h"
#include "documents/dialogs/forms/todo.h"
#include "bars/barbutton.h"
#include "bars/barmanager.h"
#include "bars/popupmenu.h"
#include "dbgrid/dbgrid.h"
#include "dbgrid/dbgridcolumns.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/menubar.h"
#include "mainwindow/common/optionen.h"
#include "platform/db/datalink.h"
#include "platform/db/field.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Tells the window about every change of the task query (row, state, data).
class TTaskLink : public TDataLink
{
public:
    TTaskLink(TDataSource *source, std::function<void()> changed) : m_changed(std::move(changed)) { setDataSource(source); }

protected:
    void ActiveChanged() override { m_changed(); }
    void DataSetChanged() override { m_changed(); }
    void RecordChanged(TField *) override { m_changed(); }
    void EditingChanged() override { m_changed(); }

private:
    std::function<void()> m_changed;
};

const QString GridLayoutKey = QStringLiteral("FormTodo.DBGridTodo");

} // namespace

TFormToDo::TFormToDo(TDModul &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormToDo"));
    setWindowTitle(QStringLiteral("Aufgaben"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setModal(false);
    // The list never keeps the program running once the main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(760, 420);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientPanel"));
    buildGrid();
    buildBars();
    LoadChoiceLists();

    // Place and stay-on-top as stored; without a stored height centred.
    TUserSettings settings;
    ReadToDoFormSettings(settings);
    if (settings.ToDoFormBounds.height() >= 1) {
        move(settings.ToDoFormBounds.topLeft());
        resize(settings.ToDoFormBounds.size());
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    SetStayOnTop(settings.ToDoFormOnTop);
    restoreLayouts();

    m_taskLink = std::make_unique<TTaskLink>(&m_dm.ToDoDataSource, [this] { UpdateActions(); });
    UpdateActions();
}

TFormToDo::~TFormToDo()
{
    m_taskLink.reset();
    TUserSettings settings;
    settings.ToDoFormExists = true;
    settings.ToDoFormStateNormal = !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    settings.ToDoFormBounds = QRect(pos(), size());
    settings.ToDoFormOnTop = Action(QStringLiteral("ActFormOnTop"))->Down();
    WriteToDoFormSettings(settings);
    storeLayouts();
    // The grid goes after the window's own members: it may tell nothing more.
    DBGridToDo->OnSelectedCountChange = nullptr;
    DBGridToDo->OnMouseUp = nullptr;
    DBGridToDo->OnDblClick = nullptr;
    DBGridToDo->SetDataSource(nullptr);
    delete PopupMenuGrid;
    m_actions.clear();
    delete m_barManager;
    if (FormToDo == this)
        FormToDo = nullptr;
}

void TFormToDo::buildGrid()
{
    DBGridToDo = new TuxDBGrid();
    DBGridToDo->setParent(m_client);
    DBGridToDo->setObjectName(QStringLiteral("DBGridToDo"));
    DBGridToDo->ControlName = QStringLiteral("DBGridToDo");
    DBGridToDo->SetKeyField(QStringLiteral("TODOID"));
    DBGridToDo->SetDataSource(&m_dm.ToDoDataSource);
    // Several rows selectable, whole rows, sorted by several columns, no editing
    // until "Tabelle editieren".
    DBGridToDo->SetOptions(DBGridToDo->Options().with(egoMultiSelect).with(egoRowSelect).with(egoExtMultiSelect)
                               .with(egoDblClick).without(egoEditing));
    DBGridToDo->SetOptionsEx(DBGridToDo->OptionsEx().with(egoAutoSort).with(egoMultiSort));
    const auto pick = [this](const char *field, const char *caption, bool listOnly) {
        auto *column = DBGridToDo->CreateColumn<TuxDBGridPickColumn>();
        column->SetFieldName(QLatin1String(field));
        column->SetCaption(QString::fromUtf8(caption));
        column->DropDownListStyle = listOnly;
        return column;
    };
    const auto plain = [this](const char *field, const char *caption) {
        auto *column = DBGridToDo->CreateColumn<TuxDBGridColumn>();
        column->SetFieldName(QLatin1String(field));
        column->SetCaption(QString::fromUtf8(caption));
        return column;
    };
    const int rows = qMax(1, int(AdminCfg.DropDownCount));
    pick("TODOTYPE", "Typ", true)->DropDownRows = rows;
    pick("TODONAME", "Bezeichnung", false)->DropDownRows = rows;
    pick("PRIORITY", "Priorität", true)->DropDownRows = rows;
    auto *date = DBGridToDo->CreateColumn<TuxDBGridDateColumn>();
    date->SetFieldName(QStringLiteral("HINTDATE"));
    date->SetCaption(QStringLiteral("Datum"));
    date->DateButtons = TDateButtons(btnToday);
    plain("PERIOD", "Dauer");
    pick("USERNAME", "Bearbeiter", false);
    for (const auto &[field, caption] : {std::pair{"TODOID", "Schlüssel"}, std::pair{"DOCID", "Dok-ID"}}) {
        TuxDBTreeListColumn *key = plain(field, caption);
        key->SetVisible(false);
        key->SetReadOnly(true);
    }
    auto *check = DBGridToDo->CreateColumn<TuxDBGridCheckColumn>();
    check->SetFieldName(QStringLiteral("PRIVAT"));
    check->SetCaption(QStringLiteral("Privat"));
    plain("CREATORNAME", "Geplant von");
    // Widths of a new layout; a stored one replaces them.
    const std::pair<const char *, int> widths[] = {{"TODOTYPE", 80},  {"TODONAME", 180}, {"PRIORITY", 70},
                                                   {"HINTDATE", 130}, {"PERIOD", 80},    {"USERNAME", 90},
                                                   {"PRIVAT", 50},    {"CREATORNAME", 90}};
    for (const auto &[field, width] : widths)
        DBGridToDo->ColumnByFieldName(QLatin1String(field))->SetWidth(width);
    DBGridToDo->OnDblClick = [this](TObject *) { ExecuteAction(QStringLiteral("ActToDoEdit")); };
    DBGridToDo->OnSelectedCountChange = [this](TCustomuxTreeList &) { UpdateActions(); };
    DBGridToDo->OnMouseUp = [this](TObject *, TMouseButton button, TShiftState, int, int) {
        if (button == mbRight)
            PopupGridMenu(QCursor::pos());
    };
}

void TFormToDo::restoreLayouts()
{
    DBGridToDo->LoadFromRegistry(ComponentSettingsKey + GridLayoutKey);
    m_barManager->LoadFromRegistry(ComponentSettingsKey + QStringLiteral("FormTodo.MainMenu"));
}

void TFormToDo::storeLayouts()
{
    try {
        DBGridToDo->SaveToRegistry(ComponentSettingsKey + GridLayoutKey);
        m_barManager->SaveToRegistry(ComponentSettingsKey + QStringLiteral("FormTodo.MainMenu"));
    } catch (const Exception &) {
        // A layout that cannot be written leaves the last one stored.
    }
}

void TFormToDo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (TuxBarButton *group = Action(QStringLiteral("ActGridGroupPanel")))
        group->SetDown(DBGridToDo->ShowGroupPanel());
    DBGridToDo->SetOptions(AdminCfg.LoadAllRecords ? DBGridToDo->Options().with(egoLoadAllRecords)
                                                   : DBGridToDo->Options().without(egoLoadAllRecords));
    layoutClient();
    UpdateActions();
}

void TFormToDo::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutClient();
}

void TFormToDo::layoutClient()
{
    if (!m_barManager)
        return;
    PlaceBetweenDockSites(*m_barManager, m_client);
    DBGridToDo->setGeometry(m_client->rect());
}

void TFormToDo::ApplyFilter() { m_dm.OpenToDoQuery(BtnAllDocuments->Down(), BtnAllPublic->Down()); }

void TFormToDo::LoadChoiceLists()
{
    const std::pair<const char *, const QByteArray *> lists[] = {{"TODONAME", &m_dm.ToDoNameList},
                                                                 {"PRIORITY", &m_dm.ToDoPriorityList},
                                                                 {"TODOTYPE", &m_dm.ToDoTypeList},
                                                                 {"USERNAME", &m_dm.UserList}};
    for (const auto &[field, stream] : lists)
        if (auto *column = dynamic_cast<TuxDBGridPickColumn *>(DBGridToDo->ColumnByFieldName(QLatin1String(field))))
            column->SetItems(ToDoChoiceItems(*stream));
}

int TFormToDo::currentDocId() const
{
    TQuery &q = m_dm.QueryToDo;
    if (!q.Active() || q.IsEmpty())
        return 0;
    TField *f = q.FindField(QStringLiteral("DOCID"));
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

void TFormToDo::forEachSelected(const std::function<void()> &act)
{
    if (DBGridToDo->GetSelectedCount() == 0 && DBGridToDo->FocusedNode())
        DBGridToDo->SetNodeSelected(DBGridToDo->FocusedNode(), true);
    QStringList bookmarks;
    for (int i = 0; i < DBGridToDo->GetSelectedCount(); ++i)
        bookmarks << DBGridToDo->GetSelectedBookmark(i);
    for (const QString &bookmark : bookmarks) {
        if (bookmark.isEmpty())
            continue;
        try {
            m_dm.QueryToDo.GotoBookmark(bookmark);
        } catch (const Exception &) {
            continue;
        }
        act();
    }
}

void TFormToDo::EditSelected()
{
    forEachSelected([this] { EditToDo(m_dm, false); });
}

void TFormToDo::DeactivateSelected()
{
    forEachSelected([this] { m_dm.DeactivateToDo(); });
}

void TFormToDo::CreateSearch()
{
    QStringList ids;
    for (int i = 0; i < DBGridToDo->GetSelectedCount(); ++i) {
        try {
            m_dm.QueryToDo.GotoBookmark(DBGridToDo->GetSelectedBookmark(i));
        } catch (const Exception &) {
            continue;
        }
        const int id = currentDocId();
        if (id > 0 && !ids.contains(QString::number(id)))
            ids << QString::number(id);
    }
    TDocFormsHost *host = TDocFormsHostScope::Current();
    if (ids.isEmpty() || !host)
        return;
    host->ShowToDoDocuments({QStringLiteral("SELECT *"), QStringLiteral("FROM DOCUMENT"), QStringLiteral("WHERE DOCID IN (") + ids.join(u',') + u')'});
}

bool TFormToDo::GotoDocument()
{
    const int id = currentDocId();
    if (m_dm.GotoDocument(id))
        return true;
    MessageDlg(QStringLiteral("Dokument-Datensatz ") + QString::number(id) + QStringLiteral(" nicht gefunden."), mtWarning,
               TMsgDlgButtons{mbOK}, 0);
    return false;
}

void TFormToDo::OpenDocument()
{
    if (GotoDocument())
        if (TDocFormsHost *host = TDocFormsHostScope::Current())
            host->OpenCurrentDocument();
}

bool TFormToDo::TableEditing() const { return DBGridToDo->Options().contains(egoEditing); }

void TFormToDo::SetTableEditing(bool on)
{
    if (on) {
        DBGridToDo->SetOptions(DBGridToDo->Options().with(egoEditing).with(egoTabs).without(egoRowSelect));
        DBGridToDo->OnDblClick = nullptr;
        DBGridToDo->setToolTip(QStringLiteral("Tätigkeiten bearbeiten"));
    } else {
        TQuery &q = m_dm.QueryToDo;
        if (q.Active() && (q.State() == dsEdit || q.State() == dsInsert)) {
            if (MessageDlg(QStringLiteral("Änderungen speichern?"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes)
                q.Post();
            else
                q.Cancel();
        }
        DBGridToDo->SetOptions(DBGridToDo->Options().without(egoEditing).with(egoRowSelect));
        DBGridToDo->OnDblClick = [this](TObject *) { ExecuteAction(QStringLiteral("ActToDoEdit")); };
        DBGridToDo->setToolTip(QString());
    }
    if (TuxBarButton *b = Action(QStringLiteral("ActGridEditing")))
        b->SetDown(on);
}

void TFormToDo::EndGrouping()
{
    for (int i = DBGridToDo->GetGroupColumnCount() - 1; i >= 0; --i)
        DBGridToDo->RemoveGroupColumn(i);
}

void TFormToDo::SetStayOnTop(bool on)
{
    if (TuxBarButton *b = Action(QStringLiteral("ActFormOnTop")))
        b->SetDown(on);
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    // Changing the flags hides a shown window: it comes back where it was.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown)
        show();
}
