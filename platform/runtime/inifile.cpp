#include "platform/runtime/inifile.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/textcodec.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/stat.h>

namespace {

enum class LineKind { Blank, Comment, Section, Key, Other };

LineKind classify(QStringView line, QString *name = nullptr, QString *value = nullptr)
{
    const QStringView t = line.trimmed();
    if (t.isEmpty())
        return LineKind::Blank;
    if (t.startsWith(QLatin1Char(';')))
        return LineKind::Comment;
    if (t.startsWith(QLatin1Char('['))) {
        if (name) {
            const qsizetype close = t.indexOf(QLatin1Char(']'));
            *name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed().toString();
        }
        return LineKind::Section;
    }
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return LineKind::Other;
    if (name)
        *name = t.left(eq).trimmed().toString();
    if (value)
        *value = t.mid(eq + 1).trimmed().toString();
    return LineKind::Key;
}

// Where the key name and the value of a key line stand ("name = value",
// each trimmed); false when the line holds no key (blank, comment, section,
// no "="). A line "= value" is a key of an empty name.
bool keyParts(QStringView line, qsizetype &nameStart, qsizetype &nameLength, qsizetype &valueStart,
              qsizetype &valueLength)
{
    qsizetype begin = 0, end = line.size();
    while (begin < end && line[begin].isSpace())
        ++begin;
    while (end > begin && line[end - 1].isSpace())
        --end;
    if (begin == end || line[begin] == QLatin1Char(';') || line[begin] == QLatin1Char('['))
        return false;
    qsizetype eq = begin;
    while (eq < end && line[eq] != QLatin1Char('='))
        ++eq;
    if (eq == end)
        return false;
    qsizetype nameEnd = eq;
    while (nameEnd > begin && line[nameEnd - 1].isSpace())
        --nameEnd;
    qsizetype value = eq + 1;
    while (value < end && line[value].isSpace())
        ++value;
    nameStart = begin;
    nameLength = nameEnd - begin;
    valueStart = value;
    valueLength = end - value;
    return true;
}

// Calls f with the place of each LF of the text, in order.
template <class F>
void forEachLineFeed(const QString &text, F f)
{
    const char16_t *const p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(u'\n');
    for (; i + 8 <= n; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        // A bit for each LF (of the two bytes a character the compare marks,
        // the lower).
        const uint found = uint(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, lf))) & 0x5555u;
        for (uint mask = found; mask; mask &= mask - 1)
            f(i + qCountTrailingZeroBits(mask) / 2);
    }
#endif
    for (; i < n; ++i)
        if (p[i] == u'\n')
            f(i);
}

// The name of a section line ("[name]", blanks around either allowed; a
// line without "]" names what follows its "["), as classify gives it,
// without a copy of the line on the way.
QString sectionName(QStringView line)
{
    qsizetype begin = 0, size = line.size();
    while (begin < size && line[begin].isSpace())
        ++begin;
    ++begin;   // the "["
    qsizetype end = begin < size ? line.indexOf(QLatin1Char(']'), begin) : -1;
    if (end < 0)
        end = size;
    while (begin < end && line[begin].isSpace())
        ++begin;
    while (end > begin && line[end - 1].isSpace())
        --end;
    return line.mid(begin, end - begin).toString();
}

bool isSectionLine(QStringView line)
{
    for (const QChar c : line) {
        if (c == QLatin1Char('['))
            return true;
        if (!c.isSpace())
            return false;
    }
    return false;
}

// Names compare without regard to case.
bool sameName(QStringView a, QStringView b)
{
    return CaselessEqual(a, b);
}

// Sections with more keys than this get a hash; fewer are searched in turn.
constexpr std::size_t kManyKeys = 16;

// A value must stay on its line.
QString oneLine(const QString &value)
{
    QString v = value;
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

} // namespace

TCustomIniFile::TCustomIniFile(const QString &fileName, bool writeThrough)
    : m_fileName(fileName), m_writeThrough(writeThrough)
{
    load();
}

