#include "capture/dialogs/mail/sendmailform.h"

#include "capture/dialogs/mail/emailcompose.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"
#include "platform/shell/process.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int SendMailHelpContext = 1539;

template <typename W>
W *sendMailNamed(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString withCause(const QString &text, const QString &cause)
{
    return cause.isEmpty() ? text : text + QStringLiteral("\r\r") + cause;
}

} // namespace

TSendMailForm::TSendMailForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SendMailForm"));
    setWindowTitle(QStringLiteral("Senden an EMail-Empfänger"));
    setSizeGripEnabled(true);

    Recipient = sendMailNamed(new QLineEdit(this), "Recipient");
    Recipient->setToolTip(QStringLiteral("Adresse"));
    Recipient->setPlaceholderText(QStringLiteral("Adresse"));
    btnToAdd = sendMailNamed(new QPushButton(QStringLiteral(">"), this), "btnToAdd");
    btnToRemove = sendMailNamed(new QPushButton(QStringLiteral("<"), this), "btnToRemove");
    lbTo = sendMailNamed(new QListWidget(this), "lbTo");
    ToButton = sendMailNamed(new QPushButton(QStringLiteral("&An..."), this), "ToButton");
    Attach = sendMailNamed(new QLineEdit(this), "Attach");
    btnAttachAdd = sendMailNamed(new QPushButton(QStringLiteral(">"), this), "btnAttachAdd");
    btnAttachRemove = sendMailNamed(new QPushButton(QStringLiteral("<"), this), "btnAttachRemove");
    lbAttach = sendMailNamed(new QListWidget(this), "lbAttach");
    AttachButton = sendMailNamed(new QPushButton(QStringLiteral("Anla&ge..."), this), "AttachButton");
    MessageSubject = sendMailNamed(new QLineEdit(this), "MessageSubject");
    MessageSubject->setMaxLength(255);
    MessageText = sendMailNamed(new QPlainTextEdit(this), "MessageText");
    SendMailButton = sendMailNamed(new QPushButton(QStringLiteral("&Senden"), this), "SendMailButton");
    SendMailButton->setDefault(true);
    BtnSendPopup = sendMailNamed(new QToolButton(this), "BtnSendPopup");
    BtnSendPopup->setArrowType(Qt::DownArrow);
    PopupSend = sendMailNamed(new QMenu(this), "PopupSend");
    PopupSendMapi = PopupSend->addAction(QStringLiteral("Über den SMTP-Server senden"));
    PopupSendShellExecute = PopupSend->addAction(QStringLiteral("Mit dem Mailprogramm des Desktops senden"));
    PopupSend->setDefaultAction(PopupSendMapi);
    BtnCancel = sendMailNamed(new QPushButton(QStringLiteral("Abbrechen"), this), "BtnCancel");
    BtnHelp = sendMailNamed(new QPushButton(QStringLiteral("&Überblick"), this), "BtnHelp");
    for (QPushButton *b : {btnToAdd, btnToRemove, btnAttachAdd, btnAttachRemove}) {
        b->setAutoDefault(false);
        b->setFixedWidth(b->sizeHint().height() + 4);
    }
    for (QPushButton *b : {ToButton, AttachButton, BtnCancel, BtnHelp})
        b->setAutoDefault(false);
    lbTo->setMinimumHeight(60);
    lbAttach->setMinimumHeight(60);

    auto *grid = new QGridLayout;
    const auto arrows = [this](QPushButton *add, QPushButton *remove) {
        auto *box = new QVBoxLayout;
        box->addWidget(add);
        box->addWidget(remove);
        box->addStretch();
        return box;
    };
    grid->addWidget(ToButton, 0, 0, Qt::AlignTop);
    grid->addWidget(Recipient, 0, 1, Qt::AlignTop);
    grid->addLayout(arrows(btnToAdd, btnToRemove), 0, 2);
    grid->addWidget(lbTo, 0, 3);
    grid->addWidget(AttachButton, 1, 0, Qt::AlignTop);
    grid->addWidget(Attach, 1, 1, Qt::AlignTop);
    grid->addLayout(arrows(btnAttachAdd, btnAttachRemove), 1, 2);
    grid->addWidget(lbAttach, 1, 3);
    auto *subjectLabel = new QLabel(QStringLiteral("&Betreff:"), this);
    subjectLabel->setBuddy(MessageSubject);
    grid->addWidget(subjectLabel, 2, 0);
    grid->addWidget(MessageSubject, 2, 1, 1, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SendMailButton);
    buttons->addWidget(BtnSendPopup);
    buttons->addStretch();
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnHelp);
    auto *top = new QVBoxLayout(this);
    top->addLayout(grid, 2);
    top->addWidget(MessageText, 3);
    top->addLayout(buttons);
    resize(560, 440);

    connect(btnToAdd, &QPushButton::clicked, this, [this] {
        btnToAddClick();
        Recipient->setFocus();
    });
    connect(Recipient, &QLineEdit::returnPressed, this, [this] { btnToAddClick(); });
    connect(btnToRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(lbTo); });
    connect(btnAttachRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(lbAttach); });
    connect(btnAttachAdd, &QPushButton::clicked, this, [this] { btnAttachAddClick(); });
    connect(AttachButton, &QPushButton::clicked, this, [this] { AttachButtonClick(); });
    connect(ToButton, &QPushButton::clicked, this, [this] { SomeAddressButtonClick(); });
    connect(SendMailButton, &QPushButton::clicked, this, [this] { SendClick(); });
    connect(PopupSendMapi, &QAction::triggered, this, [this] { SendClick(); });
    connect(PopupSendShellExecute, &QAction::triggered, this, [this] { PopupSendShellExecuteClick(); });
    connect(BtnSendPopup, &QToolButton::clicked, this,
            [this] { PopupSend->popup(SendMailButton->mapToGlobal(QPoint(0, SendMailButton->height()))); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(1530); });
    lbTo->installEventFilter(this);
    lbAttach->installEventFilter(this);

    // This dialog is the send dialog: the mail goes out by SMTP once it has
    // recipients, and to the desktop's mail program without any. The full
    // attachment names are kept.
    MapiEmail.ShowDialog = false;
    MapiEmail.UseDefProfile = true;
    MapiEmail.DownLoadFirst = false;
    MapiEmail.NewSession = false;
    MapiEmail.TruncAttFN = false;
    try {
        if (MapiEmail.Logon() != MapiSuccess)
            MessageDlg(withCause(QStringLiteral("Anmeldung am SMTP-Server gescheitert."), MapiEmail.LastErrorText()), mtError,
                       TMsgDlgButtons{mbOK, mbHelp}, SendMailHelpContext);
    } catch (const EMapiUnavailable &e) {
        MessageDlg(withCause(QStringLiteral("Anmeldung am SMTP-Server gescheitert."), e.message()), mtError,
                   TMsgDlgButtons{mbOK, mbHelp}, SendMailHelpContext);
    }
}

