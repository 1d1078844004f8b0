#include "mainwindow/common/loginform.h"
#include "foundation/base/apitools.h"
#include "platform/dialogs/dialoghook.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

std::function<QString()> SystemUserName = [] {
    QString name;
    GetWindowsUserName(name);
    return name;
};

TLoginForm::TLoginForm(const QStringList &users, QWidget *parent) : QDialog(parent), m_users(users)
{
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Anmeldung"));
    auto *layout = new QGridLayout(this);
    LabelHinweis = new QLabel(QStringLiteral("Ihr Anmeldename am System konnte nicht festgestellt werden"), this);
    layout->addWidget(LabelHinweis, 0, 0, 1, 2);
    UserNameLabel = new QLabel(QStringLiteral("Benutzername"), this);
    layout->addWidget(UserNameLabel, 1, 0);
    UserNameCoBox = new QComboBox(this);
    UserNameCoBox->setObjectName(QStringLiteral("UserNameCoBox"));
    UserNameCoBox->setEditable(true);
    UserNameCoBox->setInsertPolicy(QComboBox::NoInsert);
    QStringList sorted = users;
    sorted.sort(Qt::CaseInsensitive);
    UserNameCoBox->addItems(sorted);
    UserNameCoBox->setCurrentIndex(-1);
    UserNameCoBox->setEditText(QString());
    UserNameCoBox->setMinimumWidth(220);
    UserNameLabel->setBuddy(UserNameCoBox);
    layout->addWidget(UserNameCoBox, 1, 1);
    auto *buttons = new QHBoxLayout;
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setDefault(true);
    OkBtn->setEnabled(false);
    AbbruchBtn = new QPushButton(QStringLiteral("&Beenden"), this);
    HilfeBtn = new QPushButton(QStringLiteral("&Überblick"), this);
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(AbbruchBtn);
    buttons->addWidget(HilfeBtn);
    layout->addLayout(buttons, 2, 0, 1, 2);
    // A name of blanks only is no name.
    connect(UserNameCoBox, &QComboBox::editTextChanged, this,
            [this](const QString &text) { OkBtn->setEnabled(!text.trimmed().isEmpty()); });
    connect(OkBtn, &QPushButton::clicked, this, [this] {
        if (!UserName().isEmpty())
            accept();
    });
    connect(AbbruchBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HilfeBtn, &QPushButton::clicked, this, [] { ShowHelpContext(1940); });
}

QString TLoginForm::UserName() const
{
    const QString entry = UserNameCoBox->currentText().trimmed();
    for (const QString &user : m_users)
        if (user.compare(entry, Qt::CaseInsensitive) == 0)
            return user;
    return entry;
}

QStringList UserListWith(const QStringList &users, const QString &name, bool &added)
{
    QStringList list;
    for (const QString &user : users)
        if (!user.trimmed().isEmpty())
            list << user;
    added = false;
    if (!name.isEmpty() && !list.contains(name, Qt::CaseInsensitive)) {
        list << name;
        added = true;
    }
    list.sort(Qt::CaseInsensitive);
    return list;
}

