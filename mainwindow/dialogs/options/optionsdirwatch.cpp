// The folder-watching pages of the options dialog: on or off, which folder,
// what happens to imported files, the filter masks, and the sub-folder
// choice (whose folder tree is in optionsfoldertree.cpp); loading, the
// checks and storing, and the clean-up of the list of watched folders.
#include "mainwindow/dialogs/options/optionsform.h"
#include "mainwindow/dialogs/options/optionspages.h"
#include "mainwindow/common/warten.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace options_detail;

void CleanWatchedFolders(QStringList &entries, const QString &path, const std::function<void()> &step)
{
    // Sorted by code units, every folder directly follows the folders it lies
    // in that are listed too: one pass keeps a folder unless it lies below
    // the folder kept last.
    std::sort(entries.begin(), entries.end());
    qsizetype kept = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (step)
            step();
        const QString &entry = entries.at(i);
        // A folder whose name holds a line break cannot stand on a line of admin.ini.
        if (!entry.startsWith(path) || entry.contains(u'\n') || entry.contains(u'\r'))
            continue;
        if (kept > 0 && entry.startsWith(entries.at(kept - 1)))
            continue;
        entries[kept++] = entry;
    }
    entries.resize(kept);
}

void TFormOptions::createDirWatchPages()
{
    // ---- DirWatch
    QWidget *watch = newOptionsPage(this, "DirWatch");
    CBDirWatch = newCheckBox(watch, "CBDirWatch", QStringLiteral("Verzeichnis überwachen und neue Dateien importieren"));
    RBtnDWPathPersonal =
        named(new QRadioButton(QStringLiteral("Verzeichnis \"Dokumente\" des Benutzers"), watch), "RBtnDWPathPersonal");
    RBtnDWPath = named(new QRadioButton(QStringLiteral("Verzeichnis"), watch), "RBtnDWPath");
    auto *folderChoice = new QButtonGroup(watch);
    folderChoice->addButton(RBtnDWPathPersonal);
    folderChoice->addButton(RBtnDWPath);
    EditDWPath = newEdit(watch, "EditDWPath");
    EditDWPath->setToolTip(QStringLiteral("Überwachtes Verzeichnis"));
    BtnDW = newButton(watch, "BtnDW", QStringLiteral("..."));
    BtnDW->setFixedWidth(32);
    LabelDWFileOperation = named(new QLabel(QStringLiteral("Auszuführende Datei-Operation"), watch), "LabelDWFileOperation");
    CoBoxDWFileOperation = named(new QComboBox(watch), "CoBoxDWFileOperation");
    CoBoxDWFileOperation->addItems({QStringLiteral("In das Dokumentverzeichnis kopieren"),
                                    QStringLiteral("In das Dokumentverzeichnis verschieben"),
                                    QStringLiteral("Im überwachten Verzeichnis belassen")});
    BtnDWHelp1 = newButton(watch, "BtnDWHelp1", QStringLiteral("&Überblick"));
    {
        auto *layout = new QVBoxLayout(watch);
        layout->addWidget(CBDirWatch);
        auto *folders = new QGridLayout;
        folders->setContentsMargins(20, 0, 0, 0);
        folders->addWidget(RBtnDWPathPersonal, 0, 0, 1, 2);
        folders->addWidget(RBtnDWPath, 1, 0, 1, 2);
        folders->addWidget(EditDWPath, 2, 0);
        folders->addWidget(BtnDW, 2, 1);
        layout->addLayout(folders);
        layout->addSpacing(8);
        layout->addWidget(LabelDWFileOperation);
        auto *files = new QHBoxLayout;
        files->addWidget(CoBoxDWFileOperation, 1);
        files->addWidget(new QLabel(QStringLiteral("Dateien"), watch));
        layout->addLayout(files);
        layout->addStretch();
        layout->addWidget(BtnDWHelp1, 0, Qt::AlignRight);
    }
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(CBDirWatch), static_cast<QAbstractButton *>(RBtnDWPath),
                               static_cast<QAbstractButton *>(RBtnDWPathPersonal)})
        connect(b, &QAbstractButton::clicked, this, [this] { dirWatchEnableControls(); });
    connect(EditDWPath, &QLineEdit::textChanged, this, [this] { FolderTreeStale = true; });
    connect(BtnDW, &QPushButton::clicked, this, [this] {
        QString path;
        BrowseForFolder(0, EditDWPath->text(), QStringLiteral("Wählen Sie bitte das zu überwachende Verzeichnis aus."),
                        path);
        EditDWPath->setText(path);
    });
    connect(BtnDWHelp1, &QPushButton::clicked, this, [] { ShowHelpContext(4000); });

    // ---- DirWatchFilter
    QWidget *filter = newOptionsPage(this, "DirWatchFilter");
    MemoDirWatchFilter = named(new QPlainTextEdit(filter), "MemoDirWatchFilter");
    CBDirwatchOnlyForMe = newCheckBox(filter, "CBDirwatchOnlyForMe", QStringLiteral("Nur eigene Dateien übernehmen"));
    BtnHelpDwFilter = newButton(filter, "BtnHelpDwFilter", QStringLiteral("&Überblick"));
    {
        auto *layout = new QVBoxLayout(filter);
        layout->addWidget(newText(filter, QStringLiteral("Filter für die Verzeichnisüberwachung.\nGeben Sie in der Liste "
                                                         "die Dateien ein, die nicht aus dem überwachten Verzeichnis "
                                                         "importiert werden sollen (Joker: '*' und '?'):")));
        layout->addWidget(MemoDirWatchFilter, 1);
        layout->addWidget(CBDirwatchOnlyForMe);
        layout->addWidget(BtnHelpDwFilter, 0, Qt::AlignRight);
    }
    connect(CBDirwatchOnlyForMe, &QCheckBox::clicked, this, [this] { dirWatchEnableControls(); });
    connect(BtnHelpDwFilter, &QPushButton::clicked, this, [] { ShowHelpContext(4406); });

    // ---- DirWatchNT
    QWidget *nt = newOptionsPage(this, "DirWatchNT");
    DirWatchNTCaption = QStringLiteral("Die erweiterten Funktionen der Verzeichnisüberwachung nutzen die "
                                       "Meldungen des Systems über geänderte Dateien (inotify).\nDie Funktionen sind auf "
                                       "diesem Rechner");
    LabelDirWatchNT = newText(nt, DirWatchNTCaption
                                      + (IsWinNT ? QStringLiteral(" möglich.") : QStringLiteral(" nicht möglich.")));
    LabelDirWatchNT->setObjectName(QStringLiteral("LabelDirWatchNT"));
    CBWatchSubtrees = newCheckBox(nt, "CBWatchSubtrees", QStringLiteral("Unterverzeichnisse überwachen"));
    TreeViewWatchedPath = named(new QTreeWidget(nt), "TreeViewWatchedPath");
    TreeViewWatchedPath->setHeaderHidden(true);
    TreeViewWatchedPath->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeViewWatchedPath->setToolTip(QStringLiteral("Markieren Sie die zu überwachenden Verzeichnisse"));
    TreeViewWatchedPath->installEventFilter(this);
    TreeViewWatchedPath->viewport()->installEventFilter(this);
    TreeViewWatchedPath->hide();
    BtnDWHelp3 = newButton(nt, "BtnDWHelp3", QStringLiteral("&Überblick"));
    {
        auto *layout = new QVBoxLayout(nt);
        layout->addWidget(LabelDirWatchNT);
        layout->addWidget(CBWatchSubtrees);
        layout->addWidget(TreeViewWatchedPath, 1);
        layout->addStretch(0);
        layout->addWidget(BtnDWHelp3, 0, Qt::AlignRight);
    }
    connect(CBWatchSubtrees, &QCheckBox::clicked, this, [this] { watchSubtreesClicked(); });
    connect(TreeViewWatchedPath, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) { ExpandFolderNode(node); });
    connect(BtnDWHelp3, &QPushButton::clicked, this, [] { ShowHelpContext(4000); });
}

