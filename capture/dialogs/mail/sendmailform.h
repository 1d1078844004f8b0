#pragma once
// TSendMailForm ("Senden an EMail-Empfänger"): recipients, further
// attachments, subject and text of a mail with document files attached; sent
// by TEmail, or handed to the desktop's mail program as a "mailto:" address.
// The attachment paths live in MapiEmail.Attachment, index for index with the
// lines of lbAttach.
#include "capture/dialogs/mail/email.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class TSendMailForm : public QDialog
{
public:
    explicit TSendMailForm(QWidget *parent = nullptr);
    ~TSendMailForm() override;

    void AddAttachment(const QString &path);

    QLineEdit *Recipient = nullptr;
    QPushButton *btnToAdd = nullptr, *btnToRemove = nullptr, *ToButton = nullptr;
    QListWidget *lbTo = nullptr;
    QLineEdit *Attach = nullptr;
    QPushButton *btnAttachAdd = nullptr, *btnAttachRemove = nullptr, *AttachButton = nullptr;
    QListWidget *lbAttach = nullptr;
    QLineEdit *MessageSubject = nullptr;
    QPlainTextEdit *MessageText = nullptr;
    QPushButton *SendMailButton = nullptr;
    QToolButton *BtnSendPopup = nullptr;
    QMenu *PopupSend = nullptr;
    QAction *PopupSendMapi = nullptr, *PopupSendShellExecute = nullptr;
    QPushButton *BtnCancel = nullptr, *BtnHelp = nullptr;
    TEmail MapiEmail;

    void btnToAddClick();
    void btnRemoveClick(QListWidget *list);
    void btnAttachAddClick();
    void AttachButtonClick();
    void SomeAddressButtonClick();
    void SendClick();
    void PopupSendShellExecuteClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void removeLine(QListWidget *list, int row);
    QString shortenedPath(const QString &path) const;
    QStringList recipientLines() const;
};

// Shows the dialog with these attachments, text and subject; true when the
// mail was sent (or handed to the mail program).
bool ShowSendMailForm(const QStringList &attachments, const QString &text, const QString &subject);
