#pragma once
// The choices the main window asks of the user outside its own controls: a
// value in an input box, the printer before printing, the send-mail dialog
// of the "MAPI" mail setting. TWindowPrompts shows the real dialogs; a test
// answers instead with a subclass installed while it lives
// (TWindowPromptsScope), and WindowPrompts() gives the one installed last.
#include "platform/runtime/hostscope.h"
#include <QString>
#include <QStringList>

class QWidget;

class TWindowPrompts
{
public:
    virtual ~TWindowPrompts() = default;
    // An input box (caption, prompt, value in and out); false when cancelled.
    virtual bool InputQuery(QWidget *parent, const QString &caption, const QString &prompt, QString &value);
    // The printer choice: the CUPS destinations, the default one preselected.
    // Gives the chosen printer, or false when cancelled or none is set up.
    virtual bool ChoosePrinter(QWidget *parent, QString &printer);
    // The send-mail dialog (attachments, body, subject); true when sent.
    virtual bool SendMail(const QStringList &attachments, const QString &text, const QString &subject);
};
using TWindowPromptsScope = THostScope<TWindowPrompts>;

// The prompts installed last, else the real dialogs.
TWindowPrompts &WindowPrompts();