TCustomIniFile::Stamp TCustomIniFile::stampOf(const QString &fileName)
{
    struct stat st;
    if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return Stamp();
    return Stamp{quint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void TCustomIniFile::load() const
{
    m_lines.clear();
    m_text.clear();
    m_spans.clear();
    m_linesBuilt = true;
    m_indexed = false;
    m_bom = false;
    m_stamp = stampOf(m_fileName);
    const QFileInfo fi(m_fileName);
    if (m_fileName.isEmpty() || !fi.exists() || fi.isDir())
        return;
    const QByteArray bytes = ReadBinaryFile(m_fileName);
    m_bom = bytes.startsWith("\xEF\xBB\xBF");
    m_text = DecodeText(bytes);
    const QString &text = m_text;
    // The line end written back is CR LF when the file has any, found on
    // the way through the lines.
    bool crlf = false;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // A CR is one byte in the file and one character in the text, in UTF-8
    // and in Windows-1252 alike: looked for in the bytes.
    if (!std::memchr(bytes.constData(), '\r', size_t(bytes.size()))) {
        // Our own files end their lines in LF alone: found in one pass over
        // the text, eight characters a step (a hive's file has thousands of
        // short lines, each of which a search of its own would pay for).
        forEachLineFeed(text, [this, &start](qsizetype end) {
            m_spans.emplace_back(start, end - start);
            start = end + 1;
        });
    } else {
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                m_spans.emplace_back(start, i - start);
                if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) {
                    crlf = true;
                    ++i;
                }
                start = i + 1;
            }
        }
    }
    if (start < n)
        m_spans.emplace_back(start, n - start);
    m_eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    m_linesBuilt = false;
}

qsizetype TCustomIniFile::lineCount() const
{
    return m_linesBuilt ? m_lines.size() : qsizetype(m_spans.size());
}

QStringList &TCustomIniFile::lines() const
{
    if (!m_linesBuilt) {
        m_lines.clear();
        m_lines.reserve(qsizetype(m_spans.size()));
        for (const auto &span : m_spans)
            m_lines << m_text.mid(span.first, span.second);
        m_text.clear();
        m_spans.clear();
        m_linesBuilt = true;
    }
    return m_lines;
}

void TCustomIniFile::reloadIfChanged() const
{
    if (!m_writeThrough)
        return;
    if (!(stampOf(m_fileName) == m_stamp))
        load();
}

void TCustomIniFile::index() const
{
    reloadIfChanged();
    if (m_indexed)
        return;
    m_sections.clear();
    m_sectionIndex.clear();
    Section *cur = nullptr;
    // Only the sections here: their keys are found when a section is read.
    const qsizetype count = lineCount();
    std::vector<qsizetype> headers;
    if (m_linesBuilt) {
        for (qsizetype i = 0; i < count; ++i)
            if (isSectionLine(m_lines[i]))
                headers.push_back(i);
    } else {
        // Straight over the text read: most lines begin with their first
        // character, which decides.
        const QChar *text = m_text.constData();
        for (qsizetype i = 0; i < count; ++i) {
            const auto [start, length] = m_spans[size_t(i)];
            if (length > 0 && (text[start] == QLatin1Char('[')
                               || (text[start].isSpace() && isSectionLine(QStringView(text + start, length)))))
                headers.push_back(i);
        }
    }
    m_sections.reserve(headers.size());
    m_sectionIndex.reserve(qsizetype(headers.size()));
    for (const qsizetype i : headers) {
        const QString name = sectionName(line(i));
        if (cur)
            cur->end = i;
        Section sec;
        sec.name = name;
        sec.header = i;
        sec.end = i + 1;
        m_sections.push_back(std::move(sec));
        cur = &m_sections.back();
        // One look-up a section: the slot of a new name is made empty (0),
        // that of a name seen before holds its first section (stored + 1).
        size_t &first = m_sectionIndex[TCaselessKey{name}];
        if (first == 0)
            first = m_sections.size();
        else
            cur->first = false;
    }
    if (cur)
        cur->end = count;
    m_indexed = true;
    // Unique in the process, not only in this file: what a caller worked out
    // for one file is never taken for another made later at its address.
    static std::atomic<quint64> indexings{0};
    m_indexCount = ++indexings;
}

const TCustomIniFile::Section *TCustomIniFile::find(const QString &section) const
{
    index();
    if (m_lastIndexCount != m_indexCount || section != m_lastSection) {
        // Sections are mostly read in the order of the file: the one after
        // the last found is tried before the hash.
        const qsizetype next = m_lastIndexCount == m_indexCount ? m_lastFound + 1 : -1;
        const QStringView wanted = QStringView(section).trimmed();
        if (next > 0 && next < qsizetype(m_sections.size()) && m_sections[next].first &&
            sameName(m_sections[next].name, wanted)) {
            m_lastFound = next;
        } else {
            const auto it = m_sectionIndex.constFind(TCaselessKey{wanted.toString()});
            m_lastFound = it == m_sectionIndex.constEnd() ? -1 : qsizetype(*it) - 1;
        }
        m_lastSection = section;
        m_lastIndexCount = m_indexCount;
    }
    return m_lastFound < 0 ? nullptr : &m_sections[m_lastFound];
}

