#pragma once
// TuxBarLookupCombo: a combo item bound to a lookup dataset through a data
// source. Typing searches the list field incrementally and completes the text;
// the pop-up grid (TuxBarPopupLookupControl) shows the list fields. The chosen
// record's key field value is the item's KeyValue, its list field text the
// item's Text. A click without OnClick handler opens a chooser dialog.
#include "bars/barcombo.h"
#include "bars/combocontrols.h"
#include "platform/runtime/variant.h"

#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TField;
class TTextBox;
class TuxBarPopupLookupControl;

class TuxBarLookupCombo : public TCustomuxBarCombo
{
public:
    explicit TuxBarLookupCombo(TuxBarManager *manager);
    ~TuxBarLookupCombo() override;
    QString ClassName() const override { return QStringLiteral("TuxBarLookupCombo"); }

    bool AllowResizing = true;
    TColor Color = clWindow;
    bool ImmediateDropDown = false;
    // Width of the grid; 0: the link's width. Remembered when the grid closes.
    int PopupWidth = 0;
    int RowCount() const { return m_rowCount; }
    // Values <= 0 are ignored.
    void SetRowCount(int value);
    const QString &KeyField() const { return m_keyFieldName; }
    void SetKeyField(const QString &value);
    const QString &ListField() const { return m_listFieldName; }
    void SetListField(const QString &value);
    int ListFieldIndex() const { return m_listFieldIndex; }
    // Negative values are ignored.
    void SetListFieldIndex(int value);
    TDataSource *ListSource() const;
    void SetListSource(TDataSource *source);
    const Variant &KeyValue() const { return m_keyValue; }
    void SetKeyValue(const Variant &value);
    TNotifyEvent OnKeyValueChange;

    // The resolved fields (nullptr when none).
    TField *KeyFieldObject() const { return m_keyField; }
    TField *ListFieldObject() const { return m_listField; }
    const std::vector<TField *> &ListFields() const { return m_listFields; }
    bool FieldsValid() const { return m_fieldsValid; }
    TuxBarPopupLookupControl *PopupGrid() const { return m_grid.get(); }
    bool Dropped() const { return m_dropped; }
    bool Searching() const { return m_searching; }
    const QString &SearchText() const { return m_searchText; }

    void UpdateListFields();
    void ListDataChanged();
    bool LocateKey();
    virtual void KeyValueChanged();
    // Commits the key of the lookup dataset's current record.
    void CommitCurrentKey();

    // Typing: the incremental search on the list field (the character is
    // consumed). Backspace while searching shortens the search.
    void SearchKeyPress(QChar &key);
    // Esc: the search ends.
    void SearchKeyDown(Word key);
    void EndSearch()
    {
        m_searching = false;
        m_searchText.clear();
        m_found = {};
    }
    // A search finds the row without moving the lookup dataset (placing it
    // means counting the rows before it): the dataset goes there when the
    // grid opens or moves, a key is taken or the editor is left, and, while
    // the grid is open, when the event loop is next idle. Whether such a move
    // waits.
    bool PlacePending() const { return !m_pendingRow.isEmpty(); }
    void PlaceDataSet();
    // The grid moved the dataset: the editor shows its searched field.
    void SyncFromGrid(const QString &text);
    // A row of the pop-up grid was clicked.
    void ChooseFromGrid();

    bool CheckKeyForDropDown(Word key, TShiftState shift) override;
    QWidget *GetDropDownWindow() override;
    void DropDown(int x, int y) override;
    void CloseUp() override;
    void DoClick() override;
    void DoEnter() override;
    void DoExit() override;

    // The editor of the active link (nullptr when none is open).
    TTextBox *ActiveEditor() const;
    // Set while the chooser dialog is open: searches write into its edit.
    TTextBox *DialogEdit = nullptr;

private:
    class Link;
    TDataSet *dataSet() const;
    bool linkActive() const;
    void setEditorText(const QString &text, int selFrom);
    void openGrid();
    // false when the search must move the dataset (Locate) instead.
    bool findWithoutMoving(bool &found, QString &text);
    // Whether the row the last search found answers the search text too: a
    // longer text it still begins with (the first row of the shorter text
    // that begins with the longer is the longer's first), while the dataset
    // waits to be placed on it or stands there.
    bool foundRowStillMatches() const;
    void forgetPlace();

    std::unique_ptr<Link> m_link;
    std::unique_ptr<TuxBarPopupLookupControl> m_grid;
    QString m_keyFieldName;
    QString m_listFieldName;
    int m_listFieldIndex = 0;
    TField *m_keyField = nullptr;
    TField *m_listField = nullptr;
    std::vector<TField *> m_listFields;
    Variant m_keyValue = Variant::Null();
    bool m_enterPressed = false;
    bool m_fieldsValid = false;
    int m_rowCount = 7;
    bool m_dropped = false;
    bool m_searching = false;
    QString m_searchText;
    QString m_pendingRow;   // the bookmark of the row found while the grid is closed
    // The row the last search found without moving: its bookmark, its list
    // field's text, the search text it was the first row of, and whether the
    // dataset was placed there and has not moved since.
    struct FoundRow
    {
        QString row;
        QString text;
        QString searched;
        bool placed = false;
    } m_found;
    QTimer m_placeTimer;
    // Readies the list dataset's searches on the list field when the event
    // loop is first idle after the binding changed.
    QTimer m_prepareSearch;
    // Readies the next key's search after a search found its row, when the
    // event loop is next idle.
    QTimer m_prepareNextKey;
    // Each readying takes at most about a slice of the idle time; one that
    // used all of it goes on at the next idle moment, up to kReadyingSlices
    // slices (the counts: slices taken since the binding or the key).
    static constexpr qint64 kFirstKeySliceMs = 5;
    static constexpr qint64 kNextKeySliceMs = 5;
    static constexpr int kReadyingSlices = 8;
    int m_prepareSearchSlices = 0;
    int m_prepareNextKeySlices = 0;
    // Runs ready (a readying of at most sliceMs) and starts timer again when
    // it used its whole time.
    void readyInSlices(QTimer &timer, int &slices, qint64 sliceMs, const std::function<void()> &ready);
};

class TuxBarLookupComboControl : public TCustomuxBarComboControl
{
public:
    using TCustomuxBarComboControl::TCustomuxBarComboControl;

protected:
    void CreateEditorWindow() override;
    bool EditorKeyDown(Word &key, TShiftState shift) override;
};
