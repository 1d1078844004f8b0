// The help window and the help context map (helpform.h).
#include "mainwindow/common/helpform.h"
#include "htmlview/htmlpane.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString contentsPage = QStringLiteral("index.htm");

THelpForm *&helpWindow()
{
    static THelpForm *window = nullptr;
    return window;
}

QWidget *&helpParent()
{
    static QWidget *parent = nullptr;
    return parent;
}

bool &viewerInstalled()
{
    static bool installed = false;
    return installed;
}

} // namespace

QString HelpFolder()
{
    return ShareFolder() + QStringLiteral("help/");
}

QString HelpPageOfContext(int helpContext)
{
    const QString folder = HelpFolder();
    QString page;
    QString map;
    try {
        map = ReadTextFile(folder + QStringLiteral("kontexte.txt"));
    } catch (const Exception &) {
        map.clear();   // no map: every context shows the contents page
    }
    for (const QString &raw : map.split(u'\n')) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (line.startsWith(u'#') || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const qsizetype dash = key.indexOf(u'-');
        bool okFrom = false, okTo = false;
        const int from = (dash > 0 ? key.left(dash) : key).toInt(&okFrom);
        const int to = dash > 0 ? key.mid(dash + 1).toInt(&okTo) : from;
        if (!okFrom || (dash > 0 && !okTo) || helpContext < from || helpContext > to)
            continue;
        const QString name = line.mid(eq + 1).trimmed();
        // Only plain page names inside the help folder.
        if (name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.'))
            continue;
        page = name;
        if (dash < 0)
            break;   // an exact number wins over a range given before it
    }
    if (!page.isEmpty() && QFile::exists(folder + page))
        return folder + page;
    return QFile::exists(folder + contentsPage) ? folder + contentsPage : QString();
}

THelpForm::THelpForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral("Hilfe"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    resize(640, 520);
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    BtnContents = new QPushButton(QStringLiteral("&Inhalt"), this);
    BtnBack = new QPushButton(QStringLiteral("&Zurück"), this);
    BtnClose = new QPushButton(QStringLiteral("&Schließen"), this);
    buttons->addWidget(BtnContents);
    buttons->addWidget(BtnBack);
    buttons->addStretch();
    buttons->addWidget(BtnClose);
    layout->addLayout(buttons);
    m_viewer = new ThtmlPane(this);
    m_viewer->setObjectName(QStringLiteral("HelpViewer"));
    layout->addWidget(m_viewer, 1);
    connect(BtnContents, &QPushButton::clicked, this, [this] { ShowContext(0); });
    connect(BtnBack, &QPushButton::clicked, this, [this] {
        if (m_back.isEmpty())
            return;
        m_viewer->LoadHtmlFile(m_back.takeLast());
        BtnBack->setEnabled(!m_back.isEmpty());
    });
    BtnBack->setEnabled(false);
    // A link followed in the page: the page it leaves is the one to go back to.
    m_viewer->OnHotSpotClick = [this](ThtmlPane *, const QString &, bool &handled) {
        if (!m_viewer->CurrentFile().isEmpty())
            m_back << m_viewer->CurrentFile();
        BtnBack->setEnabled(true);
        handled = false;
    };
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::close);
}

THelpForm::~THelpForm() = default;

void THelpForm::ShowContext(int helpContext)
{
    m_context = helpContext;
    const QString page = HelpPageOfContext(helpContext);
    if (page.isEmpty()) {
        m_viewer->Clear();
        return;
    }
    if (!m_viewer->CurrentFile().isEmpty() && m_viewer->CurrentFile() != page) {
        m_back << m_viewer->CurrentFile();
        BtnBack->setEnabled(true);
    }
    m_viewer->LoadHtmlFile(page);
    if (!m_viewer->DocumentTitle().isEmpty())
        setWindowTitle(QStringLiteral("Hilfe - ") + m_viewer->DocumentTitle());
    show();
    raise();
    activateWindow();
}

bool InstallHelpViewer(QWidget *parent)
{
    if (HelpAvailable())
        return false;   // a handler of its own is there (tests record the topics)
    helpParent() = parent;
    viewerInstalled() = true;
    SetHelpHandler([](int helpContext) {
        if (HelpPageOfContext(helpContext).isEmpty())
            return;
        // Asked from a modal dialog, the help belongs to that dialog: in front
        // of it and usable while it is open, not behind it with the main window.
        QWidget *owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : helpParent();
        if (!helpWindow()) {
            helpWindow() = new THelpForm(owner);
            QObject::connect(helpWindow(), &QObject::destroyed, [] { helpWindow() = nullptr; });
        } else if (helpWindow()->parentWidget() != owner) {
            helpWindow()->setParent(owner, helpWindow()->windowFlags());
        }
        helpWindow()->ShowContext(helpContext);
    });
    return true;
}

void RemoveHelpViewer()
{
    if (viewerInstalled())
        SetHelpHandler({});
    viewerInstalled() = false;
    delete helpWindow();
    helpParent() = nullptr;
}

THelpForm *HelpWindow()
{
    return helpWindow();
}
