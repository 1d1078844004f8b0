#pragma once
// TuxRegIniWrapper: one object through which layout code reads and writes its
// values alike in the registry or in an INI file (on disk or in memory). The
// wrapper does not own the settings object; the caller keeps it alive while the
// wrapper is used.
//
// For the registry, a section is a key path relative to the currently open key
// and values are kept as the classic registry INI class kept them: integers and
// booleans are written as text and read back from text or integer values.
#include "platform/runtime/inifile.h"
#include "platform/runtime/registry.h"
#include <QStringList>

class TuxRegIniWrapper
{
public:
    TuxRegIniWrapper() = default;
    explicit TuxRegIniWrapper(TRegistry *registry) { SetRegistry(registry); }
    explicit TuxRegIniWrapper(TCustomIniFile *ini) { SetIniFile(ini); }

    void SetRegistry(TRegistry *registry) { m_registry = registry; m_ini = nullptr; }
    void SetIniFile(TCustomIniFile *ini) { m_ini = ini; m_registry = nullptr; }
    TRegistry *Registry() const { return m_registry; }
    TCustomIniFile *IniFile() const { return m_ini; }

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
    TRegistry *m_registry = nullptr;
    TCustomIniFile *m_ini = nullptr;
};
