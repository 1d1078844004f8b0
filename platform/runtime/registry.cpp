#include "platform/runtime/registry.h"
#include "platform/runtime/caselesskey.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/paths.h"

#include <QMutex>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>

namespace {

QString &folderOverride()
{
    static QString f;
    return f;
}

// One INI file per hive file, shared by every TRegistry of the process. The
// INI class rereads the file when another process has changed it.
QMutex &hiveMutex()
{
    static QMutex m;
    return m;
}

// The hives a batch holds, by root, with the number of batches on each: their
// reads need not work the file's name out again (hundreds at a window's start).
struct THeldHive
{
    TIniFile *File = nullptr;
    int Batches = 0;
};
std::map<HKEY, THeldHive> &heldHives()
{
    static std::map<HKEY, THeldHive> held;
    return held;
}

TIniFile &hive(HKEY root)
{
    if (const auto held = heldHives().find(root); held != heldHives().end())
        return *held->second.File;
    static std::map<QString, std::unique_ptr<TIniFile>> files;
    const QString name = RegistryFileName(root);
    auto &f = files[name];
    if (!f)
        f = std::make_unique<TIniFile>(name);
    return *f;
}

QString fold(const QString &s) { return s.toCaseFolded(); }

// Whether path begins with prefix (which ends in a backslash), letter case
// aside. Compared from the end: the keys of one file share long beginnings
// and differ in their last parts.
bool startsWithKey(QStringView path, QStringView prefix)
{
    if (path.size() <= prefix.size() || path[prefix.size() - 1] != QLatin1Char('\\'))
        return false;
    for (qsizetype i = prefix.size() - 1; i >= 0; --i) {
        const QChar a = path[i], b = prefix[i];
        if (a == b)
            continue;
        if (a.isSurrogate() || b.isSurrogate())
            return path.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
        if (a.toCaseFolded() != b.toCaseFolded())
            return false;
    }
    return true;
}

// Open batches per hive file.
std::map<QString, int> &batchCounts()
{
    static std::map<QString, int> counts;
    return counts;
}

// Key paths: backslash-separated, no empty parts, no leading or trailing backslash.
QString cleanPath(const QString &path)
{
    // Most paths come clean (the program's own keys), some with one backslash
    // before them (from the root): they are taken as they are.
    const QStringView rest = QStringView(path).mid(path.startsWith(QLatin1Char('\\')) ? 1 : 0);
    bool clean = !rest.isEmpty() && rest.front() != QLatin1Char('\\') && rest.back() != QLatin1Char('\\')
                 && !rest.front().isSpace() && !rest.back().isSpace();
    for (qsizetype i = 1; clean && i + 1 < rest.size(); ++i)
        if (rest[i] == QLatin1Char('\\')
            && (rest[i - 1].isSpace() || rest[i + 1].isSpace() || rest[i + 1] == QLatin1Char('\\')))
            clean = false;
    if (clean)
        return rest.size() == path.size() ? path : rest.toString();
    QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (QString &p : parts)
        p = p.trimmed();
    parts.removeAll(QString());
    return parts.join(QLatin1Char('\\'));
}

// A key's name without backslashes and without blanks at either end: a
// path part as it stands.
bool plainKeyName(QStringView name)
{
    return !name.isEmpty() && !name.front().isSpace() && !name.back().isSpace() && !name.contains(QLatin1Char('\\'));
}

// The sections of a hive's file as clean key paths, in the file's order,
// worked out again only when its sections change: a layout of bars asks
// for the keys below each of its hundreds of keys.
const QStringList &keyPaths(const TIniFile &ini)
{
    struct TKeyPaths
    {
        quint64 version = 0;
        QStringList paths;
    };
    static std::map<const TIniFile *, TKeyPaths> cache;
    TKeyPaths &known = cache[&ini];
    const quint64 version = ini.SectionsVersion();
    if (known.version != version) {
        known.paths.clear();
        for (const QString &s : ini.ReadSections())
            known.paths << cleanPath(s);
        known.version = version;
    }
    return known.paths;
}

// Value names become INI keys: characters the INI format would swallow are escaped.
QString encodeName(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("@");
    // The usual name, told at a glance: no character the format takes for
    // its own (all below '>'), none at either end that needs escaping there.
    const auto special = [](char16_t c) { return c < u'>' && (c == u'%' || c == u'=' || c == u'\r' || c == u'\n'); };
    const char16_t *const text = reinterpret_cast<const char16_t *>(name.constData());
    const qsizetype size = name.size();
    const char16_t front = text[0];
    if (front != u' ' && front != u';' && front != u'[' && front != u'@' && text[size - 1] != u' ') {
        qsizetype i = 0;
        while (i < size && !special(text[i]))
            ++i;
        if (i == size)
            return name;
    }
    const auto escaped = [&name](qsizetype i) {
        const QChar c = name[i];
        const bool edge = i == 0 || i == name.size() - 1;
        return c == QLatin1Char('%') || c == QLatin1Char('=') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
               || (edge && c == QLatin1Char(' '))
               || (i == 0 && (c == QLatin1Char(';') || c == QLatin1Char('[') || c == QLatin1Char('@')));
    };
    qsizetype first = 0;
    while (first < name.size() && !escaped(first))
        ++first;
    if (first == name.size())
        return name;   // the usual name: nothing to escape
    QString out = name.left(first);
    for (qsizetype i = first; i < name.size(); ++i) {
        if (escaped(i))
            out += QLatin1Char('%') + QString::number(name[i].unicode(), 16).rightJustified(2, QLatin1Char('0'));
        else
            out += name[i];
    }
    return out;
}

QString decodeName(const QString &key)
{
    if (key == QLatin1String("@"))
        return QString();
    QString out;
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (key[i] == QLatin1Char('%') && i + 2 < key.size()) {
            bool ok = false;
            const int code = key.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 2;
                continue;
            }
        }
        out += key[i];
    }
    return out;
}