void TFormOptions::dirWatchEnableControls()
{
    const bool watch = CBDirWatch->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(RBtnDWPathPersonal), static_cast<QWidget *>(RBtnDWPath),
                       static_cast<QWidget *>(LabelDWFileOperation), static_cast<QWidget *>(CoBoxDWFileOperation),
                       static_cast<QWidget *>(CBWatchSubtrees)})
        w->setEnabled(watch);
    const bool ownFolder = watch && RBtnDWPath->isChecked();
    EditDWPath->setEnabled(ownFolder);
    BtnDW->setEnabled(ownFolder);
    FolderTreeStale = true;
    if (!UsesFolderTree())
        TreeViewWatchedPath->hide();
}

bool TFormOptions::UsesFolderTree() const
{
    return CBDirWatch->isChecked() && RBtnDWPath->isChecked() && CBWatchSubtrees->isChecked()
           && !EditDWPath->text().isEmpty() && DirectoryExists(EditDWPath->text());
}

void TFormOptions::watchSubtreesClicked()
{
    if (CBWatchSubtrees->isChecked() && !IsWinNT) {
        const int answer = MessageDlg(QStringLiteral("Die Überwachung von Unterverzeichnissen ist auf diesem Rechner "
                                                     "nicht möglich. Soll die Option trotzdem "
                                                     "aktiviert werden (für andere Rechner im Netz)?"),
                                      mtWarning, TMsgDlgButtons{mbYes, mbNo, mbHelp}, 4403);
        if (answer == mrNo) {
            CBWatchSubtrees->setChecked(false);
            return;
        }
    }
    if (FolderTreeStale && TreeViewWatchedPath->isHidden() && UsesFolderTree())
        BuildFolderTree();
    TreeViewWatchedPath->setVisible(UsesFolderTree());
    dirWatchEnableControls();
}