TSendMailForm::~TSendMailForm()
{
    MapiEmail.ClearMail();
    try {
        if (MapiEmail.Logoff() != MapiSuccess)
            MessageDlg(QStringLiteral("Abmeldung vom SMTP-Server gescheitert."), mtError, TMsgDlgButtons{mbOK, mbHelp}, SendMailHelpContext);
    } catch (const EMapiUnavailable &) {
        // nothing was logged on
    }
}

QString TSendMailForm::shortenedPath(const QString &path) const
{
    const int width = std::max(120, lbAttach->width() - 2 * lbAttach->frameWidth() - 12);
    return lbAttach->fontMetrics().elidedText(path, Qt::ElideMiddle, width);
}

void TSendMailForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The paths are shortened to the list's width as it is now.
    for (int i = 0; i < lbAttach->count() && i < MapiEmail.Attachment.size(); ++i)
        lbAttach->item(i)->setText(shortenedPath(MapiEmail.Attachment.at(i)));
}

void TSendMailForm::AddAttachment(const QString &path)
{
    MapiEmail.Attachment << path;
    auto *item = new QListWidgetItem(shortenedPath(path), lbAttach);
    item->setToolTip(path);
}

QStringList TSendMailForm::recipientLines() const
{
    QStringList lines;
    for (int i = 0; i < lbTo->count(); ++i)
        lines << lbTo->item(i)->text();
    return lines;
}

