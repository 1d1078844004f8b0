#include "mainwindow/window/windowprompts.h"
#include "capture/dialogs/mail/sendmailform.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/shell/desktop.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

bool TWindowPrompts::InputQuery(QWidget *parent, const QString &caption, const QString &prompt, QString &value)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
    if (ShowModal(dialog) != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

bool TWindowPrompts::ChoosePrinter(QWidget *parent, QString &printer)
{
    const QString current = shell::defaultPrinter();
    const QStringList names = shell::runForOutput(QStringLiteral("lpstat"), {QStringLiteral("-e")}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (current.isEmpty() && names.isEmpty()) {
        MessageDlg(QStringLiteral("Es ist kein Drucker eingerichtet, es kann nicht gedruckt werden.\n"
                                  "Richten Sie im Drucksystem (CUPS) einen Drucker ein und versuchen Sie es dann erneut."),
                   mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Drucken"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Drucker:"), &dialog));
    auto *printers = new QComboBox(&dialog);
    printers->setEditable(true);
    printers->addItems(names);
    printers->setCurrentText(current);
    layout->addWidget(printers);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (ShowModal(dialog) != QDialog::Accepted)
        return false;
    printer = printers->currentText().trimmed();
    return true;
}

bool TWindowPrompts::SendMail(const QStringList &attachments, const QString &text, const QString &subject)
{
    return ShowSendMailForm(attachments, text, subject);
}

TWindowPrompts &WindowPrompts()
{
    static TWindowPrompts dialogs;
    TWindowPrompts *installed = TWindowPromptsScope::Current();
    return installed ? *installed : dialogs;
}
