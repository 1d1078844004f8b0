#pragma once
// The login dialog "Anmeldung": asks for a user name when the program cannot
// take the system's login name. The names of the user list are offered; OK
// takes the list's spelling of a name typed in other letter case.
#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TLoginForm : public QDialog
{
public:
    explicit TLoginForm(const QStringList &users, QWidget *parent = nullptr);

    QLabel *LabelHinweis = nullptr;
    QLabel *UserNameLabel = nullptr;
    QComboBox *UserNameCoBox = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *AbbruchBtn = nullptr;
    QPushButton *HilfeBtn = nullptr;

    // The name OK takes: the list's spelling when the list holds it (any
    // letter case), else the trimmed entry.
    QString UserName() const;

private:
    QStringList m_users;
};

// The user name the start takes: the system's login name. Tests replace it.
extern std::function<QString()> SystemUserName;

// A user list's lines, and the list with name added when it lacks it (any
// letter case), sorted; added tells whether it was added.
QStringList UserListWith(const QStringList &users, const QString &name, bool &added);