void TSendMailForm::btnToAddClick()
{
    const QString text = Recipient->text().trimmed();
    if (text.isEmpty())
        return;
    lbTo->addItem(text);
    Recipient->clear();
}

void TSendMailForm::removeLine(QListWidget *list, int row)
{
    delete list->takeItem(row);
    if (list == lbAttach && row < MapiEmail.Attachment.size())
        MapiEmail.Attachment.removeAt(row);
}

void TSendMailForm::btnRemoveClick(QListWidget *list)
{
    const int row = list->currentRow();
    if (row < 0 || !list->currentItem()->isSelected()) {
        Beep();
        if (list->count() > 0)
            list->setCurrentRow(0);
        list->setFocus();
        return;
    }
    removeLine(list, row);
}

bool TSendMailForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *list = qobject_cast<QListWidget *>(watched);
    if (list && (list == lbTo || list == lbAttach) && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        const int row = list->currentRow();
        if (row < 0 || !list->currentItem()->isSelected()) {
            Beep();
            if (list->count() > 0)
                list->setCurrentRow(0);
        } else {
            removeLine(list, row);
            if (list->count() > 0)
                list->setCurrentRow(std::min(row, list->count() - 1));
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TSendMailForm::btnAttachAddClick()
{
    const QString text = Attach->text().trimmed();
    if (text.isEmpty()) {
        AttachButtonClick();
        return;
    }
    const QString path = ExpandFileName(text);
    if (FileExists(path))
        AddAttachment(path);
    Attach->clear();
    Attach->setFocus();
}

void TSendMailForm::AttachButtonClick()
{
    QFileDialog dialog(this, QStringLiteral("Anlagen hinzufügen"), QString(), QStringLiteral("Alle Dateien (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (ShowModal(dialog) != QDialog::Accepted)
        return;
    for (const QString &f : dialog.selectedFiles())
        AddAttachment(f);
}

void TSendMailForm::SomeAddressButtonClick()
{
    MapiEmail.Recipient = recipientLines();
    const int code = MapiEmail.ShowAddressBook();
    if (code == MapiNotSupported) {
        MessageDlg(MapiEmail.LastErrorText(), mtInformation, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    if (code != MapiSuccess)
        return;
    lbTo->clear();
    lbTo->addItems(MapiEmail.Recipient);
}

void TSendMailForm::SendClick()
{
    if (lbTo->count() == 0 && !Recipient->text().trimmed().isEmpty())
        btnToAddClick();
    MapiEmail.Recipient = recipientLines();
    MapiEmail.SetLongText(MessageText->toPlainText());
    QString subject = MessageSubject->text();
    if (subject.isEmpty())
        subject = QStringLiteral(" ");
    MapiEmail.Subject = subject.left(255);
    int code = MapiSuccess;
    {
        // The server's conversation runs on this thread (a large mail takes its time).
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        code = MapiEmail.SendMapiMail();
    }
    if (code == MapiSuccess) {
        accept();
        return;
    }
    if (MessageDlg(withCause(QStringLiteral("MAPI EMail-Versand gescheitert. Möchten Sie jetzt versuchen, die EMail im "
                                            "Standard-Mailprogramm zu erzeugen?"),
                             MapiEmail.LastErrorText()),
                   mtError, TMsgDlgButtons{mbYes, mbNo, mbHelp}, SendMailHelpContext)
        == mrYes)
        PopupSendShellExecuteClick();
}

void TSendMailForm::PopupSendShellExecuteClick()
{
    const QString uri =
        MailtoUri(recipientLines(), MessageSubject->text(), MapiEmail.Attachment, MessageText->toPlainText());
    QString words;
    if (shell::shellOpen(QStringLiteral("open"), uri, &words) <= 32) {
        MessageDlg(QStringLiteral("Für \"mailto:\"-Adressen ist kein Standard-Mailprogramm eingerichtet."), mtError,
                   TMsgDlgButtons{mbOK}, 0);
        return;
    }
    accept();
}

bool ShowSendMailForm(const QStringList &attachments, const QString &text, const QString &subject)
{
    TSendMailForm form;
    form.MessageSubject->setText(subject);
    QString plain = text;
    form.MessageText->setPlainText(plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    for (const QString &path : attachments)
        form.AddAttachment(path);
    return ShowModal(form) == QDialog::Accepted;
}
