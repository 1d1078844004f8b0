#include "platform/shell/clipboardfiles.h"
#include "platform/runtime/utf8list.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace shell {

namespace {

const char uriListType[] = "text/uri-list";
const char copiedFilesType[] = "x-special/gnome-copied-files";

// RFC 3986's unreserved characters and the path separator stay as they are.
constexpr bool keepsByteTest(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == '_' || c == '~' || c == '/';
}

// The same as a table: a look-up per byte of ten megabytes of paths instead
// of a chain of comparisons.
constexpr std::array<bool, 256> keptBytes = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = keepsByteTest(static_cast<unsigned char>(c));
    return table;
}();

inline bool keepsByte(unsigned char c)
{
    return keptBytes[c];
}

// The UTF-8 of the absolute paths, in one buffer: a hundred thousand paths
// each made a byte array of its own take longer than the rest of the work.
TUtf8List utf8OfAbsolutePaths(const QStringList &paths)
{
    TUtf8List out;
    qsizetype room = 0;
    for (const QString &p : paths)
        room += 3 * p.size();
    out.reserve(paths.size(), room);
    QByteArray utf8;
    for (const QString &p : paths) {
        if (!p.startsWith(QLatin1Char('/')))
            continue;
        bool ascii = true;
        for (const QChar ch : p)
            ascii = ascii && ch.unicode() < 0x80;
        if (ascii) {
            utf8.resize(p.size());
            char *w = utf8.data();
            for (const QChar ch : p)
                *w++ = char(ch.unicode());
            out.append(QByteArrayView(utf8));
        } else {
            out.append(QByteArrayView(p.toUtf8()));
        }
    }
    return out;
}

TUtf8List absoluteOnly(const TUtf8List &paths)
{
    const char *const bytes = paths.bytes().constData();
    const std::vector<qsizetype> &ends = paths.ends();
    bool all = true;
    for (size_t i = 0; i < ends.size() && all; ++i)
        all = bytes[i == 0 ? 0 : ends[i - 1] + 1] == '/';   // an empty item's first byte is its '\n'

    if (all)
        return paths;   // the buffer shared, not copied
    TUtf8List out;
    out.reserve(paths.size(), paths.bytes().size());
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (paths.at(i).startsWith('/'))
            out.append(paths.at(i));
    return out;
}

// Copies view to w and moves w past it; an empty view (whose data may be
// null) copies nothing.
void putBytes(char *&w, QByteArrayView view)
{
    if (view.isEmpty())
        return;
    std::memcpy(w, view.data(), size_t(view.size()));
    w += view.size();
}

// Which of 16 bytes stay as they are, one bit each (bit k for p[k]): most
// bytes of a path do, so that the lists below copy runs of them instead of
// looking at each byte.
#if defined(__SSE2__)
inline unsigned keptMask16(const char *p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // (v | 0x20) - 'a' <= 25: a letter of either case
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(25)), letter);
    // v - '-' <= 12: "-./" and the digits
    const __m128i digit = _mm_sub_epi8(v, _mm_set1_epi8('-'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(12)), digit);
    const __m128i other = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmpeq_epi8(v, _mm_set1_epi8('~')));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(isLetter, isDigit), other)));
}
#else
inline unsigned keptMask16(const char *p)
{
    unsigned mask = 0;
    for (int k = 0; k < 16; ++k)
        mask |= unsigned(keepsByte(static_cast<unsigned char>(p[k]))) << k;
    return mask;
}
#endif

// How many of the bits of a byte are set.
constexpr std::array<unsigned char, 256> bitCounts = [] {
    std::array<unsigned char, 256> table{};
    for (int m = 0; m < 256; ++m)
        table[size_t(m)] = static_cast<unsigned char>((m & 1) + table[size_t(m >> 1)]);
    return table;
}();

// How many bytes of [from, to) of the paths' buffer are encoded, their '\n's too.
qsizetype encodedBytes(const char *bytes, qsizetype from, qsizetype to)
{
    qsizetype encoded = 0, at = from;
    for (; at + 16 <= to; at += 16) {
        const unsigned other = ~keptMask16(bytes + at) & 0xFFFFu;
        encoded += bitCounts[other & 0xFF] + bitCounts[other >> 8];
    }
    for (; at < to; ++at)
        encoded += keepsByte(static_cast<unsigned char>(bytes[at])) ? 0 : 1;
    return encoded;
}

