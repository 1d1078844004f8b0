#pragma once
// TFormDbProps ("Datenbank-Eigenschaften"): the connection of each database
// opened through an access file (file, driver, archive name, login prompt
// and engine parameters), one page per database. Applying a changed page
// closes that database, takes the new settings and writes its access file;
// the caller then opens it again (ReopenDoc, ReopenAppl). The database's
// password stands apart from the other parameters, masked until the user
// reveals it; the dialog adds no folder to the access file.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TDModul;

class TFormDbProps : public QDialog
{
public:
    explicit TFormDbProps(TDModul &dm, QWidget *parent = nullptr);

    QTabWidget *PageControl;
    QWidget *TabSheetDocDB, *TabSheetApplDB;
    QLineEdit *DocEditFileName, *DocEditDriver, *DocEditPath, *DocEditCaption;
    QCheckBox *DocCBLogin;
    QPlainTextEdit *DocMemoParams;
    QLineEdit *DocEditPassword;
    QPushButton *DocBtnShowPassword;
    QLineEdit *ApplEditFileName, *ApplEditDriver, *ApplEditPath;
    QCheckBox *ApplCBLogin;
    QPlainTextEdit *ApplMemoParams;
    QLineEdit *ApplEditPassword;
    QPushButton *ApplBtnShowPassword;
    QPushButton *BtnOk, *BtnApply, *BtnCancel;

    // Set when a database's access file was written: the caller opens it again.
    bool ReopenDoc = false;
    bool ReopenAppl = false;

    // OK and "Übernehmen": writes the changed pages; false when that failed.
    bool ApplyDbProperties();

private:
    TDModul &m_dm;
    bool m_docChanged = false;
    bool m_applChanged = false;
};
