#include "mainwindow/window/themepictures.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <map>

namespace {

// A picture folder of a theme as its index file describes it.
struct TFolderInfo
{
    enum Kind { FixedSize, ScalableSize, ThresholdSize } Type = ThresholdSize;
    int Size = 0, MinSize = 0, MaxSize = 0, Threshold = 2, Scale = 1;

    // The rule by which Qt takes a folder's picture as one of exactly the
    // size asked for.
    bool matches(int size) const
    {
        if (Scale != 1)
            return false;
        switch (Type) {
        case FixedSize:
            return size == Size;
        case ScalableSize:
            return size >= MinSize && size <= MaxSize;
        case ThresholdSize:
            return size >= Size - Threshold && size <= Size + Threshold;
        }
        return false;
    }
};

// The folders an index file lists ("Directories", "ScaledDirectories"),
// each with its group's values; missing values as Qt takes them. The file
// is read at once and taken apart in place: read line by line into hashes
// of copies, a theme's index of 7 KB took 1.4 ms.
std::map<QString, TFolderInfo> readIndex(const QString &indexFile)
{
    QFile file(indexFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    using TGroup = std::vector<std::pair<QByteArrayView, QByteArrayView>>;
    std::vector<std::pair<QByteArrayView, TGroup>> groups;
    for (QByteArrayView rest(text); !rest.isEmpty();) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = (end < 0 ? rest : rest.first(end)).trimmed();
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.startsWith('[') && line.endsWith(']')) {
            groups.emplace_back(line.sliced(1, line.size() - 2), TGroup());
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!groups.empty() && equals > 0 && !line.startsWith('#'))
            groups.back().second.emplace_back(line.first(equals).trimmed(), line.sliced(equals + 1).trimmed());
    }
    // A group given twice is one; of a key given twice the last one counts.
    const auto value = [&](QByteArrayView group, QByteArrayView key) {
        for (auto g = groups.rbegin(); g != groups.rend(); ++g)
            if (g->first == group)
                for (auto v = g->second.rbegin(); v != g->second.rend(); ++v)
                    if (v->first == key)
                        return v->second;
        return QByteArrayView();
    };
    const auto hasGroup = [&](QByteArrayView group) {
        return std::any_of(groups.begin(), groups.end(), [&](const auto &g) { return g.first == group; });
    };
    std::map<QString, TFolderInfo> folders;
    for (const char *key : {"Directories", "ScaledDirectories"})
        for (QByteArrayView rest = value("Icon Theme", key); !rest.isEmpty();) {
            const qsizetype comma = rest.indexOf(',');
            const QByteArrayView name = (comma < 0 ? rest : rest.first(comma)).trimmed();
            rest = comma < 0 ? QByteArrayView() : rest.sliced(comma + 1);
            if (name.isEmpty() || !hasGroup(name))
                continue;
            const auto number = [&](const char *k, int otherwise) {
                bool ok = false;
                const int n = value(name, k).toInt(&ok);
                return ok ? n : otherwise;
            };
            TFolderInfo info;
            info.Size = number("Size", 0);
            info.MinSize = number("MinSize", info.Size);
            info.MaxSize = number("MaxSize", info.Size);
            info.Threshold = number("Threshold", 2);
            info.Scale = number("Scale", 1);
            const QByteArrayView type = value(name, "Type");
            info.Type = type == "Fixed" ? TFolderInfo::FixedSize
                        : type == "Scalable" ? TFolderInfo::ScalableSize
                                             : TFolderInfo::ThresholdSize;
            if (info.Size > 0)
                folders.emplace(QString::fromUtf8(name), info);
        }
    return folders;
}

// The one PNG file of exactly the size among the places, else none. Qt
// takes the exact size before any other and a PNG file before any other
// kind; several such files it orders by its own rules.
QString exactFile(const TThemeIconPlaces &places, const QString &name, const std::map<QString, TFolderInfo> &folders,
                  int size)
{
    QString found;
    for (const TThemeIconPlaces::TFolder &folder : places.Folders)
        for (const QString &sub : folder.SubFolders) {
            const auto info = folders.find(sub);
            if (info == folders.end() || !info->second.matches(size))
                continue;
            const QString file = folder.Folder + QLatin1Char('/') + sub + QLatin1Char('/') + name + QStringLiteral(".png");
            if (!QFileInfo::exists(file))
                continue;
            if (!found.isEmpty())
                return QString();
            found = file;
        }
    return found;
}

} // namespace

QImage FitCommandPicture(const QImage &picture, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawImage(QRect(0, 0, size, size), picture);
    painter.end();
    return image;
}

struct TThemePictureReader::TIndexes : std::map<QString, std::map<QString, TFolderInfo>>
{
};

namespace {

using TIndexes = TThemePictureReader::TIndexes;

QImage readPicture(const TThemeIconPlaces &p, int size, TIndexes &indexes)
{
    if (p.IndexFile.isEmpty() || p.Name.isEmpty())
        return QImage();
    auto index = indexes.find(p.IndexFile);
    if (index == indexes.end())
        index = indexes.emplace(p.IndexFile, readIndex(p.IndexFile)).first;
    const QString file = exactFile(p, p.Name, index->second, size);
    if (file.isEmpty())
        return QImage();
    // The format named, so that no image plugin is loaded or asked.
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    QImage picture = reader.read();
    if (picture.size() != QSize(size, size))
        return QImage();   // Qt scales it: its lookup decides
    // A pixmap keeps a picture with transparency premultiplied: drawn from
    // the same form as Qt's.
    if (picture.hasAlphaChannel())
        picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    return FitCommandPicture(picture, size);
}

} // namespace

std::vector<QImage> ReadThemePictures(const std::vector<TThemeIconPlaces> &places, int size)
{
    TThemePictureReader reader(size);
    std::vector<QImage> pictures;
    for (const TThemeIconPlaces &p : places)
        pictures.push_back(reader.Picture(p));
    return pictures;
}

TThemePictureReader::TThemePictureReader(int size) : m_size(size), m_indexes(std::make_unique<TIndexes>()) {}

TThemePictureReader::~TThemePictureReader() = default;

QImage TThemePictureReader::Picture(const TThemeIconPlaces &places)
{
    return readPicture(places, m_size, *m_indexes);
}