QString escapeText(const QString &s)
{
    QString out;
    for (QChar c : s) {
        if (c == QLatin1Char('\\')) out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\r')) out += QLatin1String("\\r");
        else if (c == QLatin1Char('\n')) out += QLatin1String("\\n");
        else out += c;
    }
    return out;
}

QString unescapeText(const QString &s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar n = s[++i];
            out += n == QLatin1Char('r') ? QChar(QLatin1Char('\r')) : n == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

QString textValue(const char *plainTag, const char *escapedTag, const QString &text)
{
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text != text.trimmed())
        return QLatin1String(escapedTag) + QLatin1Char(':') + escapeText(text) + QLatin1Char(';');
    return QLatin1String(plainTag) + QLatin1Char(':') + text;
}

QString typeName(TRegDataType t)
{
    switch (t) {
    case rdString: return QStringLiteral("Zeichenfolge");
    case rdExpandString: return QStringLiteral("erweiterbare Zeichenfolge");
    case rdInteger: return QStringLiteral("Ganzzahl");
    case rdBinary: return QStringLiteral("Binärwert");
    default: return QStringLiteral("unbekannt");
    }
}

} // namespace

void SetRegistryFolder(const QString &folder)
{
    QMutexLocker lock(&hiveMutex());
    folderOverride() = folder;
}

QString RegistryFileName(HKEY root)
{
    QString folder = folderOverride();
    if (folder.isEmpty()) {
        folder = ConfigFolder();
        const QString machine = qEnvironmentVariable("QUARVO_MACHINE_CONFIG");
        if (root == HKEY_LOCAL_MACHINE && !machine.isEmpty())
            folder = machine;
    }
    folder = IncludeTrailingPathDelimiter(folder);
    switch (root) {
    case HKEY_LOCAL_MACHINE: return folder + QStringLiteral("registry-machine.ini");
    case HKEY_CLASSES_ROOT: return folder + QStringLiteral("registry-classes.ini");
    case HKEY_USERS: return folder + QStringLiteral("registry-users.ini");
    default: return folder + QStringLiteral("registry-user.ini");
    }
}

TRegistry::TRegistry(quint32 access) : m_access(access) {}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY root)
{
    CloseKey();
    m_root = root;
}

