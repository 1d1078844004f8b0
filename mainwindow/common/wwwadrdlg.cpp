#include "mainwindow/common/wwwadrdlg.h"
#include "platform/dialogs/dialoghook.h"

#include <QApplication>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TwwwAdrDlgForm::TwwwAdrDlgForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wwwAdrDlgForm"));
    setWindowTitle(QStringLiteral("Internet-Adresse öffnen"));
    auto *layout = new QGridLayout(this);
    IconImage = new QLabel(this);
    IconImage->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    layout->addWidget(IconImage, 0, 0, 2, 1, Qt::AlignTop);
    auto *text = new QLabel(QStringLiteral("Geben Sie die Adresse eines Dokumentes oder Computers im Internet ein, das bzw. der "
                                           "geöffnet werden soll."),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text, 0, 1, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral("Internetadressen beginnen in der Regel mit \"http://www.\""), this), 1, 1, 1, 4);
    auto *label = new QLabel(QStringLiteral("&Adresse:"), this);
    AdrEdit = new QLineEdit(QStringLiteral("http://www."), this);
    AdrEdit->setObjectName(QStringLiteral("AdrEdit"));
    AdrEdit->setToolTip(QStringLiteral("Internetadresse oder HTML-Datei"));
    label->setBuddy(AdrEdit);
    layout->addWidget(label, 2, 0);
    layout->addWidget(AdrEdit, 2, 1, 1, 4);
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setDefault(true);
    DurchsuchenBtn = new QPushButton(QStringLiteral("Datei ö&ffnen"), this);
    AbbruchBtn = new QPushButton(QStringLiteral("&Abbrechen"), this);
    HelpBtn = new QPushButton(QStringLiteral("&Hilfe"), this);
    layout->addWidget(OkBtn, 3, 1);
    layout->addWidget(DurchsuchenBtn, 3, 2);
    layout->addWidget(AbbruchBtn, 3, 3);
    layout->addWidget(HelpBtn, 3, 4);
    layout->setColumnStretch(1, 1);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(AbbruchBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(DurchsuchenBtn, &QPushButton::clicked, this, [this] { DurchsuchenBtnClick(); });
    connect(HelpBtn, &QPushButton::clicked, this, [] { ShowHelpContext(1016); });
    resize(460, sizeHint().height());
}

void TwwwAdrDlgForm::DurchsuchenBtnClick()
{
    const QString text = AdrEdit->text();
    QFileDialog dialog(this, QStringLiteral("Öffnen"), QString(),
                       QStringLiteral("HTLM-Dokument (*.htm *.html);;Alle Dateien (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) && !text.isEmpty()) {
        const QFileInfo info(text);
        if (info.dir().exists())
            dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    if (ShowModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        AdrEdit->setText(dialog.selectedFiles().constFirst());
}
