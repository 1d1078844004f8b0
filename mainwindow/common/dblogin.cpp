// The login of a server database (see dblogin.h).
#include "mainwindow/common/dblogin.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialoghook.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The value of "NAME=value" in a parameter list ("" when missing).
QString loginValue(const QStringList &params, const QString &name)
{
    for (const QString &line : params)
        if (line.section(u'=', 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.section(u'=', 1);
    return QString();
}

void setLoginValue(QStringList &params, const QString &name, const QString &value)
{
    for (QString &line : params)
        if (line.section(u'=', 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            line = name + u'=' + value;
            return;
        }
    params << name + u'=' + value;
}

} // namespace

TDbLoginForm::TDbLoginForm(const QString &database, const QString &userName, const QString &password, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DbLoginForm"));
    setWindowTitle(QStringLiteral("Datenbank-Anmeldung"));
    auto *layout = new QVBoxLayout(this);
    LabelDatabase = new QLabel(QStringLiteral("Datenbank: ") + database, this);
    LabelDatabase->setObjectName(QStringLiteral("LabelDatabase"));
    LabelDatabase->setTextFormat(Qt::PlainText);
    layout->addWidget(LabelDatabase);
    LabelRefusal = new QLabel(this);
    LabelRefusal->setObjectName(QStringLiteral("LabelRefusal"));
    LabelRefusal->setTextFormat(Qt::PlainText);
    LabelRefusal->setWordWrap(true);
    LabelRefusal->hide();
    layout->addWidget(LabelRefusal);
    auto *form = new QFormLayout;
    EditUserName = new QLineEdit(userName, this);
    EditUserName->setObjectName(QStringLiteral("EditUserName"));
    EditPassword = new QLineEdit(password, this);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("&Benutzername:"), EditUserName);
    form->addRow(QStringLiteral("&Passwort:"), EditPassword);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    BtnOk = new QPushButton(QStringLiteral("&OK"), this);
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // With the user known, the password is what is left to type.
    (userName.isEmpty() ? EditUserName : EditPassword)->setFocus();
    setMinimumWidth(360);
}

bool AskDatabaseLogin(const TDatabase &db, QStringList &loginParams, QWidget *parent)
{
    QString where = db.paramValue(QStringLiteral("SERVER NAME"));
    if (where.isEmpty())
        where = db.paramValue(QStringLiteral("DATABASE NAME"));
    const QString database = where.isEmpty() ? db.DatabaseName : db.DatabaseName + QStringLiteral(" (") + where + u')';
    TDbLoginForm form(database, loginValue(loginParams, QStringLiteral("USER NAME")),
                      loginValue(loginParams, QStringLiteral("PASSWORD")), parent);
    if (const QString refusal = db.loginRefusal(); !refusal.isEmpty()) {
        form.LabelRefusal->setText(QStringLiteral("Die Anmeldung ist fehlgeschlagen. Bitte geben Sie Benutzername und "
                                                  "Passwort noch einmal ein.\n")
                                   + refusal);
        form.LabelRefusal->show();
        form.EditPassword->setFocus();
    }
    if (ShowModal(form) != QDialog::Accepted)
        return false;
    setLoginValue(loginParams, QStringLiteral("USER NAME"), form.EditUserName->text().trimmed());
    setLoginValue(loginParams, QStringLiteral("PASSWORD"), form.EditPassword->text());
    return true;
}
