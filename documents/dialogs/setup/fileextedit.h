#pragma once
// TFormFileExtEdit ("Weitere Dateitypen"): edits one APPLEXT row of the
// current document type, a further extension with its filter name and, for a
// type under user-defined control, the further commands run on importing and
// exporting. The document-type dialog puts the row into insert or edit state
// before showing and posts it on OK.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TDModul;

class TFormFileExtEdit : public QDialog
{
public:
    explicit TFormFileExtEdit(TDModul &dm, QWidget *parent = nullptr);

    QLineEdit *DBEditFileExt = nullptr;
    QLineEdit *DBEditFilterName = nullptr;
    QWidget *PanelCmd = nullptr;
    QCheckBox *DBCBImportCmd = nullptr, *DBCBExportCmd = nullptr;
    QComboBox *LookupImportCmd = nullptr, *LookupExportCmd = nullptr;
    QPushButton *BtnOk = nullptr, *BtnCancel = nullptr;

    // OK only for an extension that is not blank and a command chosen for each ticked box.
    void CheckOk();
    // Leaving the extension: an empty filter name becomes "<EXT>-Datei".
    void ProposeFilterName();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillLookups();
    void storeLookup(QComboBox *lookup, const QString &field);

    TDModul &m_dm;
    bool m_filling = false;
};
