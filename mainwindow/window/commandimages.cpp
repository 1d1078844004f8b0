#include "mainwindow/window/commandimages.h"
#include "platform/icons/iconthemeindex.h"
#include "platform/icons/themepictures.h"
#include "foundation/base/apitools.h"
#include "platform/widgets/imagelist.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QStandardPaths>

namespace {

struct TCommandIcon
{
    const char *Command;
    const char *Icon;
};

// The desktop icon themes' names of the pictures.
constexpr TCommandIcon commandIcons[] = {
    {"ActFileDBNew", "folder-new"},
    {"ActFileDbOpen", "document-open"},
    {"ActFileDbClose", "process-stop"},
    {"ActFileDbInfo", "dialog-information"},
    {"ActFileDbImport", "go-down"},
    {"ActFileDbExport", "go-up"},
    {"ActFileDbExportHtml", "document-print-preview"},
    {"ActFileDbSearchFiles", "system-search"},
    {"ActFileDbProperties", "document-properties"},
    {"ActFileExecute", "system-run"},
    {"ActFileExit", "system-log-out"},
    {"ActDocNewDefault", "document-new"},
    {"ActDocNewEmpty", "text-x-generic"},
    {"ActDocNewCopy", "edit-copy"},
    {"ActDocNewCaptureURL", "internet-web-browser"},
    {"ActDocNewScan", "scanner"},
    {"ActDocOpen", "document-open"},
    {"ActDocSendTo", "mail-forward"},
    {"ActDocSendToEMail", "mail-message-new"},
    {"ActDocSendToEMailNewDoc", "mail-message-new"},
    {"ActDocSendToDisk", "media-floppy"},
    {"ActDocEditDB", "document-properties"},
    {"ActDocPreview", "document-print-preview"},
    {"ActDocPrint", "document-print"},
    {"ActDocDelete", "edit-delete"},
    {"ActDocVersNew", "document-save-as"},
    {"ActEditCut", "edit-cut"},
    {"ActEditCopy", "edit-copy"},
    {"ActEditPaste", "edit-paste"},
    {"ActEditDelete", "edit-delete"},
    {"ActEditSelectAll", "edit-select-all"},
    {"ActEditReplaceValues", "edit-find-replace"},
    {"ActSearchExecute", "edit-find"},
    {"ActSearchAll", "go-home"},
    {"ActSearchReset", "view-refresh"},
    {"ActSearchClearEdits", "edit-clear"},
    {"ActSearchLastSearch", "go-previous"},
    {"ActSearchFulltextIndex", "system-search"},
    {"ActViewToDo", "x-office-calendar"},
    {"ActViewShowProjectNav", "folder"},
    {"ActOptionsChoiceLists", "preferences-desktop"},
    {"ActOptionsApplication", "preferences-system"},
    {"ActAdminLogin", "system-lock-screen"},
    {"ActAdminShowErrorLog", "dialog-warning"},
    {"ActHelpContents", "help-browser"},
    {"ActHelpAbout", "dialog-information"},
    {"ActHelpWebHome", "go-home"},
    {"ActHelpWebSupportMail", "mail-message-new"},
};

// The icon folders of the desktop's data folders: a platform without a
// desktop theme (offscreen, a bare X server) names none of its own.
void addIconFolders()
{
    QStringList paths = QIcon::themeSearchPaths();
    QStringList folders{QDir::homePath() + QStringLiteral("/.icons")};
    folders += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
    bool added = false;
    for (const QString &folder : std::as_const(folders))
        if (!paths.contains(folder) && QDir(folder).exists()) {
            paths << folder;
            added = true;
        }
    if (added)
        QIcon::setThemeSearchPaths(paths);
}

// Where the desktop's theme has no picture, the shipped theme's own.
void useFallbackTheme()
{
    QIcon::setFallbackThemeName(FallbackIconThemeName());
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(FallbackIconThemeName());
}

// The name Qt is asked for: where the themes' caches tell, the form of the
// name the desktop's theme or the fallback theme (or a theme they inherit)
// has, so that Qt finds it in the first theme it reads; none where they all
// lack it and no unthemed picture folder has it either. Qt's lookup of a
// name no theme has reads every theme's index down to "hicolor" before it
// gives up.
QString themeIconName(TThemeIconIndex &themes, const QString &name)
{
    for (const QString &theme : {QIcon::themeName(), QIcon::fallbackThemeName()}) {
        if (theme.isEmpty())
            continue;
        const TThemeIconMatch match = themes.Match(theme, name);
        if (match.Presence != TThemeIconPresence::Absent)
            return match.Name;
    }
    for (const QString &folder : QIcon::fallbackSearchPaths())
        for (const char *suffix : {".png", ".svg", ".xpm"})
            if (QFileInfo::exists(folder + QLatin1Char('/') + name + QLatin1String(suffix)))
                return name;
    return QString();
}

QImage iconImage(const QString &name, int size)
{
    const QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull())
        return QImage();
    const QPixmap pixmap = icon.pixmap(size, size);
    if (pixmap.isNull())
        return QImage();
    return FitCommandPicture(pixmap.toImage(), size);
}

} // namespace

