#include "treelist/editors/reginiwrapper.h"

int TuxRegIniWrapper::ReadInteger(const QString &section, const QString &ident, int def) const
{
    if (m_ini)
        return m_ini->ReadInteger(section, ident, def);
    if (!m_registry)
        return def;
    if (m_keepKeys) {
        const TRegistryKeyValues *values = keyValues(section);
        return values ? values->ReadNumber(ident, def) : def;
    }
    TRegistryKeyScope key(*m_registry, section, false);
    if (!key.IsOpen())
        return def;
    return m_registry->ReadNumber(ident, def);
}

const TRegistryKeyValues *TuxRegIniWrapper::keyValues(const QString &section) const
{
    // A section names a key below the key open now: the keys read below
    // another one go.
    if (const QString current = m_registry->CurrentPath(); current != m_keysBelow) {
        m_keys.clear();
        m_keysBelow = current;
    }
    auto it = m_keys.find(section);
    if (it == m_keys.end()) {
        // Read below the open key without making the section's key current.
        std::optional<TRegistryKeyValues> values(std::in_place, *m_registry, section);
        if (!values->KeyExists())
            values.reset();
        it = m_keys.insert(section, std::move(values));
    }
    return it->has_value() ? &**it : nullptr;
}

void TuxRegIniWrapper::WriteInteger(const QString &section, const QString &ident, int value)
{
    if (m_ini) {
        m_ini->WriteInteger(section, ident, value);
        return;
    }
    if (!m_registry)
        return;
    m_keys.clear();
    TRegistryKeyScope key(*m_registry, section, true);
    if (key.IsOpen())
        m_registry->WriteString(ident, QString::number(value));
}

bool TuxRegIniWrapper::ReadBool(const QString &section, const QString &ident, bool def) const
{
    if (m_ini)
        return m_ini->ReadBool(section, ident, def);
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TuxRegIniWrapper::WriteBool(const QString &section, const QString &ident, bool value)
{
    if (m_ini) {
        m_ini->WriteBool(section, ident, value);
        return;
    }
    WriteInteger(section, ident, value ? 1 : 0);
}

int TuxRegIniWrapper::ReadBinaryData(const QString &keyName, const QString &name, int bufferSize, void *buffer) const
{
    if (!m_registry)
        return 0;
    TRegistryKeyScope key(*m_registry, keyName, false);
    if (!key.IsOpen() || !m_registry->ValueExists(name))
        return 0;
    if (bufferSize <= 0)
        return qMax(0, m_registry->GetDataSize(name));
    const QByteArray data = m_registry->ReadBinaryData(name);
    const int n = qMin(bufferSize, int(data.size()));
    if (buffer && n > 0)
        memcpy(buffer, data.constData(), size_t(n));
    return n;
}

void TuxRegIniWrapper::WriteBinaryData(const QString &keyName, const QString &name, int bufferSize, const void *buffer)
{
    if (!m_registry)
        return;
    m_keys.clear();
    TRegistryKeyScope key(*m_registry, keyName, true);
    if (!key.IsOpen())
        return;
    const int n = buffer ? qMax(0, bufferSize) : 0;
    m_registry->WriteBinaryData(name, QByteArray(static_cast<const char *>(buffer), n));
}

void TuxRegIniWrapper::ReadSections(QStringList &list) const
{
    list.clear();
    if (m_ini)
        list = m_ini->ReadSections();
    else if (m_registry)
        list = m_registry->GetKeyNames();
}

void TuxRegIniWrapper::EraseSection(const QString &section)
{
    m_keys.clear();
    if (m_ini)
        m_ini->EraseSection(section);
    else if (m_registry)
        m_registry->DeleteKey(section);
}

void TuxRegIniWrapper::EraseSectionsWithPrefix(const QString &prefix)
{
    if (!m_ini)
        return;
    const QStringList sections = m_ini->ReadSections();
    for (const QString &s : sections)
        if (s.startsWith(prefix, Qt::CaseSensitive))
            m_ini->EraseSection(s);
}
