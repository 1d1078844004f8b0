#include "documents/dialogs/setup/registrationpage.h"
#include "documents/dialogs/setup/registrationlist.h"

#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/infoform.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kHelpContext = 11450;

QAction *menuAction(QMenu *menu, const QString &caption, bool checkable = false)
{
    QAction *a = menu->addAction(caption);
    a->setCheckable(checkable);
    a->setProperty("helpContext", kHelpContext);
    return a;
}

} // namespace

TApplRegistrationPage::TApplRegistrationPage(TDModul &dm, QWidget *parent) : QWidget(parent), m_dm(dm)
{
    ApplListBox = new TApplicationCheckListBox(this);
    ApplListBox->setObjectName(QStringLiteral("ApplListBox"));
    ApplListBox->ApplInfos.IncludeExtensions = {QStringLiteral(".dwg"), QStringLiteral(".prt"), QStringLiteral(".pdf")};
    ApplListBox->setContextMenuPolicy(Qt::CustomContextMenu);

    BtnApplListBox = new QPushButton(QStringLiteral("Tabelle"), this);
    BtnApplListBox->setObjectName(QStringLiteral("BtnApplListBox"));

    PopupApplList = new QMenu(this);
    ActApplProperty = menuAction(PopupApplList, QStringLiteral("Eigenschaften"));
    ActApplFileProperty = menuAction(PopupApplList, QStringLiteral("Datei-Eigenschaften"));
    PopupApplList->addSeparator();
    ActApplShowIcons = menuAction(PopupApplList, QStringLiteral("Symbole anzeigen"), true);
    ActApplOnlyDefault = menuAction(PopupApplList, QStringLiteral("Nur Standardanwendungen"), true);
    PopupApplList->addSeparator();
    ActApplSelectAll = menuAction(PopupApplList, QStringLiteral("Alles markieren"));
    ActApplSelectNo = menuAction(PopupApplList, QStringLiteral("Markierung aufheben"));
    ActApplShowIcons->setChecked(ApplListBox->ApplInfos.ShowIcons);
    ActApplOnlyDefault->setChecked(ApplListBox->ApplInfos.OnlyDefault);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnApplListBox);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ApplListBox, 1);
    layout->addLayout(buttons);

    connect(PopupApplList, &QMenu::aboutToShow, this, [this] { updateMenuStates(); });
    connect(BtnApplListBox, &QPushButton::clicked, this, [this] {
        PopupApplList->popup(BtnApplListBox->mapToGlobal(QPoint(0, BtnApplListBox->height())));
    });
    connect(ApplListBox, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupApplList->popup(ApplListBox->viewport()->mapToGlobal(pos));
    });
    connect(ActApplProperty, &QAction::triggered, this, [this] { showProperties(); });
    connect(ActApplFileProperty, &QAction::triggered, this, [this] {
        ApplListBox->ApplInfos.RegApplInfo().ShowProperties(QString());
    });
    connect(ActApplShowIcons, &QAction::triggered, this, [this](bool on) {
        ApplListBox->ApplInfos.ShowIcons = on;
        ApplListBox->ApplyIconSettings();
    });
    connect(ActApplOnlyDefault, &QAction::triggered, this, [this](bool on) {
        ApplListBox->ApplInfos.OnlyDefault = on;
        ApplListBox->UpdateItems();
    });
    connect(ActApplSelectAll, &QAction::triggered, this, [this] { ApplListBox->SetAllChecked(true); });
    connect(ActApplSelectNo, &QAction::triggered, this, [this] { ApplListBox->SetAllChecked(false); });
}

bool TApplRegistrationPage::IsCommonExtension(const QString &extension)
{
    QString ext = extension.toLower();
    if (ext.startsWith(u'.'))
        ext.remove(0, 1);
    static const QStringList common{QStringLiteral("bmp"), QStringLiteral("doc"), QStringLiteral("htm"),
                                    QStringLiteral("pdf"), QStringLiteral("txt"), QStringLiteral("xls")};
    return common.contains(ext);
}

void TApplRegistrationPage::PreparePage()
{
    TRegApplicationList &infos = ApplListBox->ApplInfos;
    infos.IgnoreExtensions = QStringList{QStringLiteral(".lnk"), QStringLiteral(".bfc")} + m_dm.ApplTypeExtensions();
    ApplListBox->UpdateItems();
    for (int i = 0; i < infos.Extensions.size(); ++i)
        if (IsCommonExtension(infos.Extensions[i]))
            ApplListBox->SetChecked(i, true);
}

void TApplRegistrationPage::updateMenuStates()
{
    const int row = ApplListBox->currentRow();
    ApplListBox->ApplInfos.SetRegApplIndex(row);
    const bool selected = row >= 0 && ApplListBox->ApplInfos.RegApplIndex() == row;
    ActApplProperty->setEnabled(selected);
    ActApplFileProperty->setEnabled(ActApplProperty->isEnabled()
                                    && FileExists(ApplListBox->ApplInfos.RegApplInfo().OpenCommand.Program));
}

void TApplRegistrationPage::showProperties()
{
    const TRegApplicationInfo &info = ApplListBox->ApplInfos.RegApplInfo();
    QStringList lines;
    ApplListBox->ApplInfos.GetInfoText(lines);
    TInfoForm form(this);
    form.setWindowTitle(QStringLiteral("Eigenschaften der Anwendung ") + info.Caption);
    form.InfoMemo->setPlainText(lines.join(u'\n'));
    ShowModal(form);
}

bool TApplRegistrationPage::RegisterApplications()
{
    TRegApplicationList &infos = ApplListBox->ApplInfos;
    for (int i = 0; i < ApplListBox->count(); ++i) {
        if (!ApplListBox->Checked(i))
            continue;
        infos.SetRegApplIndex(i);
        if (m_dm.RegisterApplication(infos.RegApplInfo()) == TDModul::TRegistration::Refused)
            return false;
    }
    if (!m_dm.HasDocTypeLetter(QStringLiteral("W"))) {
        for (int i = 0; i < infos.Extensions.size(); ++i) {
            if (infos.Extensions[i] != QLatin1String(".htm"))
                continue;
            if (MessageDlg(QStringLiteral("Sie haben keinen Internet-Browser ausgewählt. Soll jetzt der Browser \"")
                               + infos.Captions[i] + QStringLiteral("\" eingerichtet werden?"),
                           mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
                == mrYes) {
                infos.SetRegApplIndex(i);
                if (m_dm.RegisterApplication(infos.RegApplInfo()) == TDModul::TRegistration::Refused)
                    return false;
            }
            break;
        }
    }
    if (!m_dm.HasDocTypeLetter(QStringLiteral("M"))
        && MessageDlg(QStringLiteral("Möchten Sie einen Dokumenttyp für eMails einrichten?\n"
                                     "Sie können dann Ihre Mails aus Thunderbird, Evolution, KMail und "
                                     "anderen Mailprogrammen einfach per Drag&Drop in ")
                          + ProductTitle + QStringLiteral(" übernehmen."),
                      mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
               == mrYes)
        m_dm.CreateMailDocumentType(QStringLiteral("eMail"));
    return true;
}