void TFormOptions::showDirWatchNTPage()
{
    if (!UsesFolderTree()) {
        TreeViewWatchedPath->hide();
        return;
    }
    TreeViewWatchedPath->show();
    if (FolderTreeStale) {
        BuildFolderTree();
        // Building marks the new nodes' states; only the user's ticks count.
        // A tree that stood unchanged keeps the ticks made on it earlier.
        WatchedFoldersChanged = false;
    }
}

void TFormOptions::resetDirWatchState()
{
    WatchedFolderList.Assign(AdminCfg.DirWatchDirList.toQStringList());
    FolderTreeStale = true;
    WatchedFoldersChanged = false;
}

void TFormOptions::loadDirWatchPages()
{
    const TAdminCfgRec &a = AdminCfg;
    CBDirWatch->setChecked(a.Watch);
    RBtnDWPathPersonal->setChecked(a.PathPersonal);
    RBtnDWPath->setChecked(!a.PathPersonal);
    EditDWPath->setText(a.Path);
    CoBoxDWFileOperation->setCurrentIndex(a.FileOperation >= 0 && a.FileOperation <= 2 ? a.FileOperation : 2);
    MemoDirWatchFilter->setPlainText(a.DirWatchFilter.toQStringList().join(u'\n'));
    CBDirwatchOnlyForMe->setChecked(a.OnlyOwnerFiles);
    CBWatchSubtrees->setChecked(a.WatchSubTrees);
    dirWatchEnableControls();
}

void TFormOptions::storeDirWatchPages()
{
    TAdminCfgRec &a = AdminCfg;
    const QString previousPath = a.Path;
    a.Watch = CBDirWatch->isChecked();
    a.PathPersonal = RBtnDWPathPersonal->isChecked();
    const QString text = EditDWPath->text();
    if (a.PathPersonal) {
        QString myFiles;
        GetSpecialFolderPath(CSIDL_PERSONAL, myFiles);
        a.Path = myFiles;
    } else if (!text.isEmpty() && (text.startsWith(u'/') || text.contains(u'}'))) {
        a.Path = IncludeTrailingPathDelimiter(text);
    } else {
        MessageDlg(QStringLiteral("Das zu überwachende Verzeichnis \"%1\" ist unvollständig oder falsch.").arg(text),
                   mtWarning, TMsgDlgButtons{mbOK, mbHelp}, 4401);
        checkFailed(QStringLiteral("DirWatch"), EditDWPath);
    }
    a.WatchSubTrees = CBWatchSubtrees->isChecked();
    if (a.Path != previousPath) {
        BuildFolderTree();
        WatchedFoldersChanged = true;
    }
    if (WatchedFoldersChanged) {
        CleanWatchedFolderList();
        a.DirWatchDirList.Assign(WatchedFolderList.toQStringList());
    }
    QStringList masks = MemoDirWatchFilter->toPlainText().split(u'\n');
    while (!masks.isEmpty() && masks.constLast().isEmpty())
        masks.removeLast();
    a.DirWatchFilter.Assign(masks);
    a.OnlyOwnerFiles = CBDirwatchOnlyForMe->isChecked();
    a.FileOperation = qMax(0, CoBoxDWFileOperation->currentIndex());
    if (UsesFolderTree() && WatchedFolderList.isEmpty()) {
        WatchedFolderList.Add(a.Path);
        a.DirWatchDirList.Assign(WatchedFolderList.toQStringList());
    }
}

void TFormOptions::CleanWatchedFolderList()
{
    QStringList entries = WatchedFolderList.toQStringList();
    std::unique_ptr<TWartenForm> progress;
    std::function<void()> step;
    if (entries.size() > 50) {
        progress = std::make_unique<TWartenForm>(this);
        progress->LabelTop->setVisible(true);
        progress->SetTopText(QStringLiteral("Bereinige Liste für Verzeichnis-Überwachung..."));
        progress->ProgressBar->setMaximum(int(entries.size()));
        progress->show();
        progress->repaint();
        // One step per entry; the bar is moved in steps of half a percent,
        // which is all it can show.
        const int stride = qMax(1, int(entries.size() / 200));
        step = [&progress, stride, examined = 0]() mutable {
            if (++examined % stride == 0)
                progress->ProgressBar->setValue(examined);
        };
    }
    CleanWatchedFolders(entries, AdminCfg.Path, step);
    WatchedFolderList.Assign(entries);
}
