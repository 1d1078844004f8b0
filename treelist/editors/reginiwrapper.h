#pragma once
// TuxRegIniWrapper: one object through which layout code reads and writes its
// values alike in the registry or in an INI file (on disk or in memory). The
// wrapper does not own the settings object; the caller keeps it alive while the
// wrapper is used.
//
// For the registry, a section is a key path relative to the currently open key
// and values are kept as the classic registry INI class kept them: integers and
// booleans are written as text and read back from text or integer values.
// A layout read from the registry asks a handful of values of each of many
// keys (one a column): with KeepKeyValues the numbers of a key are read with
// one look-up of the key and its values, kept while the wrapper lasts (for a
// reader while nothing else writes the keys); a write through the wrapper
// lets go of them.
#include "platform/runtime/inifile.h"
#include "platform/runtime/registry.h"
#include <QHash>
#include <QStringList>
#include <optional>

class TuxRegIniWrapper
{
public:
    TuxRegIniWrapper() = default;
    explicit TuxRegIniWrapper(TRegistry *registry) { SetRegistry(registry); }
    explicit TuxRegIniWrapper(TCustomIniFile *ini) { SetIniFile(ini); }

    void SetRegistry(TRegistry *registry) { m_registry = registry; m_ini = nullptr; m_keys.clear(); }
    void SetIniFile(TCustomIniFile *ini) { m_ini = ini; m_registry = nullptr; m_keys.clear(); }
    TRegistry *Registry() const { return m_registry; }
    TCustomIniFile *IniFile() const { return m_ini; }
    void KeepKeyValues() { m_keepKeys = true; }

    int ReadInteger(const QString &section, const QString &ident, int def) const;
    void WriteInteger(const QString &section, const QString &ident, int value);
    bool ReadBool(const QString &section, const QString &ident, bool def) const;
    void WriteBool(const QString &section, const QString &ident, bool value);
    // Registry only (an INI file answers 0 and leaves the buffer alone): with
    // bufferSize <= 0 the size of the value, else the number of bytes copied into
    // the buffer (at most bufferSize); 0 when the key or the value is missing.
    int ReadBinaryData(const QString &key, const QString &name, int bufferSize, void *buffer) const;
    // Registry only: creates the key when missing and writes the binary value.
    void WriteBinaryData(const QString &key, const QString &name, int bufferSize, const void *buffer);
    // The section names (INI) or the sub-keys of the current key (registry).
    void ReadSections(QStringList &list) const;
    void EraseSection(const QString &section);
    // INI only: erases every section whose name begins with the prefix (case-sensitive).
    void EraseSectionsWithPrefix(const QString &prefix);

private:
    // The values of the registry key a section names (below the key open
    // now), read at the first value asked of it; null when there is no such key.
    const TRegistryKeyValues *keyValues(const QString &section) const;

    TRegistry *m_registry = nullptr;
    TCustomIniFile *m_ini = nullptr;
    bool m_keepKeys = false;
    mutable QHash<QString, std::optional<TRegistryKeyValues>> m_keys;   // by section
    mutable QString m_keysBelow;                                          // the key open when they were read
};