QString CommandIconName(const QString &command)
{
    // Asked for every command of the window at its start: by hash, not by
    // comparing the name with every entry.
    static const QHash<QString, QString> icons = [] {
        QHash<QString, QString> h;
        for (const TCommandIcon &c : commandIcons)
            h.insert(QLatin1String(c.Command), QLatin1String(c.Icon));
        return h;
    }();
    return icons.value(command);
}

QString FallbackIconThemeName() { return QStringLiteral("Tango"); }

QImage SubduedImage(const QImage &image)
{
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb p = line[x];
            // Grey by luminance, a third of the way to white.
            const int g = qGray(p);
            const int light = g + (255 - g) / 3;
            line[x] = qRgba(light, light, light, qAlpha(p));
        }
    }
    return grey;
}

TCommandImages::TCommandImages() = default;
TCommandImages::~TCommandImages() = default;

std::unique_ptr<TCommandImages> BuildCommandImages(const QStringList &commands, int size)
{
    addIconFolders();
    useFallbackTheme();
    auto images = std::make_unique<TCommandImages>();
    images->HotImages = std::make_unique<TImageList>(size, size);
    images->EnabledImages = std::make_unique<TImageList>(size, size);
    images->Themes = std::make_unique<TThemeIconIndex>(QIcon::themeSearchPaths());
    TThemeIconIndex &themes = *images->Themes;
    QHash<QString, int> byIcon;
    // Where the theme's caches tell the files, a picture is read from its
    // file when first shown; one that could not be read is left to Qt.
    images->Pictures = std::make_unique<TThemePictureReader>(size);
    const bool read = qGuiApp && qGuiApp->devicePixelRatio() == 1.0;
    for (const QString &command : commands) {
        const QString name = CommandIconName(command);
        if (name.isEmpty())
            continue;
        if (const auto known = byIcon.constFind(name); known != byIcon.cend()) {
            images->Index.insert(command, known.value());
            continue;
        }
        const QString themeName = themeIconName(themes, name);
        if (themeName.isEmpty())
            continue;
        // A picture is made when it is first drawn: at the start only those
        // of the visible toolbars, the menus' ones when they open. The
        // subdued copy is made from the coloured picture, made once.
        TImageList *hot = images->HotImages.get();
        const int index = hot->AddLater([owner = images.get(), read, themeName, size] {
            const QImage picture = read ? owner->Pictures->Picture(owner->Themes->Places(QIcon::themeName(), themeName))
                                        : QImage();
            return picture.isNull() ? iconImage(themeName, size) : picture;
        });
        images->EnabledImages->AddLater([hot, index] { return SubduedImage(hot->Image(index)); });
        byIcon.insert(name, index);
        images->Index.insert(command, index);
    }
    return images;
}

QPixmap FileTypePicture(const TCommandImages *images, const QString &fileName, int size)
{
    QString name, generic;
    if (!FileTypeIconNames(fileName, name, generic))
        return QPixmap();
    // The theme's own picture of the name is the one Qt's lookup takes:
    // the generic name is asked for only where the theme lacks it.
    if (images && images->Themes && images->Pictures && images->Pictures->Size() == size && qGuiApp &&
        qGuiApp->devicePixelRatio() == 1.0) {
        const QImage picture = images->Pictures->Picture(images->Themes->Places(QIcon::themeName(), name));
        if (!picture.isNull())
            return QPixmap::fromImage(picture);
    }
    // Else Qt's lookup of the same names (the type is not asked for again).
    const QIcon icon = FileTypeIconOf(name, generic);
    return icon.isNull() ? QPixmap() : icon.pixmap(size, size);
}
