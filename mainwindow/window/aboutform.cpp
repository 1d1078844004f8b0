// The about box (aboutform.h).
#include "mainwindow/window/aboutform.h"
#include "mainwindow/common/infoform.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/textcodec.h"
#include "platform/shell/process.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

void OpenMakerAddress(const QString &address)
{
    QString failure;
    if (shell::shellOpen(QStringLiteral("open"), address, &failure) > 32)
        return;
    MessageDlg(QStringLiteral("Die Adresse ") + address + QStringLiteral(" konnte nicht geöffnet werden.")
                   + (failure.isEmpty() ? QString() : QStringLiteral("\n") + failure),
               mtError, TMsgDlgButtons{mbOK}, 0);
}

namespace {

// A label that runs an action when clicked.
class TLinkLabel : public QLabel
{
public:
    TLinkLabel(std::function<void()> click, QWidget *parent) : QLabel(parent), m_click(std::move(click))
    {
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("color: #0000c0; text-decoration: underline;"));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (m_click)
            m_click();
    }

private:
    std::function<void()> m_click;
};

} // namespace

QString MakerHomePage() { return QStringLiteral("https://www.quarvo.example/"); }
QString MakerSupportMailAddress() { return QStringLiteral("support@quarvo.example"); }

QString MailtoUrl(const QString &address, const QString &subject)
{
    // RFC 6068: the address with "@" kept, the header value with every
    // character outside the unreserved set percent-encoded as UTF-8.
    return QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(address, "@"))
           + QStringLiteral("?subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject));
}

QString SupportMailUrl()
{
    return MailtoUrl(MakerSupportMailAddress(), ProductTitle + QStringLiteral(" Support-Anfrage"));
}

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    const QFileInfo program(QCoreApplication::applicationFilePath());
    auto *layout = new QGridLayout(this);
    ImageIcon = new QLabel(this);
    ImageIcon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    ImageIcon->setToolTip(QStringLiteral("Die Welt der Dokumente"));
    layout->addWidget(ImageIcon, 0, 0, 3, 1, Qt::AlignTop);

    auto *nameRow = new QHBoxLayout;
    LabelShortName = new QLabel(ProductName, this);
    LabelShortName->setToolTip(QStringLiteral("Projektorientierter Zugriff"));
    QFont big = LabelShortName->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    LabelShortName->setFont(big);
    LabelNameSuffix = new QLabel(ProductEdition, this);
    QFont suffix = big;
    suffix.setBold(false);
    LabelNameSuffix->setFont(suffix);
    // The short version: major and minor number.
    LabelVersion = new QLabel(VersionString.section(u'.', 0, 1), this);
    LabelVersion->setFont(suffix);
    nameRow->addWidget(LabelShortName);
    nameRow->addWidget(LabelNameSuffix);
    nameRow->addSpacing(10);
    nameRow->addWidget(LabelVersion);
    nameRow->addStretch();
    layout->addLayout(nameRow, 0, 1, 1, 3);

    LabelFileVersion = new QLabel(QStringLiteral("Version: ") + VersionString, this);
    LabelFileVersion->setObjectName(QStringLiteral("LabelFileVersion"));
    LabelFileVersion->setToolTip(QLocale().toString(program.lastModified(), QLocale::ShortFormat));
    LabelVersion->setToolTip(LabelFileVersion->text());
    layout->addWidget(LabelFileVersion, 1, 1, 1, 3);

    WwwLabel = new TLinkLabel([this] { WwwLabelClick(); }, this);
    WwwLabel->setText(QStringLiteral("Internet ") + MakerHomePage());
    WwwLabel->setToolTip(QStringLiteral("Homepage öffnen"));
    MailLabel = new TLinkLabel([this] { MailLabelClick(); }, this);
    MailLabel->setText(QStringLiteral("EMail ") + MakerSupportMailAddress());
    MailLabel->setToolTip(QStringLiteral("Supportanfrage per EMail senden"));
    layout->addWidget(WwwLabel, 2, 1, 1, 3);
    layout->addWidget(MailLabel, 3, 1, 1, 3);

    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setToolTip(QStringLiteral("Infofenster schließen"));
    OkBtn->setDefault(true);
    KontaktBtn = new QPushButton(QStringLiteral("&Kontakt"), this);
    KontaktBtn->setToolTip(QStringLiteral("Liste der Quarvo- Vertriebspartner"));
    SysInfoBtn = new QPushButton(QStringLiteral("&Information"), this);
    SysInfoBtn->setToolTip(QStringLiteral("Informationen zur geöffneten Datenbank"));
    layout->addWidget(OkBtn, 4, 1);
    layout->addWidget(KontaktBtn, 4, 2);
    layout->addWidget(SysInfoBtn, 4, 3);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(KontaktBtn, &QPushButton::clicked, this, [this] { KontaktBtnClick(); });
    connect(SysInfoBtn, &QPushButton::clicked, this, [this] {
        if (OnSysInfo)
            OnSysInfo();
    });
    setWindowTitle(QStringLiteral("Info über ") + ProductTitle + QStringLiteral(" ") + VersionString);
}

void TAboutForm::WwwLabelClick() { OpenMakerAddress(MakerHomePage()); }

void TAboutForm::MailLabelClick() { OpenMakerAddress(SupportMailUrl()); }

void TAboutForm::KontaktBtnClick()
{
    const QString file = ProgramPath + QStringLiteral("KONTAKT.ITM");
    QString text;
    try {
        text = ReadTextFile(file);
    } catch (const Exception &e) {
        MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    TInfoForm info(this);
    info.setWindowTitle(ProductName + QStringLiteral(" Kontaktpartner"));
    info.InfoMemo->clear();
    info.InfoMemo->setPlainText(text);
    QFont font = info.InfoMemo->font();
    font.setPointSize(10);
    info.InfoMemo->setFont(font);
    ShowModal(info);
}
