#pragma once
// Tasks: the task editor TFormToDoEdit (one task, modal) and the task list
// TFormToDo (a window with menus and bars, the task grid with its choice
// lists, grouping and in-grid editing, its two filters, the jump to a task's
// document and the search for the tasks' documents). Both work on the data
// module's task query and are made once, on first need (CreateToDoForms), by
// whoever owns them. The list keeps its place, stay-on-top, grid and bar
// layout in the user's settings.
#include <QDialog>
#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class TDataLink;
class TDModul;
class TuxBarButton;
class TuxBarManager;
class TuxBarPopupMenu;
class TuxDBGrid;

class TFormToDoEdit : public QDialog
{
public:
    explicit TFormToDoEdit(TDModul &dm, QWidget *parent = nullptr);

    QComboBox *DBComboBoxType, *DBComboBoxPriority, *DBComboBoxLength, *DBCoboxName, *DBCoboxUser;
    QDateEdit *DatePicker;
    QTimeEdit *TimePicker;
    QCheckBox *DBCheckBoxPublic, *CBConnectTo;
    QLineEdit *DBEditCreator, *DBEditConnectTo;
    QPushButton *OkBtn, *AbbruchBtn, *HilfeBtn;

    void LoadChoiceLists();
    // Fills the pickers and the document box from the task row.
    void Prepare();

private:
    void connectToClicked(bool on);
    TDModul &m_dm;
};

class TFormToDo : public QDialog
{
public:
    explicit TFormToDo(TDModul &dm, QWidget *parent = nullptr);
    ~TFormToDo() override;

    TuxDBGrid *DBGridToDo;
    // The filter pair ("Aufgaben des Dokuments" / "Aufgaben aller Dokumente",
    // one group) and "Alle öffentlichen Aufgaben": check buttons of the bars.
    TuxBarButton *BtnDocument, *BtnAllDocuments, *BtnAllPublic;
    // The grid's right-click menu.
    TuxBarPopupMenu *PopupMenuGrid = nullptr;

    TuxBarManager *BarManager() const { return m_barManager; }
    // The window's commands by name ("ActToDoNew" ...), as the menus, bars
    // and the pop-up link them.
    TuxBarButton *Action(const QString &name) const { return m_actions.value(name); }
    QStringList ActionNames() const { return m_actionOrder; }
    // Runs a command as a click on its entry does, after its enabling is
    // evaluated; false when it is disabled or unknown.
    bool ExecuteAction(const QString &name);
    void UpdateActions();

    void ApplyFilter();
    void LoadChoiceLists();
    void EditSelected();
    void DeactivateSelected();
    // "&Suche erstellen": the documents of the selected tasks as the search.
    void CreateSearch();
    // "&Gehe zu": the task's document becomes the current one of the document
    // list; false (after a warning) when it is not found.
    bool GotoDocument();
    void OpenDocument();
    // "Tabelle editieren" on or off (off asks about an unsaved edit).
    void SetTableEditing(bool on);
    bool TableEditing() const;
    // "&Zurücksetzen": every grouping column removed, last first.
    void EndGrouping();
    void SetStayOnTop(bool on);
    // The right click's menu at a screen point; the group entries only while grouped.
    void PopupGridMenu(const QPoint &screenPoint);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildGrid();
    void buildBars();
    void runAction(const QString &name);
    void layoutClient();
    void restoreLayouts();
    void storeLayouts();
    int currentDocId() const;
    void forEachSelected(const std::function<void()> &act);
    TDModul &m_dm;
    QWidget *m_client = nullptr;
    TuxBarManager *m_barManager = nullptr;
    QHash<QString, TuxBarButton *> m_actions;
    QStringList m_actionOrder;
    std::unique_ptr<TDataLink> m_taskLink;
};

// Makes the two task windows when they are not there yet.
void CreateToDoForms(TDModul &dm, QWidget *owner);
void DestroyToDoForms();
// Creates (isNew, or when the task query is empty) or edits the current task
// with the task editor; true when it was posted.
bool EditToDo(TDModul &dm, bool isNew);
// The entries of a choice-list stream (one a line).
QStringList ToDoChoiceItems(const QByteArray &stream);

extern TFormToDo *FormToDo;
extern TFormToDoEdit *FormToDoEdit;
