#pragma once
// The registry of the classic desktop, kept in INI files of our own: one file
// per hive under the user's config folder ($XDG_CONFIG_HOME/Quarvo/); the
// machine hive lives in $QUARVO_MACHINE_CONFIG when that names a folder. A key
// is a section named by its full path ("Software\Helmark\Quarvo Pro\Settings"),
// compared without regard to case; a value keeps its type (string, expandable
// string, integer, binary) and reading it as another type raises
// ERegistryException, as does reading a missing integer, binary or float.
// Floats and date-times are 8-byte binary values, as the classic class wrote them.
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <optional>
#include <utility>
#include <vector>

class ERegistryException : public Exception
{
public:
    using Exception::Exception;
};

using HKEY = quint32;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

constexpr quint32 KEY_READ = 0x20019;
constexpr quint32 KEY_WRITE = 0x20006;
constexpr quint32 KEY_ALL_ACCESS = 0xF003F;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// Holds the writing of a hive's file while it lives: a batch of changes (a
// stored layout of hundreds of values) reaches the file once, at the end.
// Batches nest; the file is written when the outermost one ends.
class TRegistryBatch
{
public:
    explicit TRegistryBatch(HKEY root = HKEY_CURRENT_USER);
    ~TRegistryBatch();
    TRegistryBatch(const TRegistryBatch &) = delete;
    TRegistryBatch &operator=(const TRegistryBatch &) = delete;

private:
    HKEY m_root;
};

// Where the hive files are. An empty folder restores the default (tests point
// it at a temporary folder).
void SetRegistryFolder(const QString &folder);
QString RegistryFileName(HKEY root);
// How many values were looked up in the hives since the program started
// (each read of a value, each question whether it exists, and each reading
// of a key's values at once (TRegistryKeyValues), is one).
quint64 RegistryValueLookups();
// How many times the names of the keys below a key were asked for (each a
// walk over every key of its hive).
quint64 RegistryKeyWalks();

class TRegistry
{
public:
    explicit TRegistry(quint32 access = KEY_ALL_ACCESS);
    ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    HKEY RootKey() const { return m_root; }
    void SetRootKey(HKEY root);
    quint32 Access() const { return m_access; }
    void SetAccess(quint32 access) { m_access = access; }
    // Path of the open key without a leading backslash; "" when none is open.
    QString CurrentPath() const { return m_currentPath; }

    // A key beginning with "\" is taken from the root, else below the open key.
    bool OpenKey(const QString &key, bool canCreate);
    bool OpenKeyReadOnly(const QString &key);
    bool CreateKey(const QString &key);
    bool KeyExists(const QString &key) const;        // never creates
    bool DeleteKey(const QString &key);              // with all its subkeys
    void CloseKey();
    bool HasSubKeys() const;
    QStringList GetKeyNames() const;
    QStringList GetValueNames() const;

    bool ValueExists(const QString &name) const;
    bool DeleteValue(const QString &name);
    TRegDataType GetDataType(const QString &name) const;
    int GetDataSize(const QString &name) const;      // bytes, -1 when missing

    QString ReadString(const QString &name) const;   // "" when missing
    int ReadInteger(const QString &name) const;
    // An integer value looked up once: none when it is missing; a value of
    // another type raises, as ReadInteger does.
    std::optional<int> FindInteger(const QString &name) const;
    // A number stored as an integer or as text (blanks around it allowed),
    // read once: def when the value is missing or its text is no number;
    // a value of another type raises, as ReadInteger does.
    int ReadNumber(const QString &name, int def) const;
    bool ReadBool(const QString &name) const;
    double ReadFloat(const QString &name) const;
    TDateTime ReadDateTime(const QString &name) const;
    TDateTime ReadDate(const QString &name) const { return ReadDateTime(name); }
    TDateTime ReadTime(const QString &name) const { return ReadDateTime(name); }
    QByteArray ReadBinaryData(const QString &name) const;

    void WriteString(const QString &name, const QString &value);
    void WriteExpandString(const QString &name, const QString &value);
    void WriteInteger(const QString &name, int value);
    void WriteBool(const QString &name, bool value);
    void WriteFloat(const QString &name, double value);
    void WriteDateTime(const QString &name, TDateTime value);
    void WriteDate(const QString &name, TDateTime value) { WriteDateTime(name, value); }
    void WriteTime(const QString &name, TDateTime value) { WriteDateTime(name, value); }
    void WriteBinaryData(const QString &name, const QByteArray &value);

