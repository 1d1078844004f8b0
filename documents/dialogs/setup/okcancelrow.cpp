#include "documents/dialogs/setup/okcancelrow.h"

#include <QBoxLayout>
#include <QPushButton>

void AddOkCancelRow(QWidget *editor, QBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel)
{
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    ok = new QPushButton(QStringLiteral("OK"), editor);
    ok->setObjectName(QStringLiteral("BtnOk"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Abbrechen"), editor);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}