QString TRegistry::resolve(const QString &key) const
{
    if (key.startsWith(QLatin1Char('\\')) || !m_open)
        return cleanPath(key);
    // A plain name below the open key, whose path is clean: nothing to clean.
    if (plainKeyName(key)) {
        if (m_currentPath.isEmpty())
            return key;
        // Made in one piece: a stored layout names some hundred keys below
        // the open one.
        QString path(m_currentPath.size() + 1 + key.size(), Qt::Uninitialized);
        QChar *out = path.data();
        std::memcpy(out, m_currentPath.constData(), size_t(m_currentPath.size()) * sizeof(QChar));
        out[m_currentPath.size()] = QLatin1Char('\\');
        std::memcpy(out + m_currentPath.size() + 1, key.constData(), size_t(key.size()) * sizeof(QChar));
        return path;
    }
    return cleanPath(m_currentPath + QLatin1Char('\\') + key);
}

bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    const QString path = resolve(key);
    QMutexLocker lock(&hiveMutex());
    TIniFile &ini = hive(m_root);
    if (!ini.SectionExists(path) && !path.isEmpty()) {
        if (!canCreate)
            return false;
        if ((m_access & KEY_WRITE) != KEY_WRITE)
            return false;
        // Every missing key on the way is created, as the classic registry did.
        const QStringList parts = path.split(QLatin1Char('\\'));
        QStringList lines = ini.GetStrings();
        QString sub;
        bool added = false;
        for (const QString &p : parts) {
            sub = sub.isEmpty() ? p : sub + QLatin1Char('\\') + p;
            if (!ini.SectionExists(sub)) {
                if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                    lines << QString();
                lines << QLatin1Char('[') + sub + QLatin1Char(']');
                added = true;
            }
        }
        if (added) {
            try {
                ini.SetStrings(lines);
            } catch (const EIniFileException &) {
                ForceDirectories(ExtractFilePath(ini.FileName()));
                ini.SetStrings(lines);
            }
        }
    }
    m_currentPath = path;
    m_open = true;
    m_readOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString &key)
{
    const QString path = resolve(key);
    {
        QMutexLocker lock(&hiveMutex());
        if (!path.isEmpty() && !hive(m_root).SectionExists(path))
            return false;
    }
    m_currentPath = path;
    m_open = true;
    m_readOnly = true;
    return true;
}

bool TRegistry::CreateKey(const QString &key)
{
    const QString saved = m_currentPath;
    const bool open = m_open, readOnly = m_readOnly;
    const bool ok = OpenKey(key, true);
    m_currentPath = saved;
    m_open = open;
    m_readOnly = readOnly;
    return ok;
}

bool TRegistry::KeyExists(const QString &key) const
{
    const QString path = resolve(key);
    QMutexLocker lock(&hiveMutex());
    if (path.isEmpty())
        return true;
    TIniFile &ini = hive(m_root);
    if (ini.SectionExists(path))
        return true;
    // A key also exists when only deeper keys were written into the file.
    const QString prefix = path + QLatin1Char('\\');
    for (const QString &clean : keyPaths(ini))
        if (startsWithKey(clean, prefix))
            return true;
    return false;
}

bool TRegistry::DeleteKey(const QString &key)
{
    const QString path = resolve(key);
    if (path.isEmpty() || (m_access & KEY_WRITE) != KEY_WRITE)
        return false;
    QMutexLocker lock(&hiveMutex());
    TIniFile &ini = hive(m_root);
    const QString f = fold(path);
    const QString prefix = f + QLatin1Char('\\');
    bool any = false;
    for (const QString &s : ini.ReadSections()) {
        const QString c = fold(cleanPath(s));
        if (c == f || c.startsWith(prefix)) {
            ini.EraseSection(s);
            any = true;
        }
    }
    if (m_open && (fold(m_currentPath) == f || fold(m_currentPath).startsWith(prefix)))
        CloseKey();
    return any;
}

void TRegistry::CloseKey()
{
    m_currentPath.clear();
    m_open = false;
    m_readOnly = false;
}

namespace {
std::atomic<quint64> valueLookups{0}, keyWalks{0};
} // namespace

quint64 RegistryValueLookups()
{
    return valueLookups.load(std::memory_order_relaxed);
}

quint64 RegistryKeyWalks()
{
    return keyWalks.load(std::memory_order_relaxed);
}

