#pragma once
// TOptItemsForm: the editor of every choice list of the open database (the
// field lists, the four task lists) in one dialog. The lists are the data
// module's streams: a change is seen at once by every later reader, and
// reaches the files with "Übernehmen" or OK.
#include <QByteArray>
#include <QDialog>
#include <QStringList>

class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDModul;
class TQvTreeView;

// The entries of a field's choice list (none when the field has no list).
QStringList FieldChoiceList(const TDModul &dm, const QString &field);

// False, after the error "Ungültiges Zeichen "\" in Eingabe.", when text holds a backslash.
bool CheckItemText(const QString &text);

class TOptItemsForm : public QDialog
{
public:
    explicit TOptItemsForm(TDModul &dm, QWidget *parent = nullptr);

    QTreeWidget *TreeViewSelect;
    TQvTreeView *TreeViewItems;
    QLabel *LabelItems;
    QPushButton *BtnNew, *UebernehmenBtn, *OkBitBtn, *CancelBtn;
    QMenu *PopupItems;

    // Set when lists were changed in this showing (the caller reloads its controls).
    bool ListsChanged() const { return m_listsChanged; }
    bool Unsaved() const { return m_unsaved; }

    void SetTreeViewSelectItems();
    void NewItem();
    void NewSubItem();
    void EditItem();
    void DeleteItem();
    // Loads (replace) or inserts the lines of a file into the selected list.
    void LoadFromFile(const QString &fileName, bool insert);
    void Apply();
    // The selected list's lines as its stream holds them.
    QByteArray *SelectedStream() const;
    bool SelectedIsTree() const;

protected:
    void reject() override;

private:
    void selectList(QTreeWidgetItem *node);
    void storeList();
    bool askText(const QString &caption, const QString &prompt, QString &text);

    TDModul &m_dm;
    bool m_unsaved = false, m_listsChanged = false, m_saved = false;
};
