#include "mainwindow/common/passwort.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TPasswortDlg::TPasswortDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PasswortDlg"));
    setWindowTitle(QStringLiteral("Administrator"));
    auto *layout = new QGridLayout(this);
    HinweisLabel = new QLabel(QStringLiteral("Passwort eingeben:"), this);
    layout->addWidget(HinweisLabel, 0, 0, 1, 2);
    PasswortEdit = new QLineEdit(this);
    PasswortEdit->setObjectName(QStringLiteral("PasswortEdit"));
    PasswortEdit->setEchoMode(QLineEdit::Password);
    PasswortEdit->setMaxLength(MaxEntryLength);
    layout->addWidget(PasswortEdit, 1, 0, 1, 2);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    layout->addWidget(OKBtn, 2, 0);
    layout->addWidget(CancelBtn, 2, 1);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TPasswortDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    PasswortEdit->clear();
    PasswortEdit->setFocus();
}