QStringList TRegistry::GetKeyNames() const
{
    keyWalks.fetch_add(1, std::memory_order_relaxed);
    QMutexLocker lock(&hiveMutex());
    const QString prefix = m_open && !m_currentPath.isEmpty() ? m_currentPath + QLatin1Char('\\') : QString();
    QStringList names;
    QStringList folded;
    // Compared in place, without a folded copy of every section's name: a
    // layout of bars asks for the keys below each of its hundreds of keys.
    for (const QString &clean : keyPaths(hive(m_root))) {
        if (prefix.isEmpty() ? clean.isEmpty() : !startsWithKey(clean, prefix))
            continue;
        QStringView child = QStringView(clean).mid(prefix.size());
        if (const qsizetype end = child.indexOf(QLatin1Char('\\')); end >= 0)
            child.truncate(end);
        // The deeper keys of a child follow it: the same name again is no
        // new child, however it compares folded.
        if (child.isEmpty() || (!names.isEmpty() && names.last() == child))
            continue;
        QString f = child.toString().toCaseFolded();
        if (folded.contains(f))
            continue;
        folded << std::move(f);
        names << child.toString();
    }
    return names;
}

bool TRegistry::HasSubKeys() const
{
    return !GetKeyNames().isEmpty();
}

QStringList TRegistry::GetValueNames() const
{
    QMutexLocker lock(&hiveMutex());
    QStringList names;
    for (const QString &k : hive(m_root).ReadSection(m_currentPath))
        names << decodeName(k);
    return names;
}


namespace {

// A value's stored text ("<type>:<data>") taken apart in place: a window's
// start reads some thousand values.
// Whether a value's tag is the given one.
template <std::size_t N>
bool isTag(QStringView tag, const char (&name)[N])
{
    if (tag.size() != qsizetype(N - 1))
        return false;
    for (std::size_t i = 0; i + 1 < N; ++i)
        if (tag[qsizetype(i)] != QLatin1Char(name[i]))
            return false;
    return true;
}

// The bytes of a hex value, as QByteArray::fromHex gives them: written
// out here for the usual value (pairs of hex digits), given to it otherwise.
QByteArray hexBytes(QStringView data)
{
    const auto digit = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    };
    if (data.size() % 2 == 0) {
        QByteArray bytes(data.size() / 2, Qt::Uninitialized);
        char *out = bytes.data();
        bool plain = true;
        for (qsizetype i = 0; plain && i < data.size(); i += 2) {
            const int high = digit(data[i].unicode()), low = digit(data[i + 1].unicode());
            plain = high >= 0 && low >= 0;
            *out++ = char(high << 4 | low);
        }
        if (plain)
            return bytes;
    }
    return QByteArray::fromHex(data.toLatin1());
}

// A value's stored text ("<type>:<data>") taken apart in place: a window's
// start reads some thousand values.
void parseValue(QStringView raw, TRegistry::Value &v)
{
    // The tag is a word of a few letters: the colon is looked for by hand.
    qsizetype colon = 0;
    while (colon < raw.size() && raw[colon] != QLatin1Char(':'))
        ++colon;
    const bool tagged = colon < raw.size();
    const QStringView tag = raw.left(colon);
    const QStringView data = tagged ? raw.mid(colon + 1) : QStringView();
    v = TRegistry::Value();
    if (isTag(tag, "sz") || isTag(tag, "expand")) {
        v.type = tag.size() == 2 ? rdString : rdExpandString;
        v.text = data.toString();
    } else if (isTag(tag, "szx") || isTag(tag, "expandx")) {
        v.type = tag.size() == 3 ? rdString : rdExpandString;
        v.text = unescapeText((data.endsWith(QLatin1Char(';')) ? data.chopped(1) : data).toString());
    } else if (isTag(tag, "dword")) {
        v.type = rdInteger;
        if (!TryPlainDecimal(data, v.integer)) {
            bool ok = false;
            v.integer = data.toLongLong(&ok);
            v.type = ok ? rdInteger : rdUnknown;
        }
    } else if (isTag(tag, "hex")) {
        v.type = rdBinary;
        v.bytes = hexBytes(data);
    } else {
        v.type = rdUnknown;
        v.text = raw.toString();
    }
}

[[noreturn]] void throwWrongType(const QString &name, TRegDataType found, TRegDataType wanted)
{
    throw ERegistryException(QStringLiteral("Ungültiger Datentyp für '%1' (%2 statt %3)")
                                 .arg(name, typeName(found), typeName(wanted)));
}

