#include "documents/dialogs/forms/deletefiledlg.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlgtypes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

TFormDeleteFileDlg *FormDeleteFileDlg = nullptr;

TFormDeleteFileDlg::TFormDeleteFileDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDeleteFileDlg"));
    setWindowTitle(QStringLiteral("Bestätigen"));
    auto *layout = new QGridLayout(this);
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    LabelMessage = new QLabel(this);
    LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
    LabelMessage->setWordWrap(true);
    LabelMessage->setMinimumWidth(320);
    CBDelFiles = new QCheckBox(QStringLiteral("Datei(en) löschen"), this);
    CBDelFiles->setObjectName(QStringLiteral("CBDelFiles"));
    CBDelConfirm = new QCheckBox(QStringLiteral("Einzeln bestätigen"), this);
    CBDelConfirm->setObjectName(QStringLiteral("CBDelConfirm"));
    CBDelConfirm->setEnabled(false);
    BtnYes = new QPushButton(QStringLiteral("&Ja"), this);
    BtnNo = new QPushButton(QStringLiteral("&Nein"), this);
    BtnHelp = new QPushButton(QStringLiteral("&Hilfe"), this);
    BtnNo->setDefault(true);
    BtnYes->setAutoDefault(false);
    BtnHelp->setAutoDefault(false);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(BtnYes);
    buttons->addWidget(BtnNo);
    buttons->addWidget(BtnHelp);
    layout->addWidget(icon, 0, 0, 1, 1, Qt::AlignTop);
    layout->addWidget(LabelMessage, 0, 1);
    layout->addWidget(CBDelFiles, 1, 1);
    layout->addWidget(CBDelConfirm, 2, 1);
    layout->addLayout(buttons, 3, 0, 1, 2);
    connect(BtnYes, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(BtnNo, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(1050); });
    connect(CBDelFiles, &QCheckBox::clicked, this, [this] { updateStates(); });
    connect(CBDelConfirm, &QCheckBox::clicked, this, [this] { updateStates(); });
}

int TFormDeleteFileDlg::Execute(const QString &question, const QString &fileCaption)
{
    LabelMessage->setText(question);
    CBDelFiles->setText(fileCaption);
    // A disabled file box asks for no deletion, whatever it showed last time.
    if (!CBDelFiles->isEnabled())
        CBDelFiles->setChecked(false);
    updateStates();
    setResult(mrCancel);
    const int result = ShowModal(*this);
    CBDelFiles->setEnabled(true);
    return result == mrYes || result == mrNo ? result : mrCancel;
}

void TFormDeleteFileDlg::reject() { done(mrCancel); }

bool TFormDeleteFileDlg::WarningShown() const { return CBDelFiles->isChecked() && !CBDelConfirm->isChecked(); }

void TFormDeleteFileDlg::updateStates()
{
    CBDelConfirm->setEnabled(CBDelFiles->isChecked());
    QPalette palette = CBDelFiles->palette();
    palette.setColor(QPalette::WindowText, WarningShown() ? QColor(Qt::red) : this->palette().color(QPalette::WindowText));
    palette.setColor(QPalette::ButtonText, WarningShown() ? QColor(Qt::red) : this->palette().color(QPalette::ButtonText));
    CBDelFiles->setPalette(palette);
}
