// The assistant's window: the notebook, the part boxes, moving between the
// pages and closing. The pages themselves are built, loaded and stored in
// setupassistent_pages.cpp.
#include "documents/dialogs/setup/setupassistent.h"
#include "documents/dialogs/setup/registrationpage.h"
#include "documents/dialogs/setup/setuphost.h"

#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/helpform.h"
#include "mainwindow/common/optionen.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QBitmap>
#include <QFrame>
#include <QVBoxLayout>

namespace {

const QString kAssistantTitle = QStringLiteral("Einrichtungsassistent");

// The start page's picture: a double click switches its transparency.
class TLogoLabel : public QLabel
{
public:
    using QLabel::QLabel;
    std::function<void()> OnDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (OnDoubleClick)
            OnDoubleClick();
        event->accept();
    }
};

} // namespace

TFormSetupAssistent::TFormSetupAssistent(TDModul &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormSetupAssistent"));
    setWindowTitle(kAssistantTitle);
    AdminIniFile = AdminIniPath();

    Notebook = new QStackedWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    buildStartPage();
    buildDocumentPage();
    {
        auto *page = new QWidget(Notebook);
        page->setObjectName(QStringLiteral("PageProgram"));
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(QStringLiteral("<b>Anwendungsprogramme einrichten</b>"), page));
        auto *hint = new QLabel(QStringLiteral("Markieren Sie bitte die Programme, deren Dateien Sie mit Quarvo verwalten "
                                               "möchten. Jedes markierte Programm wird mit 'Weiter' als Dokumenttyp eingerichtet."),
                                page);
        hint->setWordWrap(true);
        layout->addWidget(hint);
        ProgramPage = new TApplRegistrationPage(m_dm, page);
        ProgramPage->setObjectName(QStringLiteral("ProgramPage"));
        ProgramPage->layout()->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(ProgramPage, 1);
        Notebook->addWidget(page);
    }
    buildDatabasePage();
    buildSecurityPage();
    buildUserPage();
    buildLinkPage();
    buildEndPage();
    buildButtons();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Notebook, 1);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnHelp);
    buttons->addStretch();
    buttons->addWidget(BtnPrev);
    buttons->addWidget(BtnNext);
    buttons->addWidget(BtnFinish);
    buttons->addSpacing(12);
    buttons->addWidget(BtnClose);
    layout->addLayout(buttons);
    resize(620, 440);
    move(10, 10);

    placeLogo();

    // A first start ticks the parts a new installation needs: everything on
    // its first workstation, the programs and links on any further one.
    if (FirstRun) {
        if (AdminCfg.FirstClient) {
            setPartBoxes(true);
        } else {
            CheckAppl->setChecked(true);
            CheckLinks->setChecked(true);
        }
    }
    showPage(PageStart);
    updateNextEnabled();
}

TFormSetupAssistent::~TFormSetupAssistent()
{
    returnHelpWindow();
}

void TFormSetupAssistent::buildButtons()
{
    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    BtnHelp = button("BtnHelp", QStringLiteral("Überblick"));
    BtnPrev = button("BtnPrev", QStringLiteral("<<  Zurück"));
    BtnNext = button("BtnNext", QStringLiteral("Weiter  >>"));
    BtnFinish = button("BtnFinish", QStringLiteral("Fertigstellen"));
    BtnClose = button("BtnClose", QStringLiteral("Abbrechen"));
    // Enter moves on, as the button that stands for it shows.
    BtnNext->setDefault(true);
    connect(BtnNext, &QPushButton::clicked, this, [this] { BtnNextClick(); });
    connect(BtnPrev, &QPushButton::clicked, this, [this] { BtnPrevClick(); });
    connect(BtnFinish, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, [this] { showHelp(HelpContextOfPage(CurrentPage())); });
}

void TFormSetupAssistent::placeLogo()
{
    const QString file = ProgramPath + QStringLiteral("logodisk.bmp");
    QPixmap picture;
    if (!QFileInfo::exists(file) || !picture.load(file) || picture.isNull()) {
        ImageLogo->hide();
        return;
    }
    ImageLogo->setToolTip(file);
    int width = picture.width(), height = picture.height();
    if (width > 170)
        FitSizeIntoBox(200, Notebook->sizeHint().height(), picture.width(), picture.height(), false, width, height);
    const QPixmap scaled = picture.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Transparent: the colour of the lower left pixel is left out.
    const auto show = [this, scaled] {
        QPixmap shown = scaled;
        if (m_logoTransparent && !scaled.isNull()) {
            const QImage image = scaled.toImage();
            shown.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, image.height() - 1))));
        }
        ImageLogo->setPixmap(shown);
    };
    show();
    static_cast<TLogoLabel *>(ImageLogo)->OnDoubleClick = [this, show] {
        m_logoTransparent = !m_logoTransparent;
        show();
    };
    ImageLogo->setFixedSize(width, height);
    ImageLogo->show();
}

