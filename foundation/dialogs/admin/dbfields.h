#pragma once
// TFormDBFields: the administrator's dialog over the columns of DOCUMENT.
// It lists every column of the open document query, shows its description
// (document.fld: caption, edit style, record-editor page, search-menu entry,
// visibility) and its structure (name, type, size); structure changes go to
// the database at once (foundation/dmodul/userfields.h), descriptions are
// saved after each applied change. dbfields.cpp builds and fills the form,
// dbfields_apply.cpp checks and applies the changes.
#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;
class TDModul;
class TQvDBField;

class TFormDBFields : public QDialog
{
public:
    // pageCaptions: the record editor's pages in their order (page 0 first).
    TFormDBFields(TDModul &dm, const QStringList &pageCaptions, QWidget *parent = nullptr);

    // What happened, read by the caller after the dialog closed.
    bool StructureChanged = false;
    bool DescriptionsSaved = false;
    bool LayoutAffected = false;

    // The controls (tests fill them as a user would).
    QListWidget *ListBoxFields;
    QTabWidget *PageControl;
    QWidget *TabShView, *TabShField;
    QLineEdit *EditFieldCaption;
    QComboBox *ComboBoxStyle;
    QCheckBox *CBSearchMenu;
    QComboBox *ComboBoxEditFormSite;
    QCheckBox *CBUnVisible;
    QLineEdit *EditFieldName;
    QComboBox *ComboboxFieldType;
    QLineEdit *EditFieldSize;
    QLabel *LabelInfoDefaultField;
    QPushButton *BtnNew, *BtnDelete, *BtnDoChanges, *BtnAbortChanges, *BtnDbLogin, *BtnHelp, *AbbruchBtn;

    void ListBoxFieldsClick();
    void BtnNewClick();
    void BtnDoChangesClick();
    void BtnAbortChangesClick();
    void BtnDeleteClick();
    void BtnDbLoginClick();

    // The style code of what the style list shows for the data type (0..9).
    int StyleCodeShown() const;

private:
    struct TShown
    {
        QString Name, Caption, TypeText, SizeText;
        bool Visible = true;
        int Style = 0;
    };

    void buildForm(const QStringList &pageCaptions);
    void fillList();
    void showColumn(int row);
    void selectColumn(const QString &name);
    void setFieldPropsEnabled(bool enabled);
    void applyDataType(bool keepSelection);
    void fillStyleList();
    void fieldPropChange();
    void setChangeButtons(bool enabled);
    void takeSnapshot();
    int dataTypeOfColumn(int row) const;
    QString columnName(int row) const;
    bool isProtected(int row) const;

    bool validate(bool &structureChanges);
    bool changeStructure(const QString &oldName, const QString &newName, int dataType, int size);
    void reopenQuery();
    // reopenQuery; when that fails, the message and the dialog closed: false.
    bool reopenQueryOrClose();
    void failed(QWidget *page, QWidget *control, const QString &message);

    TDModul &m_dm;
    int m_selected = -1;
    TQvDBField *m_current = nullptr;
    bool m_newField = false;
    bool m_suppress = false;
    TShown m_snapshot;
    QString m_fldPath;
    QStringList m_querySql;
};

// The data type index (0..9) of the list "ComboboxFieldType" for a field
// type, -1 for a type the list does not offer.
int DataTypeIndexOf(int fieldType);
