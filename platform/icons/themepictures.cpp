#include "platform/icons/themepictures.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <cctype>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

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

// A theme's index file, read at once and taken apart in place: the
// groups are found by their headers, and a group's lines are read when a
// picture of its folder is first read. (Read line by line into hashes of
// copies, a theme's index of 7 KB took 1.4 ms; even taken apart in place,
// the values of every folder it lists cost more than reading the dozen
// pictures of the first screen.)
class TThemeIndexFile
{
public:
    explicit TThemeIndexFile(const QString &indexFile)
    {
        QFile file(indexFile);
        if (!file.open(QIODevice::ReadOnly))
            return;
        m_text = file.readAll();
        for (QByteArrayView rest(m_text); !rest.isEmpty();) {
            const qsizetype end = rest.indexOf('\n');
            QByteArrayView line = end < 0 ? rest : rest.first(end);
            const QByteArrayView next = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
            if (!line.isEmpty() && (line.front() == '[' || std::isspace(uchar(line.front())))) {
                line = line.trimmed();
                if (line.startsWith('[') && line.endsWith(']')) {
                    if (!m_groups.empty())
                        m_groups.back().Lines = m_groups.back().Lines.first(rest.data() - m_groups.back().Lines.data());
                    m_groups.push_back({line.sliced(1, line.size() - 2), next, std::nullopt});
                    m_byName[view(m_groups.back().Name)].push_back(m_groups.size() - 1);
                }
            }
            rest = next;
        }
    }

    // The values of a folder the index lists (with its group), missing
    // values as Qt takes them; none for a folder it does not list or
    // without a size. Worked out once per folder: the pictures of one
    // folder ask for them again and again.
    std::optional<TFolderInfo> folder(const QString &sub) const
    {
        const auto known = m_folders.find(sub);
        if (known != m_folders.end())
            return known->second;
        return m_folders.emplace(sub, folderValues(sub.toUtf8())).first->second;
    }

private:
    std::optional<TFolderInfo> folderValues(const QByteArray &name) const
    {
        if (!m_byName.count(view(name)) || !listed(name))
            return std::nullopt;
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
        if (info.Size <= 0)
            return std::nullopt;
        return info;
    }

    // "Directories" or "ScaledDirectories" names the folder.
    bool listed(QByteArrayView name) const
    {
        for (const char *key : {"Directories", "ScaledDirectories"})
            for (QByteArrayView rest = value("Icon Theme", key); !rest.isEmpty();) {
                const qsizetype comma = rest.indexOf(',');
                if ((comma < 0 ? rest : rest.first(comma)).trimmed() == name)
                    return true;
                rest = comma < 0 ? QByteArrayView() : rest.sliced(comma + 1);
            }
        return false;
    }

    static std::string_view view(QByteArrayView v) { return std::string_view(v.data(), size_t(v.size())); }

    // A group given twice is one; of a key given twice the last one counts.
    QByteArrayView value(QByteArrayView group, QByteArrayView key) const
    {
        const auto named = m_byName.find(view(group));
        if (named == m_byName.end())
            return {};
        for (auto g = named->second.rbegin(); g != named->second.rend(); ++g) {
            const TValues &values = m_groups[*g].values();
            for (auto v = values.rbegin(); v != values.rend(); ++v)
                if (v->first == key)
                    return v->second;
        }
        return {};
    }

    using TValues = std::vector<std::pair<QByteArrayView, QByteArrayView>>;
    struct TGroup
    {
        QByteArrayView Name;
        QByteArrayView Lines;   // up to the next group's header
        // The keys and values of the lines, taken apart on the first look.
        const TValues &values() const
        {
            if (!Values) {
                Values.emplace();
                for (QByteArrayView rest = Lines; !rest.isEmpty();) {
                    const qsizetype end = rest.indexOf('\n');
                    const QByteArrayView line = (end < 0 ? rest : rest.first(end)).trimmed();
                    rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
                    const qsizetype equals = line.indexOf('=');
                    if (equals > 0 && !line.startsWith('#'))
                        Values->emplace_back(line.first(equals).trimmed(), line.sliced(equals + 1).trimmed());
                }
            }
            return *Values;
        }
        mutable std::optional<TValues> Values;
    };
    QByteArray m_text;   // the views below point into it
    std::vector<TGroup> m_groups;
    std::unordered_map<std::string_view, std::vector<size_t>> m_byName;   // the groups of a name, in order
    mutable std::map<QString, std::optional<TFolderInfo>> m_folders;   // the values worked out, by folder
};

// The one PNG file of exactly the size among the places, else none. Qt
// takes the exact size before any other and a PNG file before any other
// kind; several such files it orders by its own rules.
QString exactFile(const TThemeIconPlaces &places, const QString &name, const TThemeIndexFile &index, int size)
{
    QString found;
    for (const TThemeIconPlaces::TFolder &folder : places.Folders)
        for (const QString &sub : folder.SubFolders) {
            const std::optional<TFolderInfo> info = index.folder(sub);
            if (!info || !info->matches(size))
                continue;
            const QString file = folder.Folder + QLatin1Char('/') + sub + QLatin1Char('/') + name + QStringLiteral(".png");
            if (!QFile::exists(file))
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

struct TThemePictureReader::TIndexes : std::map<QString, std::unique_ptr<TThemeIndexFile>>
{
};

namespace {

using TIndexes = TThemePictureReader::TIndexes;

QImage readPicture(const TThemeIconPlaces &p, int size, TIndexes &indexes, int &decoded)
{
    if (p.IndexFile.isEmpty() || p.Name.isEmpty())
        return QImage();
    auto index = indexes.find(p.IndexFile);
    if (index == indexes.end())
        index = indexes.emplace(p.IndexFile, std::make_unique<TThemeIndexFile>(p.IndexFile)).first;
    const QString file = exactFile(p, p.Name, *index->second, size);
    if (file.isEmpty())
        return QImage();
    // The format named, so that no image plugin is loaded or asked.
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    QImage picture = reader.read();
    ++decoded;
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

TThemePictureReader::TThemePictureReader(int size) : m_size(size), m_indexes(std::make_unique<TIndexes>())
{
}

TThemePictureReader::~TThemePictureReader() = default;

QImage TThemePictureReader::Picture(const TThemeIconPlaces &places)
{
    return readPicture(places, m_size, *m_indexes, m_decoded);
}
