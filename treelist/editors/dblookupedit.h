#pragma once
// The lookup editor: edits a lookup field of a dataset. The cell shows a text
// from a second (lookup) dataset while the stored value is a key of the main
// dataset. Typing searches the lookup dataset incrementally (a Locate in SQL,
// never a read of the whole table), completes the text and selects the
// completed part; keys step through the list; closing the drop-down list
// writes the chosen key. Lookup-field mode takes everything from a field of
// kind fkLookup; list-source mode has its own list source, key field and list
// field and keeps the key itself.
#include "treelist/editors/buttonedit.h"
#include "treelist/editors/popuplistbox.h"

class TDataSet;
class TDataSource;
class TField;

// A list of the records of a dataset, read as a window of rows around the
// current key: never the whole dataset.
class TPopupDBLookupListBox : public TCustomuxPopupListBox
{
public:
    explicit TPopupDBLookupListBox(TuxInplaceDropDownEdit *editor);

    // Reads rows rows around the record with the key (the first records when
    // the key is not found or Null).
    void Fill(TDataSet *dataSet, const QString &keyFields, const QString &listField, const QList<Variant> &key,
              int rows);
    void Clear();
    TDataSet *DataSet() const { return m_dataSet; }
    // The key of the selected row; empty when none is selected.
    QList<Variant> KeyValue() const;
    int Rows() const { return m_rows; }

protected:
    void KeyDown(Word &key, TShiftState shift) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void WMVScroll(int code, int pos) override;

private:
    // Moves the window of rows by one record up (-1) or down (+1).
    bool scrollBy(int delta);
    QList<Variant> keyOfCurrent() const;

    TuxInplaceDropDownEdit *m_dropDown;
    TDataSet *m_dataSet = nullptr;
    QString m_keyFields, m_listField;
    QList<QList<Variant>> m_keys;
    int m_rows = 0;
};

class TuxInplaceLookupEditClass : public TuxInplaceDropDownEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplaceLookupEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
};

class TuxInplaceLookupEdit : public TuxInplaceDropDownEdit
{
public:
    TuxInplaceLookupEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    ~TuxInplaceLookupEdit() override;
    static const TuxInplaceEditClass &ClassType();

    // ---- binding ----
    // Lookup-field mode: the column's field of kind fkLookup.
    void SetLookupField(TField *field);
    TField *LookupField() const { return m_field; }
    // List-source mode: the list and its key and list fields; the editor keeps the key.
    void SetListSource(TDataSource *source);
    TDataSource *ListSource() const { return m_listSource; }
    QString KeyFieldName() const { return m_keyFieldName; }
    void SetKeyFieldName(const QString &name);
    QString ListFieldName() const { return m_listFieldName; }
    void SetListFieldName(const QString &name);
    bool LookupFieldMode() const { return m_lookupMode; }
    // Keeps the key itself instead of writing it into the key fields; editable
    // without a modifiable lookup field.
    bool Standalone() const { return m_standalone; }
    void SetStandalone(bool value);
    // Sets the kept key (stand-alone or list-source mode) and shows its text
    // from the lookup list; not a change of the user's.
    void SetLookupValue(const Variant &value);

    bool CanDeleteText() const { return m_canDeleteText; }
    void SetCanDeleteText(bool value) { m_canDeleteText = value; }
    TShortCut ClearKey() const { return m_clearKey; }
    void SetClearKey(TShortCut value) { m_clearKey = value; }
    TPopupDBLookupListBox *PopupList() const { return m_list; }
    bool Searching() const { return m_searching; }

    // ---- operations ----
    bool CanLookup();
    virtual void ClearKeyValue();
    virtual bool SetKeyValue(const Variant &value);
    virtual void ListLinkChanged();
    // The current key: the main dataset's key fields, or the kept key.
    Variant KeyValue() const;
    QString DisplayTextOfKey();

    void SetEditValue(const Variant &value) override;
    void SetActive(bool value) override;
    void SetReadOnlyValue(bool value) override;
    bool CanEdit() override { return false; }
    void CloseUp(bool accept) override;
    void StepItem(int delta, bool firstAtEnd = false) override;
    void DropDown() override;
    void SyncPopupItem(const QString &text) override;

    std::function<void(TObject *Sender, Variant &Value, bool &Accept)> OnCloseUp;

protected:
    TuxInplaceLookupEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent);
    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;

private:
    TDataSet *searchDataSet() const;
    QString searchField() const;
    QString listKeyFields() const;
    TField *keyField() const;
    void endSearch();
    // The editor holds the key (stand-alone or list-source mode).
    bool keepsKey() const;
    void search(QChar typed);
    void showText(const QString &text);
    void selectAfter(int length);

    bool m_canDeleteText = false;
    TShortCut m_clearKey = 0;
    TPopupDBLookupListBox *m_list = nullptr;
    TField *m_field = nullptr;
    bool m_searching = false;
    QString m_searchText;
    QString m_keyFieldName;
    QString m_listFieldName;
    TDataSource *m_listSource = nullptr;
    Variant m_keyValue = Variant::Null();
    bool m_lookupMode = true;
    bool m_standalone = false;
};
