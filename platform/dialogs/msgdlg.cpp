#include "platform/dialogs/msgdlg.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const char *const kButtonCaptions[] = {"&Ja", "&Nein", "OK", "Abbrechen", "&Abbrechen", "&Wiederholen",
                                       "&Ignorieren", "&Alle", "N&ein für alle", "Ja für &alle", "&Hilfe"};

int defaultResultOf(TMsgDlgButtons buttons)
{
    if (buttons.contains(mbOK))
        return mrOk;
    if (buttons.contains(mbYes))
        return mrYes;
    return buttons.contains(mbRetry) ? mrRetry : mrNone;   // the classic rule: OK, else Yes, else Retry
}

int cancelResultOf(TMsgDlgButtons buttons)
{
    if (buttons.contains(mbCancel))
        return mrCancel;
    if (buttons.contains(mbNo))
        return mrNo;
    return buttons.contains(mbOK) ? mrOk : mrNone;
}

QStyle::StandardPixmap iconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QStyle::SP_MessageBoxWarning;
    case mtError: return QStyle::SP_MessageBoxCritical;
    case mtInformation: return QStyle::SP_MessageBoxInformation;
    case mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    default: return QStyle::SP_CustomBase;
    }
}

// Message texts write "&&" for one "&" (as captions do); the dialog shows one.
QString shownMessageText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] == u'&')
            ++i;
    }
    return out;
}

// The real dialog, used when no handler answers.
int showDialog(const DialogRequest &r, int x, int y)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return r.defaultResult;           // no user interface: take the default answer
    QDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(r.caption);
    auto *outer = new QVBoxLayout(&dlg);
    auto *top = new QHBoxLayout;
    if (iconOf(r.type) != QStyle::SP_CustomBase) {
        auto *icon = new QLabel;
        icon->setPixmap(dlg.style()->standardIcon(iconOf(r.type)).pixmap(32, 32));
        icon->setAlignment(Qt::AlignTop);
        top->addWidget(icon);
    }
    auto *text = new QLabel(shownMessageText(r.text));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(r.text.size() > 120);
    top->addWidget(text, 1);
    outer->addLayout(top);
    auto *row = new QHBoxLayout;
    row->addStretch();
    const int cancel = cancelResultOf(r.buttons);
    for (int b = mbYes; b <= mbHelp; ++b) {
        if (!r.buttons.contains(TMsgDlgBtn(b)))
            continue;
        auto *button = new QPushButton(QString::fromUtf8(kButtonCaptions[b]));
        const int result = ModalResultOf(TMsgDlgBtn(b));
        if (b == mbHelp)
            QObject::connect(button, &QPushButton::clicked, &dlg, [ctx = r.helpContext] { ShowHelpContext(ctx); });
        else
            QObject::connect(button, &QPushButton::clicked, &dlg, [&dlg, result] { dlg.done(result); });
        if (result == r.defaultResult && result != mrNone)
            button->setDefault(true);
        row->addWidget(button);
    }
    row->addStretch();
    outer->addLayout(row);
    // Escape gives the cancel answer; without one the dialog stays.
    QObject::connect(&dlg, &QDialog::rejected, &dlg, [&dlg, cancel] { dlg.setResult(cancel); });
    dlg.adjustSize();
    if (x >= 0 && y >= 0) {
        dlg.move(x, y);
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        dlg.move(screen->availableGeometry().center() - dlg.rect().center());
    }
    dlg.exec();
    return dlg.result() == QDialog::Rejected ? cancel : dlg.result();
}

int run(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext, int x, int y,
        DialogKind kind, const QString &caption)
{
    DialogRequest r;
    r.kind = kind;
    r.caption = caption;
    r.text = message;
    r.type = type;
    r.buttons = buttons;
    r.defaultResult = defaultResultOf(buttons);
    r.helpContext = helpContext;
    return dialogs_detail::dispatch(r, [&] { return showDialog(r, x, y); });
}

} // namespace

QString MsgDlgCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QStringLiteral("Warnung");
    case mtError: return QStringLiteral("Fehler");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Bestätigen");
    default: return ApplicationTitle();
    }
}

int MessageDlg(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext)
{
    return MessageDlgPos(message, type, buttons, helpContext, -1, -1);
}

int MessageDlgPos(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext, int x, int y)
{
    return run(message, type, buttons, helpContext, x, y, DialogKind::MessageDialog, MsgDlgCaption(type));
}

void ShowMessage(const QString &message)
{
    run(message, mtCustom, TMsgDlgButtons{mbOK}, 0, -1, -1, DialogKind::MessageDialog, ApplicationTitle());
}

int ApplicationMessageBox(const QString &text, const QString &caption, int flags)
{
    TMsgDlgButtons buttons;
    QList<int> order;
    switch (flags & 0xF) {
    case MB_OKCANCEL: buttons = {mbOK, mbCancel}; order = {mrOk, mrCancel}; break;
    case MB_ABORTRETRYIGNORE: buttons = {mbAbort, mbRetry, mbIgnore}; order = {mrAbort, mrRetry, mrIgnore}; break;
    case MB_YESNOCANCEL: buttons = {mbYes, mbNo, mbCancel}; order = {mrYes, mrNo, mrCancel}; break;
    case MB_YESNO: buttons = {mbYes, mbNo}; order = {mrYes, mrNo}; break;
    case MB_RETRYCANCEL: buttons = {mbRetry, mbCancel}; order = {mrRetry, mrCancel}; break;
    default: buttons = {mbOK}; order = {mrOk}; break;
    }
    TMsgDlgType type = mtCustom;
    switch (flags & 0xF0) {
    case MB_ICONHAND: type = mtError; break;
    case MB_ICONQUESTION: type = mtConfirmation; break;
    case MB_ICONEXCLAMATION: type = mtWarning; break;
    case MB_ICONASTERISK: type = mtInformation; break;
    default: break;
    }
    const int defIndex = (flags & 0xF00) >> 8;
    DialogRequest r;
    r.kind = DialogKind::MessageBox;
    r.caption = caption.isEmpty() ? ApplicationTitle() : caption;
    r.text = text;
    r.type = type;
    r.buttons = buttons;
    r.defaultResult = order.value(defIndex, order.first());
    return dialogs_detail::dispatch(r, [&] { return showDialog(r, -1, -1); });
}