// The items [first, last) of the paths, whose bytes [from, to) are ended by
// the '\n' of the last one, as "file://" + the percent-encoded path, each
// followed by separator, the last item of all by lastSeparator, written at w
// and not beyond room: the buffer is walked 16 bytes at a time, each path's
// '\n' a byte to encode like the others, and where it ends a path the
// separator takes its place. Returns the end of what was written.
char *writeFileUris(const TUtf8List &paths, size_t first, size_t last, char *w, const char *room,
                    QByteArrayView separator, QByteArrayView lastSeparator)
{
    static const char hex[] = "0123456789ABCDEF";
    const char *const bytes = paths.bytes().constData();
    const std::vector<qsizetype> &ends = paths.ends();
    const qsizetype from = first == 0 ? 0 : ends[first - 1] + 1, to = ends[last - 1] + 1;
    std::memcpy(w, "file://", 7);
    w += 7;
    size_t item = first;
    const auto encode = [&](qsizetype i) {
        if (i == ends[item]) {
            if (++item == ends.size()) {
                putBytes(w, lastSeparator);
                return;
            }
            putBytes(w, separator);
            if (item < last) {
                std::memcpy(w, "file://", 7);
                w += 7;
            }
            return;
        }
        const auto c = static_cast<unsigned char>(bytes[i]);
        *w++ = '%';
        *w++ = hex[c >> 4];
        *w++ = hex[c & 15];
    };
    qsizetype at = from;
    while (at + 16 <= to) {
        const unsigned kept = keptMask16(bytes + at);
        const int run = kept == 0xFFFFu ? 16 : std::countr_one(kept);
        // the 16 bytes copied whole where there is room, the part of them kept taken
        if (room - w >= 16)
            std::memcpy(w, bytes + at, 16);
        else
            std::memcpy(w, bytes + at, size_t(run));
        w += run;
        at += run;
        if (run == 16)
            continue;
        encode(at++);
    }
    for (; at < to; ++at) {
        if (keepsByte(static_cast<unsigned char>(bytes[at])))
            *w++ = bytes[at];
        else
            encode(at);
    }
    return w;
}

// From so many bytes of paths on, the list is written in parts side by side.
constexpr qsizetype kUriPartBytes = 1 << 20;
constexpr int kUriMaxParts = 4;

// "file://" + the percent-encoded path, for each path, each followed by
// separator (the last one by lastSeparator), after head.
QByteArray fileUris(const TUtf8List &paths, QByteArrayView head, QByteArrayView separator, QByteArrayView lastSeparator)
{
    const std::vector<qsizetype> &ends = paths.ends();
    if (ends.empty())
        return head.toByteArray();
    // The parts, of whole items: each one's size told by its bytes, the
    // encoded ones counted three times, the '\n's too.
    const qsizetype total = ends.back() + 1;
    const int parts = int(std::clamp<qsizetype>(total / kUriPartBytes, 1,
                                                std::min<qsizetype>(kUriMaxParts, std::max(1u, std::thread::hardware_concurrency()))));
    std::vector<size_t> firstItems(size_t(parts) + 1, ends.size());
    firstItems[0] = 0;
    for (int p = 1; p < parts; ++p)
        firstItems[size_t(p)] = size_t(std::upper_bound(ends.cbegin(), ends.cend(), total * p / parts - 1) - ends.cbegin());
    std::vector<qsizetype> starts(size_t(parts) + 1, head.size());   // where each part's list starts
    for (int p = 0; p < parts; ++p) {
        const size_t first = firstItems[size_t(p)], last = firstItems[size_t(p) + 1];
        qsizetype size = 0;
        if (last > first) {
            const qsizetype from = first == 0 ? 0 : ends[first - 1] + 1, to = ends[last - 1] + 1;
            const qsizetype items = qsizetype(last - first);
            size = (to - from) + 2 * encodedBytes(paths.bytes().constData(), from, to) - 3 * items
                   + items * (7 + separator.size());
            if (last == ends.size())
                size += lastSeparator.size() - separator.size();
        }
        starts[size_t(p) + 1] = starts[size_t(p)] + size;
    }
    const qsizetype size = starts.back();
    QByteArray out(size + 16, Qt::Uninitialized);   // room for a last stride written whole
    char *const o = out.data();
    char *w = o;
    putBytes(w, head);
    const auto writePart = [&](int p) {
        const size_t first = firstItems[size_t(p)], last = firstItems[size_t(p) + 1];
        if (last > first) {
            char *const end = o + starts[size_t(p) + 1];
            [[maybe_unused]] const char *const written = writeFileUris(
                paths, first, last, o + starts[size_t(p)], last == ends.size() ? end + 16 : end, separator, lastSeparator);
            Q_ASSERT(written == end);
        }
    };
    {
        std::vector<std::jthread> threads;   // joined when they go out of scope
        for (int p = 1; p < parts; ++p)
            threads.emplace_back(writePart, p);
        writePart(0);
    }
    out.truncate(size);
    return out;
}