// The typed reads of TRegistry and TRegistryKeyValues, on a value found
// (v) or not (nullptr).
const TRegistry::Value &expectValue(const QString &name, const TRegistry::Value *v, TRegDataType type)
{
    if (!v)
        throw ERegistryException(QStringLiteral("Fehler beim Lesen der Daten für '%1'").arg(name));
    const bool textual = type == rdString && (v->type == rdString || v->type == rdExpandString);
    if (v->type != type && !textual)
        throwWrongType(name, v->type, type);
    return *v;
}

// A missing string is empty, one of another type an error.
QString stringValue(const QString &name, const TRegistry::Value *v)
{
    if (!v)
        return QString();
    if (v->type != rdString && v->type != rdExpandString)
        throwWrongType(name, v->type, rdString);
    return v->text;
}

std::optional<int> foundInteger(const QString &name, const TRegistry::Value *v)
{
    if (!v)
        return std::nullopt;
    if (v->type != rdInteger)
        throwWrongType(name, v->type, rdInteger);
    return int(v->integer);
}

// A number stored as an integer or as text; def when missing or no number.
int numberValue(const QString &name, const TRegistry::Value *v, int def)
{
    if (!v)
        return def;
    if (v->type == rdString || v->type == rdExpandString)
        return StrToIntDef(v->text.trimmed(), def);
    if (v->type != rdInteger)
        throwWrongType(name, v->type, rdInteger);
    return int(v->integer);
}

} // namespace

bool TRegistry::readValue(const QString &name, Value &v) const
{
    valueLookups.fetch_add(1, std::memory_order_relaxed);
    QMutexLocker lock(&hiveMutex());
    TIniFile &ini = hive(m_root);
    QString raw;
    if (!ini.FindString(m_currentPath, encodeName(name), raw))
        return false;
    parseValue(raw, v);
    return true;
}

bool TRegistry::ValueExists(const QString &name) const
{
    Value v;
    return readValue(name, v);
}

TRegDataType TRegistry::GetDataType(const QString &name) const
{
    Value v;
    return readValue(name, v) ? v.type : rdUnknown;
}

int TRegistry::GetDataSize(const QString &name) const
{
    Value v;
    if (!readValue(name, v))
        return -1;
    switch (v.type) {
    case rdString: case rdExpandString: return int((v.text.size() + 1) * 2);
    case rdInteger: return 4;
    case rdBinary: return int(v.bytes.size());
    default: return int(v.text.size());
    }
}

TRegistry::Value TRegistry::expect(const QString &name, TRegDataType type) const
{
    Value v;
    const bool found = readValue(name, v);
    return expectValue(name, found ? &v : nullptr, type);
}

QString TRegistry::ReadString(const QString &name) const
{
    // One read of the value: a missing one is empty, one of another type an error.
    Value v;
    const bool found = readValue(name, v);
    return stringValue(name, found ? &v : nullptr);
}

int TRegistry::ReadInteger(const QString &name) const
{
    return int(expect(name, rdInteger).integer);
}

std::optional<int> TRegistry::FindInteger(const QString &name) const
{
    Value v;
    const bool found = readValue(name, v);
    return foundInteger(name, found ? &v : nullptr);
}

int TRegistry::ReadNumber(const QString &name, int def) const
{
    Value v;
    const bool found = readValue(name, v);
    return numberValue(name, found ? &v : nullptr, def);
}

bool TRegistry::ReadBool(const QString &name) const
{
    return ReadInteger(name) != 0;
}

double TRegistry::ReadFloat(const QString &name) const
{
    const QByteArray b = expect(name, rdBinary).bytes;
    if (b.size() != int(sizeof(double)))
        throw ERegistryException(QStringLiteral("Ungültiger Datentyp für '%1'").arg(name));
    double d;
    std::memcpy(&d, b.constData(), sizeof d);
    return d;
}

TDateTime TRegistry::ReadDateTime(const QString &name) const
{
    return ReadFloat(name);
}

QByteArray TRegistry::ReadBinaryData(const QString &name) const
{
    return expect(name, rdBinary).bytes;
}

void TRegistry::checkWritable(const QString &name) const
{
    if (m_readOnly || (m_access & KEY_WRITE) != KEY_WRITE)
        throw ERegistryException(QStringLiteral("Fehler beim Setzen der Daten für '%1'").arg(name));
}