void TFormSetupAssistent::buildStartPage()
{
    auto *page = new QWidget(Notebook);
    page->setObjectName(QStringLiteral("PageStart"));
    auto *logo = new TLogoLabel(page);
    logo->setObjectName(QStringLiteral("ImageLogo"));
    logo->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    logo->hide();
    ImageLogo = logo;
    auto *panel = new QWidget(page);
    panel->setObjectName(QStringLiteral("PanelStartParts"));
    auto *right = new QVBoxLayout(panel);
    right->setContentsMargins(0, 0, 0, 0);
    LabelIntro = new QLabel(QStringLiteral(
        "<b>Quarvo Einrichtungs-Assistent</b><br><br>"
        "Der Assistent hilft Ihnen, Quarvo für Ihre Arbeit einzurichten. "
        "Markieren Sie bitte die Einstellungen, die Sie jetzt bearbeiten möchten, "
        "und klicken Sie dann auf 'Weiter'."), panel);
    LabelIntro->setObjectName(QStringLiteral("LabelIntro"));
    LabelIntro->setWordWrap(true);
    const auto box = [panel](const char *name, const QString &caption) {
        auto *b = new QCheckBox(caption, panel);
        b->setObjectName(QLatin1String(name));
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        return b;
    };
    CheckDocument = box("CheckDocument", QStringLiteral("Dokument-Einstellungen"));
    CheckAppl = box("CheckAppl", QStringLiteral("Anwendungsprogramme einrichten"));
    CheckDatabase = box("CheckDatabase", QStringLiteral("Datenbank-Einstellungen"));
    CheckAdmin = box("CheckAdmin", QStringLiteral("Sicherheit und Administration"));
    CheckLinks = box("CheckLinks", QStringLiteral("Verknüpfungen"));
    CheckShowHelp = box("CheckShowHelp", QStringLiteral("Hilfe anzeigen"));

    PopupChecks = new QMenu(this);
    ActCheckAll = PopupChecks->addAction(QStringLiteral("&Alles markieren"));
    ActCheckNone = PopupChecks->addAction(QStringLiteral("&Markierungen aufheben"));
    connect(ActCheckAll, &QAction::triggered, this, [this] { setPartBoxes(true); });
    connect(ActCheckNone, &QAction::triggered, this, [this] { setPartBoxes(false); });

    right->addWidget(LabelIntro);
    right->addSpacing(12);
    for (QCheckBox *b : {CheckDocument, CheckAppl, CheckDatabase, CheckAdmin, CheckLinks}) {
        right->addWidget(b);
        connect(b, &QCheckBox::toggled, this, [this] { updateNextEnabled(); });
    }
    right->addSpacing(12);
    right->addWidget(CheckShowHelp);
    right->addStretch();
    for (QCheckBox *b : {CheckDocument, CheckAppl, CheckDatabase, CheckAdmin, CheckLinks, CheckShowHelp})
        connect(b, &QWidget::customContextMenuRequested, this,
                [this, b](const QPoint &pos) { PopupChecks->popup(b->mapToGlobal(pos)); });
    connect(CheckShowHelp, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            closeHelp();
    });
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(ImageLogo, 0, Qt::AlignTop);
    // The text stands 30 pixels right of the picture.
    layout->setSpacing(30);
    layout->addWidget(panel, 1);
    Notebook->addWidget(page);
}

void TFormSetupAssistent::buildEndPage()
{
    auto *page = new QWidget(Notebook);
    page->setObjectName(QStringLiteral("PageEnd"));
    auto *text = new QLabel(QStringLiteral(
        "<b>Die Einrichtung ist abgeschlossen.</b><br><br>"
        "Sie können alle Einstellungen später im Menü \"Ansicht - Optionen\" ändern: "
        "unter \"Auswahllisten\", \"Dokumenttyp\", \"Assistent\", \"Administrator\" "
        "und \"Admin Einstellungen\".<br><br>"
        "Klicken Sie auf 'Fertigstellen', um den Assistenten zu beenden."), page);
    text->setObjectName(QStringLiteral("LabelEnd"));
    text->setWordWrap(true);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(text);
    layout->addStretch();
    Notebook->addWidget(page);
}

void TFormSetupAssistent::setPartBoxes(bool checked)
{
    for (QCheckBox *box : {CheckDocument, CheckAppl, CheckDatabase, CheckAdmin, CheckLinks, CheckShowHelp})
        box->setChecked(checked);
    updateNextEnabled();
}

void TFormSetupAssistent::updateNextEnabled()
{
    bool any = false;
    for (QCheckBox *box : {CheckDocument, CheckAppl, CheckDatabase, CheckAdmin, CheckLinks})
        any = any || box->isChecked();
    BtnNext->setEnabled(any);
}

