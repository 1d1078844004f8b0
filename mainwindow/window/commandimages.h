#pragma once
// The pictures of the window's commands: each command's icon from the
// desktop's icon theme by its freedesktop name, the shipped theme "Tango"
// where the desktop's has none. Two lists of equal order: the coloured
// pictures (HotImages, "Farbige Symbole") and their greyed, subdued copies
// (EnabledImages). A command without a picture keeps its caption. The
// pictures are made on their first use (TImageList::AddLater), from the
// theme's file where the theme's caches tell it, else by Qt's lookup.
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <memory>

class TImageList;
class TThemeIconIndex;
class TThemePictureReader;

// The freedesktop icon name of a command ("" for none).
QString CommandIconName(const QString &command);
// The theme whose pictures stand in for the desktop's.
QString FallbackIconThemeName();
// The subdued copy of a picture: grey, lighter, the same transparency.
QImage SubduedImage(const QImage &image);

struct TCommandImages
{
    TCommandImages();
    ~TCommandImages();
    std::unique_ptr<TImageList> HotImages;
    std::unique_ptr<TImageList> EnabledImages;
    QHash<QString, int> Index;   // the picture of a command in both lists
    // The icon themes' caches the pictures were looked up in. They stay
    // mapped as long as the pictures: unmapping them at the start cost more
    // than decoding every picture the first screen shows.
    std::unique_ptr<TThemeIconIndex> Themes;
    // The pictures' files, by their order of adding, read when a picture
    // is first made (null where Qt's lookup makes it).
    std::unique_ptr<TThemePictureReader> Pictures;
};
// The pictures of the commands at size x size pixels.
std::unique_ptr<TCommandImages> BuildCommandImages(const QStringList &commands, int size = 16);
// The picture of a file's type at size x size pixels, as ExtractFileIcon's
// icon draws it: where the icon theme itself has the type's icon as a
// picture of that size, read from its file as the commands' pictures are
// (and kept decoded with them in their store), else by Qt's lookup. Null
// for a file of no known type or a type without an icon. images may be
// null (no command pictures: Qt's lookup).
QPixmap FileTypePicture(const TCommandImages *images, const QString &fileName, int size);