void TRegistry::writeRaw(const QString &name, const QString &raw)
{
    checkWritable(name);
    QMutexLocker lock(&hiveMutex());
    TIniFile &ini = hive(m_root);
    try {
        try {
            ini.WriteString(m_currentPath, encodeName(name), raw);
        } catch (const EIniFileException &) {
            if (!ForceDirectories(ExtractFilePath(ini.FileName())))
                throw;
            ini.WriteString(m_currentPath, encodeName(name), raw);
        }
    } catch (const EIniFileException &e) {
        throw ERegistryException(QStringLiteral("Fehler beim Setzen der Daten für '%1': %2").arg(name, e.message()));
    }
}

void TRegistry::WriteString(const QString &name, const QString &value)
{
    writeRaw(name, textValue("sz", "szx", value));
}

void TRegistry::WriteExpandString(const QString &name, const QString &value)
{
    writeRaw(name, textValue("expand", "expandx", value));
}

void TRegistry::WriteInteger(const QString &name, int value)
{
    writeRaw(name, QStringLiteral("dword:") + QString::number(value));
}

void TRegistry::WriteBool(const QString &name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

void TRegistry::WriteFloat(const QString &name, double value)
{
    QByteArray b(sizeof value, '\0');
    std::memcpy(b.data(), &value, sizeof value);
    WriteBinaryData(name, b);
}

void TRegistry::WriteDateTime(const QString &name, TDateTime value)
{
    WriteFloat(name, value);
}

void TRegistry::WriteBinaryData(const QString &name, const QByteArray &value)
{
    writeRaw(name, QStringLiteral("hex:") + QString::fromLatin1(value.toHex()));
}

bool TRegistry::DeleteValue(const QString &name)
{
    checkWritable(name);
    QMutexLocker lock(&hiveMutex());
    TIniFile &ini = hive(m_root);
    if (!ini.ValueExists(m_currentPath, encodeName(name)))
        return false;
    ini.DeleteKey(m_currentPath, encodeName(name));
    return true;
}

// --- TRegistryKeyValues ----------------------------------------------------------

TRegistryKeyValues::TRegistryKeyValues(const TRegistry &registry)
{
    read(registry.RootKey(), registry.CurrentPath());
}

TRegistryKeyValues::TRegistryKeyValues(const TRegistry &registry, const QString &subKey)
{
    read(registry.RootKey(), registry.resolve(subKey));
}

void TRegistryKeyValues::read(HKEY root, const QString &path)
{
    valueLookups.fetch_add(1, std::memory_order_relaxed);
    QMutexLocker lock(&hiveMutex());
    m_keyExists = hive(root).ForEachKey(path, [this](QStringView name, QStringView raw) {
        Stored &stored = m_stored.emplace_back();
        stored.nameStart = m_names.size();
        stored.nameLength = name.size();
        m_names.append(reinterpret_cast<const char16_t *>(name.data()), name.size());
        parseValue(raw, stored.value);
    });
}

const TRegistry::Value *TRegistryKeyValues::find(const QString &name) const
{
    // The stored names are compared as the hive's file compares them.
    const QString encoded = encodeName(name);
    QStringView key(encoded);
    // As the file trims a name it looks up (never needed for a name that
    // begins and ends in a printable ASCII character).
    const auto plain = [](QChar c) { return c.unicode() > u' ' && c.unicode() < 0x7f; };
    if (!key.isEmpty() && !(plain(key.front()) && plain(key.back())))
        key = key.trimmed();
    for (const Stored &stored : m_stored)
        if (stored.nameLength == key.size()
            && CaselessEqual(QStringView(m_names.constData() + stored.nameStart, stored.nameLength), key))
            return &stored.value;
    return nullptr;
}

bool TRegistryKeyValues::ValueExists(const QString &name) const
{
    return find(name) != nullptr;
}

QString TRegistryKeyValues::ReadString(const QString &name) const
{
    return stringValue(name, find(name));
}

int TRegistryKeyValues::ReadInteger(const QString &name) const
{
    return int(expectValue(name, find(name), rdInteger).integer);
}

std::optional<int> TRegistryKeyValues::FindInteger(const QString &name) const
{
    return foundInteger(name, find(name));
}

int TRegistryKeyValues::ReadNumber(const QString &name, int def) const
{
    return numberValue(name, find(name), def);
}

bool TRegistryKeyValues::ReadBool(const QString &name) const
{
    return ReadInteger(name) != 0;
}

QByteArray TRegistryKeyValues::ReadBinaryData(const QString &name) const
{
    return expectValue(name, find(name), rdBinary).bytes;
}

// --- TRegIniFile ---------------------------------------------------------------

TRegistryKeyScope::TRegistryKeyScope(TRegistry &registry, const QString &key, bool canCreate)
    : m_registry(registry), m_previous(registry.SaveKeyState()), m_open(registry.OpenKey(key, canCreate))
{
}

TRegIniFile::TRegIniFile(const QString &fileName, quint32 access, HKEY root)
    : TRegistry(access), m_fileName(fileName)
{
    SetRootKey(root);
    if (!OpenKey(fileName, (access & KEY_WRITE) == KEY_WRITE))
        OpenKeyReadOnly(fileName);
}

template <class F>
bool TRegIniFile::inSection(const QString &section, Open how, F f)
{
    if (section.isEmpty()) {
        f();
        return true;
    }
    struct Restore
    {
        TRegIniFile &r;
        KeyState s;
        ~Restore() { r.RestoreKeyState(s); }
    } restore{*this, SaveKeyState()};
    if (!(how == Open::Read ? OpenKeyReadOnly(section) : OpenKey(section, how == Open::Create)))
        return false;
    f();
    return true;
}

QString TRegIniFile::ReadString(const QString &section, const QString &ident, const QString &def)
{
    QString result = def;
    inSection(section, Open::Read, [&] {
        Value v;
        if (!readValue(ident, v))
            return;
        if (v.type == rdString || v.type == rdExpandString)
            result = v.text;
        else if (v.type == rdInteger)
            result = QString::number(int(v.integer));
    });
    return result;
}

int TRegIniFile::ReadInteger(const QString &section, const QString &ident, int def)
{
    int result = def;
    inSection(section, Open::Read, [&] {
        Value v;
        if (!readValue(ident, v))
            return;
        if (v.type == rdString || v.type == rdExpandString)
            result = StrToIntDef(v.text.trimmed(), def);
        else if (v.type == rdInteger)
            result = int(v.integer);
    });
    return result;
}

bool TRegIniFile::ReadBool(const QString &section, const QString &ident, bool def)
{
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    if (!inSection(section, Open::Create, [&] { TRegistry::WriteString(ident, value); }))
        throw ERegistryException(QStringLiteral("Fehler beim Setzen der Daten für '%1'").arg(ident));
}

void TRegIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void TRegIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TRegIniFile::ReadSection(const QString &section)
{
    QStringList names;
    inSection(section, Open::Read, [&] { names = GetValueNames(); });
    return names;
}

QStringList TRegIniFile::ReadSections()
{
    return GetKeyNames();
}

QStringList TRegIniFile::ReadSectionValues(const QString &section)
{
    QStringList lines;
    inSection(section, Open::Read, [&] {
        for (const QString &name : GetValueNames())
            lines << name + QLatin1Char('=') + ReadString(QString(), name, QString());
    });
    return lines;
}

void TRegIniFile::EraseSection(const QString &section)
{
    TRegistry::DeleteKey(section);
}

void TRegIniFile::DeleteKey(const QString &section, const QString &ident)
{
    inSection(section, Open::Modify, [&] { DeleteValue(ident); });
}

// A batch starts from the hive's file as it is then (another program may
// have changed it; TCustomIniFile::SetWriteThrough reads it again), and its
// reads trust that reading instead of looking at the file before each: a
// batch also serves many reads, such as a window's stored layouts.
TRegistryBatch::TRegistryBatch(HKEY root) : m_root(root)
{
    QMutexLocker lock(&hiveMutex());
    TIniFile &file = hive(root);
    if (batchCounts()[RegistryFileName(root)]++ == 0)
        file.SetWriteThrough(false);
    THeldHive &held = heldHives()[root];
    held.File = &file;
    ++held.Batches;
}

TRegistryBatch::~TRegistryBatch()
{
    QMutexLocker lock(&hiveMutex());
    TIniFile &file = hive(m_root);
    if (auto held = heldHives().find(m_root); held != heldHives().end() && --held->second.Batches == 0)
        heldHives().erase(held);
    if (--batchCounts()[RegistryFileName(m_root)] == 0) {
        try {
            file.SetWriteThrough(true);
        } catch (const Exception &) {
            // A destructor cannot report it; the next write tries again.
        }
    }
}