// The lists are made from the paths' UTF-8 when a reader first asks for
// one, and kept: a paste takes one of them, and Qt's own QMimeData would
// parse a URI list into URLs when it is set and write it again when a reader
// asks, which for a hundred thousand files takes longer than making it.
class TFileListMimeData : public QMimeData
{
public:
    explicit TFileListMimeData(TUtf8List paths) : m_paths(std::move(paths)) {}
    QStringList formats() const override
    {
        return {QLatin1String(uriListType), QLatin1String(copiedFilesType), QStringLiteral("text/plain")};
    }
    bool hasFormat(const QString &type) const override { return formatIndex(type) >= 0; }

protected:
    QVariant retrieveData(const QString &type, QMetaType) const override
    {
        const int i = formatIndex(type);
        if (i < 0)
            return QVariant();
        std::optional<QByteArray> &made = m_made[size_t(i)];
        if (!made) {
            switch (i) {
            case 0: made = fileUris(m_paths, {}, "\r\n", "\r\n"); break;
            case 1: made = fileUris(m_paths, "copy\n", "\n", {}); break;
            default: made = m_paths.bytes().chopped(m_paths.bytes().isEmpty() ? 0 : 1); break;   // no '\n' after the last
            }
        }
        return QVariant(*made);
    }

private:
    static int formatIndex(const QString &type)
    {
        if (type == QLatin1String(uriListType))
            return 0;
        if (type == QLatin1String(copiedFilesType))
            return 1;
        return type == QLatin1String("text/plain") ? 2 : -1;
    }

    TUtf8List m_paths;
    mutable std::array<std::optional<QByteArray>, 3> m_made;
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path of one "file:" URI; false when the line is none.
bool pathOfFileUri(QByteArrayView line, QString &path)
{
    if (line.size() < 5 || !line.first(5).toByteArray().toLower().startsWith("file:"))
        return false;
    QByteArrayView rest = line.sliced(5);
    if (rest.startsWith("//")) {
        rest = rest.sliced(2);
        const qsizetype slash = rest.indexOf('/');
        if (slash < 0)
            return false;
        const QByteArray host = rest.first(slash).toByteArray().toLower();
        if (!host.isEmpty() && host != "localhost")
            return false;   // a file on another machine
        rest = rest.sliced(slash);
    }
    if (!rest.startsWith('/'))
        return false;
    QByteArray bytes;
    bytes.reserve(rest.size());
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '%') {
            if (i + 2 >= rest.size())
                return false;
            const int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            bytes.append(char(hi * 16 + lo));
            i += 2;
        } else if (c == '?' || c == '#') {
            break;   // a query or fragment is no part of a file's path
        } else {
            bytes.append(c);
        }
    }
    if (bytes.contains('\0'))
        return false;
    path = QString::fromUtf8(bytes);
    if (path.contains(QChar::ReplacementCharacter) && !bytes.contains("\xEF\xBF\xBD"))
        return false;   // not UTF-8
    return true;
}

} // namespace

QByteArray uriListOfFiles(const QStringList &paths)
{
    return fileUris(utf8OfAbsolutePaths(paths), {}, "\r\n", "\r\n");
}

QStringList filesOfUriList(const QByteArray &list, int *skipped)
{
    QStringList files;
    int bad = 0;
    qsizetype start = 0;
    while (start < list.size()) {
        qsizetype end = list.indexOf('\n', start);
        if (end < 0)
            end = list.size();
        QByteArrayView line(list.constData() + start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QString path;
        if (pathOfFileUri(line, path))
            files << path;
        else
            ++bad;
    }
    if (skipped)
        *skipped = bad;
    return files;
}

QMimeData *mimeDataOfFiles(const QStringList &paths)
{
    return new TFileListMimeData(utf8OfAbsolutePaths(paths));
}

QMimeData *mimeDataOfFiles(const TUtf8List &paths)
{
    return new TFileListMimeData(absoluteOnly(paths));
}

bool putFilesOnClipboard(const QStringList &paths)
{
    return putFilesOnClipboard(utf8OfAbsolutePaths(paths));
}

bool putFilesOnClipboard(const TUtf8List &paths)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    TUtf8List absolute = absoluteOnly(paths);
    if (absolute.isEmpty())
        return false;
    QGuiApplication::clipboard()->setMimeData(new TFileListMimeData(std::move(absolute)));
    return true;
}

bool clipboardHasFiles()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(QLatin1String(uriListType));
}

QStringList clipboardFiles(int *skipped)
{
    if (skipped)
        *skipped = 0;
    if (!clipboardHasFiles())
        return QStringList();
    return filesOfUriList(QGuiApplication::clipboard()->mimeData()->data(QLatin1String(uriListType)), skipped);
}

bool clipboardHasText()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace shell
