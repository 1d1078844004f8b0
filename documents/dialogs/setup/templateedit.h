#pragma once
// TFormTemplateEdit ("Dokument-Vorlage"): edits one TEMPLATE row of the
// current document type, its name and its template file. The document-type
// dialog puts the row into insert or edit state before showing and posts it
// on OK; OK is enabled only for a name that is not blank and an existing file.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TDModul;

class TFormTemplateEdit : public QDialog
{
public:
    explicit TFormTemplateEdit(TDModul &dm, QWidget *parent = nullptr);

    QLineEdit *DBEditTemplateName = nullptr;
    QLineEdit *DBEditFileName = nullptr;
    QPushButton *BtnSearchFile = nullptr;
    QLabel *LabelDoctype = nullptr;
    QPushButton *BtnOk = nullptr, *BtnCancel = nullptr;

    // The open dialog's settings of this showing (set when shown).
    QString DialogFileName() const { return m_dialogFileName; }
    QString DialogFilter() const { return m_dialogFilter; }

    // "Durchsuchen...": the open dialog, a chosen file into the row.
    void SearchFile();
    // OK only for a name that is not blank and an existing template file.
    void CheckOk();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDModul &m_dm;
    QString m_dialogFileName, m_dialogFilter;
};