    // A stored value with its type.
    struct Value { TRegDataType type = rdUnknown; QString text; QByteArray bytes; qint64 integer = 0; };

protected:
    struct KeyState { QString path; bool open; bool readOnly; };
    KeyState SaveKeyState() const { return {m_currentPath, m_open, m_readOnly}; }
    void RestoreKeyState(const KeyState &s) { m_currentPath = s.path; m_open = s.open; m_readOnly = s.readOnly; }
    // A value of the current key with its type, read once; false when missing.
    bool readValue(const QString &name, Value &v) const;

private:
    friend class TRegistryKeyScope;
    friend class TRegistryKeyValues;
    QString resolve(const QString &key) const;
    void writeRaw(const QString &name, const QString &raw);
    void checkWritable(const QString &name) const;
    Value expect(const QString &name, TRegDataType type) const;

    HKEY m_root = HKEY_CURRENT_USER;
    quint32 m_access;
    QString m_currentPath;
    bool m_open = false;
    bool m_readOnly = false;
};

// The values of a registry's current key, read from the hive in one look-up
// (the key's stored text as it was then) for a reader that wants most of them,
// such as a stored bar or one of its links; each is read as TRegistry reads it,
// with the same types, results for missing values and errors.
class TRegistryKeyValues
{
public:
    explicit TRegistryKeyValues(const TRegistry &registry);
    // The values of a key named as OpenKey names it (below the registry's
    // current key: "ItemLink3", "Columns\\Name"; from the root with a leading
    // backslash), read without making it current; none when the key is not
    // there (KeyExists).
    TRegistryKeyValues(const TRegistry &registry, const QString &subKey);
    bool KeyExists() const { return m_keyExists; }

    bool ValueExists(const QString &name) const;
    QString ReadString(const QString &name) const;   // "" when missing
    int ReadInteger(const QString &name) const;
    std::optional<int> FindInteger(const QString &name) const;
    int ReadNumber(const QString &name, int def) const;
    bool ReadBool(const QString &name) const;
    QByteArray ReadBinaryData(const QString &name) const;

private:
    // The value of that name, nullptr when the key has none.
    const TRegistry::Value *find(const QString &name) const;
    struct Stored
    {
        qsizetype nameStart, nameLength;   // in m_names
        TRegistry::Value value;
    };
    void read(HKEY root, const QString &path);
    // Kept in the object up to the size of a stored link or bar (a dozen
    // values or fewer): a layout reads some hundred keys at a start.
    QVarLengthArray<char16_t, 192> m_names;   // the names as stored, one after the other
    QVarLengthArray<Stored, 12> m_stored;
    bool m_keyExists = false;
};

// Makes a key current while the scope lasts (a key beginning with "\" from
// the root, else below the current one) and then puts back the key that was
// current before, as it was, without looking it up again; also when the
// scope ends by an exception.
class TRegistryKeyScope
{
public:
    TRegistryKeyScope(TRegistry &registry, const QString &key, bool canCreate);
    ~TRegistryKeyScope() { m_registry.RestoreKeyState(m_previous); }
    TRegistryKeyScope(const TRegistryKeyScope &) = delete;
    TRegistryKeyScope &operator=(const TRegistryKeyScope &) = delete;
    bool IsOpen() const { return m_open; }

private:
    TRegistry &m_registry;
    TRegistry::KeyState m_previous;
    bool m_open;
};

// A registry key used like an INI file: sections are subkeys of the key the
// object was opened on, values are written as strings (integers as decimal
// text, booleans as "0" / "1"); a missing value, or one that is not a number,
// reads as the caller's default. Opened on HKEY_CURRENT_USER unless said otherwise.
class TRegIniFile : public TRegistry
{
public:
    explicit TRegIniFile(const QString &fileName, quint32 access = KEY_ALL_ACCESS,
                         HKEY root = HKEY_CURRENT_USER);
    const QString &FileName() const { return m_fileName; }

    QString ReadString(const QString &section, const QString &ident, const QString &def);
    int ReadInteger(const QString &section, const QString &ident, int def);
    bool ReadBool(const QString &section, const QString &ident, bool def);
    void WriteString(const QString &section, const QString &ident, const QString &value);
    void WriteInteger(const QString &section, const QString &ident, int value);
    void WriteBool(const QString &section, const QString &ident, bool value);

    QStringList ReadSection(const QString &section);        // value names
    QStringList ReadSections();                             // subkeys
    QStringList ReadSectionValues(const QString &section);  // "name=value"
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &ident);

private:
    enum class Open { Read, Modify, Create };
    // Runs f with the section's key open as asked; false when it is missing.
    template <class F> bool inSection(const QString &section, Open how, F f);

    QString m_fileName;
};
