#include "mainwindow/window/themepictures.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>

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
// each with its group's values; missing values as Qt takes them.
std::map<QString, TFolderInfo> readIndex(const QString &indexFile)
{
    QFile file(indexFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QHash<QString, QHash<QByteArray, QByteArray>> groups;
    QHash<QByteArray, QByteArray> *group = nullptr;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            group = &groups[QString::fromUtf8(line.mid(1, line.size() - 2))];
            continue;
        }
        const int equals = int(line.indexOf('='));
        if (group && equals > 0 && !line.startsWith('#'))
            group->insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    std::map<QString, TFolderInfo> folders;
    const QHash<QByteArray, QByteArray> theme = groups.value(QStringLiteral("Icon Theme"));
    for (const char *key : {"Directories", "ScaledDirectories"})
        for (const QByteArray &name : theme.value(key).split(',')) {
            const QString folder = QString::fromUtf8(name.trimmed());
            const auto values = groups.constFind(folder);
            if (folder.isEmpty() || values == groups.cend())
                continue;
            const auto number = [&](const char *k, int otherwise) {
                bool ok = false;
                const int n = values->value(k).toInt(&ok);
                return ok ? n : otherwise;
            };
            TFolderInfo info;
            info.Size = number("Size", 0);
            info.MinSize = number("MinSize", info.Size);
            info.MaxSize = number("MaxSize", info.Size);
            info.Threshold = number("Threshold", 2);
            info.Scale = number("Scale", 1);
            const QByteArray type = values->value("Type");
            info.Type = type == "Fixed" ? TFolderInfo::FixedSize
                        : type == "Scalable" ? TFolderInfo::ScalableSize
                                             : TFolderInfo::ThresholdSize;
            if (info.Size > 0)
                folders.emplace(folder, info);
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

std::vector<QImage> ReadThemePictures(const std::vector<TThemeIconPlaces> &places, int size)
{
    std::vector<QImage> pictures(places.size());
    std::map<QString, std::map<QString, TFolderInfo>> indexes;
    for (size_t i = 0; i < places.size(); ++i) {
        const TThemeIconPlaces &p = places[i];
        if (p.IndexFile.isEmpty() || p.Name.isEmpty())
            continue;
        auto index = indexes.find(p.IndexFile);
        if (index == indexes.end())
            index = indexes.emplace(p.IndexFile, readIndex(p.IndexFile)).first;
        const QString file = exactFile(p, p.Name, index->second, size);
        if (file.isEmpty())
            continue;
        // The format named, so that no image plugin is loaded or asked.
        QImageReader reader(file, "png");
        reader.setAutoDetectImageFormat(false);
        QImage picture = reader.read();
        if (picture.size() != QSize(size, size))
            continue;   // Qt scales it: its lookup decides
        // A pixmap keeps a picture with transparency premultiplied; drawn
        // from that form it gives the same pixels as Qt's.
        if (picture.hasAlphaChannel())
            picture.convertTo(QImage::Format_ARGB32_Premultiplied);
        pictures[i] = FitCommandPicture(picture, size);
    }
    return pictures;
}

std::shared_future<std::vector<QImage>> ReadThemePicturesLater(std::vector<TThemeIconPlaces> places, int size)
{
    return std::async(std::launch::async, [places = std::move(places), size] { return ReadThemePictures(places, size); })
        .share();
}
