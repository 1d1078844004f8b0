// The entry points of the layout store: where in a registry key or an ini file
// the layout of a tree list lives. The layout itself is read and written by
// the column-owning control (LoadLayout / SaveLayout).
#include "treelist/tree/treelist.h"

#include "platform/runtime/inifile.h"
#include "platform/runtime/registry.h"

QString TCustomuxTreeList::LayoutFormName() const
{
    const QWidget *form = window();
    return form && form != this ? form->objectName() : QString();
}

QString TCustomuxTreeList::LayoutIniSection(bool forSaving) const
{
    if (!IniSectionName.isEmpty())
        return IniSectionName;
    // Saving may run while the form is being destroyed and the control has no
    // parent any more: the name remembered when it got its parent is used then.
    QString form = LayoutFormName();
    if (forSaving && form.isEmpty())
        form = LayoutRememberedFormName();
    return form + QLatin1Char('_') + LayoutControlName();
}

void TCustomuxTreeList::LoadFromIniFile(const QString &fileName)
{
    TMemIniFile ini(fileName);
    TuxRegIniWrapper store(&ini);
    LoadLayout(store, LayoutIniSection(false));
}

void TCustomuxTreeList::SaveToIniFile(const QString &fileName)
{
    TMemIniFile ini(fileName);
    TuxRegIniWrapper store(&ini);
    SaveLayout(store, LayoutIniSection(true));
    ini.UpdateFile();
}

void TCustomuxTreeList::LoadFromRegistry(const QString &key)
{
    TRegIniFile registry(QString(), KEY_ALL_ACCESS, HKEY_CURRENT_USER);
    // Opened without creating it: a missing key leaves everything as it is.
    if (!registry.OpenKey(key, false))
        return;
    registry.CloseKey();
    TuxRegIniWrapper store(&registry);
    store.KeepKeyValues();
    LoadLayout(store, key);
}

void TCustomuxTreeList::SaveToRegistry(const QString &key)
{
    TRegIniFile registry(QString(), KEY_ALL_ACCESS, HKEY_CURRENT_USER);
    TuxRegIniWrapper store(&registry);
    SaveLayout(store, key);
}
