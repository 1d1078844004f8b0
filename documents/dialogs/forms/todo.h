#pragma once
// Tasks: the task editor TFormToDoEdit (one task, modal) and the task list
// TFormToDo (a window with the task grid, its two filters and the search for
// the tasks' documents). Both work on the data module's task query and are
// made once, on first need (CreateToDoForms), by whoever owns them.
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QToolButton;
class TDModul;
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
    QToolButton *BtnAllDocuments, *BtnDocument, *BtnAllPublic;
    QPushButton *BtnNew, *BtnEdit, *BtnDeactivate, *BtnSearch, *BtnClose;

    void ApplyFilter();
    void LoadChoiceLists();
    void EditSelected();
    void DeactivateSelected();
    // "&Suche erstellen": the documents of the selected tasks as the search.
    void CreateSearch();
    // Runs the search lines in the main window's document list.
    std::function<void(const QStringList &lines)> RunDocQuery;

private:
    void forEachSelected(const std::function<void()> &act);
    TDModul &m_dm;
};

// Makes the two task windows when they are not there yet.
void CreateToDoForms(TDModul &dm, QWidget *owner);
void DestroyToDoForms();
// Creates (isNew, or when the task query is empty) or edits the current task
// with the task editor; true when it was posted.
bool EditToDo(TDModul &dm, bool isNew);

extern TFormToDo *FormToDo;
extern TFormToDoEdit *FormToDoEdit;