int TFormSetupAssistent::CurrentPage() const { return Notebook->currentIndex(); }

QCheckBox *TFormSetupAssistent::PartBoxOfPage(int page) const
{
    switch (page) {
    case PageDocument: return CheckDocument;
    case PageProgram: return CheckAppl;
    case PageDatabase: return CheckDatabase;
    case PageSecurity:
    case PageUser: return CheckAdmin;
    case PageLinks: return CheckLinks;
    default: return nullptr;
    }
}

bool TFormSetupAssistent::PageSelected(int page) const
{
    if (page == PageStart || page == PageEnd)
        return true;
    const QCheckBox *box = PartBoxOfPage(page);
    return box && box->isChecked();
}

int TFormSetupAssistent::HelpContextOfPage(int page)
{
    switch (page) {
    case PageStart: return 11100;
    case PageDocument: return 11300;
    case PageProgram: return 11400;
    case PageDatabase: return 11600;
    case PageSecurity: return 11700;
    case PageUser: return 11800;
    case PageLinks: return 11900;
    default: return 0;
    }
}

void TFormSetupAssistent::showPage(int page)
{
    Notebook->setCurrentIndex(page);
    const bool last = page == PageEnd;
    BtnHelp->setEnabled(!last);
    BtnNext->setVisible(!last);
    BtnFinish->setVisible(last);
    BtnPrev->setEnabled(page != PageStart);
    (last ? BtnFinish : BtnNext)->setDefault(true);
    if (last)
        setWindowTitle(kAssistantTitle);
    else if (const QCheckBox *box = PartBoxOfPage(page))
        setWindowTitle(kAssistantTitle + QStringLiteral(": ") + box->text());
    loadPage(page);
}

void TFormSetupAssistent::BtnNextClick()
{
    const int page = CurrentPage();
    if (page == PageEnd || !BtnNext->isEnabled())
        return;
    if (!storePage(page))
        return;   // the program page refused a registration: it stays
    int next = page + 1;
    while (next < PageEnd && !PageSelected(next))
        ++next;
    showPage(next);
    if (CheckShowHelp->isChecked())
        showPageHelp();
}

void TFormSetupAssistent::BtnPrevClick()
{
    int previous = CurrentPage() - 1;
    while (previous > PageStart && !PageSelected(previous))
        --previous;
    if (previous < PageStart)
        return;
    showPage(previous);
    if (CheckShowHelp->isChecked())
        showPageHelp();
}

void TFormSetupAssistent::showPageHelp()
{
    if (CurrentPage() == PageEnd)
        closeHelp();
    else
        showHelp(HelpContextOfPage(CurrentPage()));
}

void TFormSetupAssistent::showHelp(int helpContext)
{
    ShowHelpContext(helpContext);
    // A window beside a modal one takes no input: while the assistant is
    // open, the help window is its own, so that it can be scrolled and closed.
    THelpForm *help = HelpWindow();
    if (!help || help->parentWidget() == this)
        return;
    m_helpOwner = help->parentWidget();
    m_helpBorrowed = true;
    const QRect geometry = help->geometry();
    const bool visible = help->isVisible();
    help->setParent(this, help->windowFlags());
    help->setGeometry(geometry);
    if (visible)
        help->show();
}

void TFormSetupAssistent::returnHelpWindow()
{
    THelpForm *help = HelpWindow();
    if (!m_helpBorrowed || !help || help->parentWidget() != this)
        return;
    m_helpBorrowed = false;
    help->hide();
    help->setParent(m_helpOwner, help->windowFlags());
}

void TFormSetupAssistent::closeHelp()
{
    if (THelpForm *help = HelpWindow())
        help->close();
}

void TFormSetupAssistent::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        m_adminAtShow = IsAdmin;
    }
}

void TFormSetupAssistent::done(int result)
{
    formClose(result);
    QDialog::done(result);
}

void TFormSetupAssistent::formClose(int result)
{
    if (m_closed)
        return;
    m_closed = true;
    closeHelp();
    returnHelpWindow();
    if (TDocTypeSetupHost *host = TDocTypeSetupHostScope::Current())
        host->SaveWindowSettings();
    // What the pages passed with "Weiter" stored is written, whichever way
    // the assistant closes, and nothing else: admin.ini may be the office's,
    // shared by every workstation. "Fertigstellen" marks its settings as made
    // even when no page stored any; a cancel before any page stored writes
    // nothing. A file that cannot be written stays as it was.
    try {
        if (result == Accepted || !m_storedKeys.isEmpty())
            WriteAdminIniKeys(AdminIniFile, m_storedKeys);
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Die Einstellungen konnten nicht in \"") + AdminIniFile
                         + QStringLiteral("\" gespeichert werden.\n") + e.message());
    }
    if (m_shownOnce)
        IsAdmin = m_adminAtShow;
}