void TCustomIniFile::indexKeys(const Section &s) const
{
    if (s.keysIndexed)
        return;
    s.keysIndexed = true;
    s.keys.reserve(size_t(s.end - s.header - 1));
    for (qsizetype i = s.header + 1; i < s.end; ++i) {
        Section::Key key;
        key.line = i;
        if (!keyParts(line(i), key.nameStart, key.nameLength, key.valueStart, key.valueLength))
            continue;
        const QStringView name = keyName(key);
        if (findKey(&s, name))
            continue;   // the first occurrence counts
        s.keys.push_back(key);
        if (s.keys.size() == kManyKeys + 1) {
            for (size_t k = 0; k < s.keys.size(); ++k)
                s.manyKeys.insert(TCaselessKey{keyName(s.keys[k]).toString()}, qsizetype(k));
        } else if (s.keys.size() > kManyKeys + 1) {
            s.manyKeys.insert(TCaselessKey{name.toString()}, qsizetype(s.keys.size() - 1));
        }
    }
}

const TCustomIniFile::Section::Key *TCustomIniFile::findKey(const Section *s, QStringView key) const
{
    if (!s)
        return nullptr;
    indexKeys(*s);
    if (s->keys.size() > kManyKeys) {
        const auto it = s->manyKeys.constFind(TCaselessKey{key.toString()});
        return it == s->manyKeys.constEnd() ? nullptr : &s->keys[size_t(*it)];
    }
    for (const Section::Key &k : s->keys)
        if (k.nameLength == key.size() && sameName(keyName(k), key))
            return &k;
    return nullptr;
}

qsizetype TCustomIniFile::keyLine(const Section *s, QStringView key) const
{
    const Section::Key *k = findKey(s, key);
    return k ? k->line : -1;
}

void TCustomIniFile::changed()
{
    m_indexed = false;
    if (m_writeThrough)
        UpdateFile();
    else
        m_unsaved = true;
}

void TCustomIniFile::SetWriteThrough(bool on)
{
    if (on == m_writeThrough)
        return;
    // Held changes are written over the whole file at the end: they start
    // from the file as another program may have left it, not from an older
    // reading of it.
    if (!on)
        reloadIfChanged();
    m_writeThrough = on;
    if (on && m_unsaved)
        UpdateFile();
}

void TCustomIniFile::UpdateFile()
{
    QString text;
    for (const QString &l : std::as_const(lines())) {
        text += l;
        text += m_eol;
    }
    QByteArray bytes = text.toUtf8();
    if (m_bom)
        bytes.prepend("\xEF\xBB\xBF");
    try {
        WriteBinaryFile(m_fileName, bytes, m_ownerOnly ? TFileReaders::OwnerOnly : TFileReaders::Default);
    } catch (const EInOutError &e) {
        throw EIniFileException(e.message());
    }
    m_stamp = stampOf(m_fileName);
    m_unsaved = false;
}

QString TCustomIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const Section::Key *k = findKey(find(section), QStringView(key).trimmed());
    return k ? keyValue(*k).toString() : def;
}

bool TCustomIniFile::FindString(const QString &section, const QString &key, QString &value) const
{
    const Section::Key *k = findKey(find(section), QStringView(key).trimmed());
    if (!k)
        return false;
    value = keyValue(*k).toString();
    return true;
}

int TCustomIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const Section::Key *k = findKey(find(section), QStringView(key).trimmed());
    if (!k)
        return def;
    const QStringView value = keyValue(*k);
    if (qint64 n = 0; TryPlainDecimal(value, n))
        return int(n);
    return StrToIntDef(value.toString(), def);
}

bool TCustomIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TCustomIniFile::ReadFloat(const QString &section, const QString &key, double def) const
{
    return StrToFloatDef(ReadString(section, key, QString()), def);
}

TDateTime TCustomIniFile::ReadDate(const QString &section, const QString &key, TDateTime def) const
{
    return StrToDateDef(ReadString(section, key, QString()), def);
}

TDateTime TCustomIniFile::ReadDateTime(const QString &section, const QString &key, TDateTime def) const
{
    return StrToDateTimeDef(ReadString(section, key, QString()), def);
}

TDateTime TCustomIniFile::ReadTime(const QString &section, const QString &key, TDateTime def) const
{
    TDateTime t;
    return TryStrToTime(ReadString(section, key, QString()), t) ? t : def;
}

void TCustomIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QString v = oneLine(value);
    const QString k = key.trimmed();
    const Section *s = find(section);
    if (s) {
        if (const qsizetype at = keyLine(s, k); at >= 0) {
            QString name;
            classify(this->line(at), &name);
            const QString text = name + QLatin1Char('=') + v;
            if (this->line(at) == text)
                return;
            lines()[at] = text;
            changed();
            return;
        }
        qsizetype at = s->end;
        while (at > s->header + 1 && classify(line(at - 1)) == LineKind::Blank)
            --at;
        lines().insert(at, k + QLatin1Char('=') + v);
    } else {
        QStringList &all = lines();
        if (!all.isEmpty() && classify(all.last()) != LineKind::Blank)
            all << QString();
        all << QLatin1Char('[') + section.trimmed() + QLatin1Char(']');
        all << k + QLatin1Char('=') + v;
    }
    changed();
}

void TCustomIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, IntToStr(value));
}

void TCustomIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TCustomIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    WriteString(section, key, FloatToStr(value));
}

void TCustomIniFile::WriteDate(const QString &section, const QString &key, TDateTime value)
{
    WriteString(section, key, DateToStr(value));
}

void TCustomIniFile::WriteDateTime(const QString &section, const QString &key, TDateTime value)
{
    WriteString(section, key, DateTimeToStr(value));
}

void TCustomIniFile::WriteTime(const QString &section, const QString &key, TDateTime value)
{
    WriteString(section, key, TimeToStr(value));
}

QStringList TCustomIniFile::ReadSection(const QString &section) const
{
    const Section *s = find(section);
    QStringList out;
    if (!s)
        return out;
    indexKeys(*s);
    for (const Section::Key &k : s->keys)
        out << keyName(k).toString();
    return out;
}

QStringList TCustomIniFile::ReadSections() const
{
    index();
    QStringList out;
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].first)
            out << m_sections[i].name;
    return out;
}

bool TCustomIniFile::ForEachKey(const QString &section,
                                const std::function<void(QStringView key, QStringView value)> &f) const
{
    const Section *s = find(section);
    if (!s)
        return false;
    if (s->keysIndexed || s->end - s->header - 1 > qsizetype(kManyKeys)) {
        indexKeys(*s);
        for (const Section::Key &k : s->keys)
            f(keyName(k), keyValue(k));
        return true;
    }
    // A short section, read whole once (a stored bar or one of its links):
    // its lines are walked as indexKeys walks them, without keeping the
    // index, which nothing would ask again.
    std::array<QStringView, kManyKeys> seen;
    std::size_t count = 0;
    for (qsizetype i = s->header + 1; i < s->end; ++i) {
        const QStringView text = line(i);
        qsizetype nameStart, nameLength, valueStart, valueLength;
        if (!keyParts(text, nameStart, nameLength, valueStart, valueLength))
            continue;
        const QStringView name = text.mid(nameStart, nameLength);
        if (std::any_of(seen.begin(), seen.begin() + count, [name](QStringView other) { return sameName(other, name); }))
            continue;   // the first occurrence counts
        seen[count++] = name;
        f(name, text.mid(valueStart, valueLength));
    }
    return true;
}

QStringList TCustomIniFile::ReadSectionValues(const QString &section) const
{
    QStringList out;
    const Section *s = find(section);
    if (!s)
        return out;
    for (qsizetype i = s->header + 1; i < s->end; ++i) {
        const LineKind k = classify(line(i));
        if (k == LineKind::Key || k == LineKind::Other)
            out << line(i).trimmed().toString();
    }
    return out;
}

bool TCustomIniFile::SectionExists(const QString &section) const
{
    return find(section) != nullptr;
}

quint64 TCustomIniFile::SectionsVersion() const
{
    index();
    return m_indexCount;
}

bool TCustomIniFile::ValueExists(const QString &section, const QString &key) const
{
    return keyLine(find(section), QStringView(key).trimmed()) >= 0;
}

void TCustomIniFile::EraseSection(const QString &section)
{
    index();
    const QString f = fold(section.trimmed());
    bool any = false;
    for (auto it = m_sections.rbegin(); it != m_sections.rend(); ++it) {
        if (fold(it->name) != f)
            continue;
        lines().remove(it->header, it->end - it->header);
        any = true;
    }
    if (any)
        changed();
}

void TCustomIniFile::DeleteKey(const QString &section, const QString &key)
{
    const qsizetype line = keyLine(find(section), QStringView(key).trimmed());
    if (line < 0)
        return;
    lines().removeAt(line);
    changed();
}

QStringList TCustomIniFile::GetStrings() const
{
    reloadIfChanged();
    return lines();
}

void TCustomIniFile::SetStrings(const QStringList &lines)
{
    m_text.clear();
    m_spans.clear();
    m_linesBuilt = true;
    m_lines = lines;
    changed();
}
