#pragma once
// The login of a server database, "Datenbank-Anmeldung": asked when a
// database whose access file says LoginPrompt=1 is opened (the session's
// OnLogin, which the main window sets at start). It shows the database, takes
// user name and password, the ones of the access file filled in.
#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class TDatabase;

class TDbLoginForm : public QDialog
{
public:
    // database: what the form names (the database's alias and where it is).
    TDbLoginForm(const QString &database, const QString &userName, const QString &password, QWidget *parent = nullptr);

    QLabel *LabelDatabase = nullptr;
    QLabel *LabelRefusal = nullptr;   // why the server refused the last try; hidden on the first
    QLineEdit *EditUserName = nullptr;
    QLineEdit *EditPassword = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;
};

// Asks the login of db in TDbLoginForm: "USER NAME" and "PASSWORD" of
// loginParams are shown and, after OK, replaced by what was entered (added
// when missing). False when the user cancelled. After a refused try the form
// says why and the user types the password again.
bool AskDatabaseLogin(const TDatabase &db, QStringList &loginParams, QWidget *parent = nullptr);
