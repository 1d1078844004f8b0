// Saving and loading the layout of a manager's bars in the registry or an ini
// file: manager options, bars with their places, and every bar's links with
// their overrides and usage data. Stored values are not trusted: ordinals
// outside their enumeration keep the current value, counts stop at the highest
// index stored, and a damaged link or bar leaves the rest loading.
#include "bars/barextitems.h"
#include "bars/barhelpers.h"
#include "bars/barmanager.h"
#include <QHash>
#include "bars/dockcontrol.h"
#include "bars/subitems.h"
#include "bars/toolbar.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/registry.h"
#include <QBuffer>
#include <QRegularExpression>
#include <functional>
#include <optional>

namespace {

QString normalizedKey(QString path)
{
    if (!path.startsWith(QLatin1Char('\\')))
        path.prepend(QLatin1Char('\\'));
    if (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path;
}

bool validDockingStyle(int v) { return v >= dsNone && v <= dsBottom; }
bool validPaintStyle(int v) { return v >= psStandard && v <= psCaptionGlyph; }

QByteArray imageBytes(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return data;
}

// The highest index n of names "<prefix><n>" (case-insensitive), -1 when none.
int highestIndex(const QStringList &names, const QString &prefix)
{
    int best = -1;
    for (const QString &n : names) {
        if (!n.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int i = n.mid(prefix.size()).toInt(&ok);
        if (ok && i > best)
            best = i;
    }
    return best;
}

// The links of a named sub-item or container item are stored under its name.
TCustomuxBarSubItem *namedLinkContainer(TuxBarItem *item)
{
    auto *sub = dynamic_cast<TCustomuxBarSubItem *>(item);
    return sub && !sub->Name().isEmpty() ? sub : nullptr;
}

QString subItemKey(const TCustomuxBarSubItem *sub) { return QStringLiteral("SubItem_") + sub->Name(); }

// The item a stored link names, or an exception: unknown names, and items
// that would make a menu contain itself, are not linked.
TuxBarItem *storedLinkItem(TuxBarManager *m, TuxBarItemLinks *links, const QString &name)
{
    TuxBarItem *item = m->FindItemByName(name);
    if (!item)
        throw EuxBarError(QStringLiteral("unknown item"));
    if (!TCustomuxBarSubItem::CanContain(dynamic_cast<TuxBarItem *>(links->OwnerItem()), item))
        throw EuxBarError(uxBarResString(39009));
    return item;
}

// Restores a bar's update lock when the scope ends.
class BarLock
{
public:
    explicit BarLock(TuxBar *bar) : m_bar(bar), m_was(bar->LockUpdate()) { bar->SetLockUpdateField(true); }
    ~BarLock() { m_bar->SetLockUpdate(m_was); }

private:
    TuxBar *m_bar;
    bool m_was;
};

// Sets a flag for the lifetime of the scope.
class FlagScope
{
public:
    explicit FlagScope(bool &flag) : m_flag(flag), m_was(flag) { flag = true; }
    ~FlagScope() { m_flag = m_was; }

private:
    bool &m_flag;
    bool m_was;
};

// The manager's dock sites lay out again at the end, whatever happened.
// Holds the manager's update lock while a layout loads; at the end the rows
// left empty go and unlocking lays the dock sites out, once.
class LoadScope
{
public:
    explicit LoadScope(TuxBarManager *m) : m_manager(m), m_was(m->LockUpdate()) { m->SetLockUpdate(true); }
    ~LoadScope()
    {
        for (TuxBarDockingStyle s : {dsLeft, dsTop, dsRight, dsBottom})
            m_manager->Bars()->DockControl(s)->RemoveEmptyRows();
        m_manager->SetLockUpdate(m_was);
    }

private:
    TuxBarManager *m_manager;
    bool m_was;
};

// The links of a menu or bar beyond which a stored count is checked
// against the links stored.
constexpr int kLinksWithoutKeyWalk = 1000;
// The same for the count of bars: a layout holds some ten bars, and up to
// this count a bar not stored is only one failed look.
constexpr int kBarsWithoutKeyWalk = 1000;

bool writesUsage(TuxBarManager *m, TuxBarItemLinks *links)
{
    return m->Style() == bmsEnhanced && links->UseRecentItems();
}

// ---- registry ---------------------------------------------------------------------

void writeLinksToRegistry(TuxBarManager *m, const QString &key, TuxBarItemLinks *links)
{
    TRegistry reg;
    if (!reg.OpenKey(key, true))
        return;
    reg.WriteInteger(QStringLiteral("ItemLinkCount"), links->Count());
    reg.CloseKey();
    const bool usage = writesUsage(m, links);
    for (int i = 0; i < links->Count(); ++i) {
        TuxBarItemLink *l = links->GetItem(i);
        if (!l->Item() || l->Item()->Name().isEmpty())
            continue;
        if (!reg.OpenKey(key + QStringLiteral("\\ItemLink%1").arg(i), true))
            continue;
        reg.WriteString(QStringLiteral("ItemName"), l->Item()->Name());
        reg.WriteBool(QStringLiteral("BeginGroup"), l->BeginGroup());
        reg.WriteBinaryData(QStringLiteral("UserDefine"), QByteArray(1, char(l->UserDefine())));
        if (l->UserDefine() & udCaption)
            reg.WriteString(QStringLiteral("UserCaption"), l->UserCaption());
        if (l->UserDefine() & udGlyph)
            reg.WriteBinaryData(QStringLiteral("UserGlyph"), imageBytes(l->UserGlyph()));
        if (l->UserDefine() & udPaintStyle)
            reg.WriteInteger(QStringLiteral("UserPaintStyle"), l->UserPaintStyle());
        if (l->UserDefine() & udWidth)
            reg.WriteInteger(QStringLiteral("UserWidth"), l->UserWidth());
        if (links->OwnerBar())
            reg.WriteBool(QStringLiteral("Visible"), l->Visible());
        if (usage) {
            reg.WriteInteger(QStringLiteral("UseCount"), l->UseCount());
            reg.WriteInteger(QStringLiteral("RecentIndex"), l->RecentIndex());
        }
        reg.CloseKey();
    }
}

void readLinksFromRegistry(TuxBarManager *m, const QString &key, TuxBarItemLinks *links)
{
    links->Clear();
    TRegistry reg;
    int count = 0;
    if (reg.OpenKeyReadOnly(key)) {
        try {
            count = reg.FindInteger(QStringLiteral("ItemLinkCount")).value_or(0);
        } catch (const ERegistryException &) {
            count = 0;
        }
        // A damaged count cannot make us look for links that were never
        // stored: a count beyond any menu's stops at the highest index
        // stored. (Finding it walks every key of the hive, which a layout's
        // some twenty menus and bars would each pay at every start; up to
        // that count a link not stored is only one failed look.)
        if (count > kLinksWithoutKeyWalk)
            count = std::min(count, highestIndex(reg.GetKeyNames(), QStringLiteral("ItemLink")) + 1);
        // The key stays open: the links are read below it.
    }
    const bool usage = writesUsage(m, links);
    struct Finish
    {
        TuxBarItemLinks *links;
        ~Finish() { links->FinishLoading(true); }
    } finish{links};
    links->BeginFilling();
    for (int i = 0; i < count; ++i) {
        // The link's values read at once: a layout holds some hundred links.
        const TRegistryKeyValues stored(reg, QStringLiteral("ItemLink") + QString::number(i));
        if (!stored.KeyExists())
            continue;
        TuxBarItemLink *l = links->Add();
        try {
            l->SetItem(storedLinkItem(m, links, stored.ReadString(QStringLiteral("ItemName"))));
            l->SetBeginGroup(stored.ReadBool(QStringLiteral("BeginGroup")));
            const QByteArray ud = stored.ReadBinaryData(QStringLiteral("UserDefine"));
            TuxBarUserDefines defines = ud.isEmpty() ? 0 : TuxBarUserDefines(ud[0]) & 0x0F;
            l->SetUserDefine(defines);
            // An override whose value is missing or damaged is dropped; the
            // others stay.
            auto readOverride = [&](TuxBarUserDefines bit, const std::function<bool()> &read) {
                if (!(defines & bit))
                    return;
                bool taken = false;
                try {
                    taken = read();
                } catch (const ERegistryException &) {
                }
                if (!taken)
                    l->SetUserDefine(l->UserDefine() & ~bit);
            };
            readOverride(udCaption, [&] {
                if (!stored.ValueExists(QStringLiteral("UserCaption")))
                    return false;   // a missing caption is no empty one
                l->SetUserCaption(stored.ReadString(QStringLiteral("UserCaption")));
                return true;
            });
            readOverride(udGlyph, [&] {
                QImage glyph;
                glyph.loadFromData(stored.ReadBinaryData(QStringLiteral("UserGlyph")));
                if (glyph.isNull())
                    return false;   // nothing to show: no override
                l->SetUserGlyph(glyph);
                return true;
            });
            readOverride(udPaintStyle, [&] {
                const int ps = stored.ReadInteger(QStringLiteral("UserPaintStyle"));
                if (!validPaintStyle(ps))
                    return false;
                l->SetUserPaintStyle(TuxBarPaintStyle(ps));
                return true;
            });
            readOverride(udWidth, [&] {
                l->SetUserWidth(stored.ReadInteger(QStringLiteral("UserWidth")));
                return true;
            });
            if (links->OwnerBar())
                if (const std::optional<int> visible = stored.FindInteger(QStringLiteral("Visible")))
                    l->StoredVisible = *visible != 0 ? 1 : 0;
            if (usage) {
                if (const std::optional<int> uses = stored.FindInteger(QStringLiteral("UseCount")))
                    l->StoredUseCount = *uses;
                if (const std::optional<int> recent = stored.FindInteger(QStringLiteral("RecentIndex")))
                    l->StoredRecentIndex = *recent;
            }
        } catch (const Exception &) {
            if (!l->Item())
                links->Delete(links->IndexOf(l));
        }
    }
}

} // namespace

void TuxBarManager::SaveToRegistry(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString K = normalizedKey(path);
    TRegistryBatch batch;   // the hive's file is written once, at the end
    TRegistry reg;
    if (!reg.OpenKey(K, true))
        return;
    // The old layout goes first: no stale Bar<n> keys stay behind.
    for (const QString &sub : reg.GetKeyNames())
        reg.DeleteKey(K + QLatin1Char('\\') + sub);
    reg.OpenKey(K, true);
    if (m_style == bmsEnhanced) {
        reg.WriteBool(QStringLiteral("MenusShowRecentItemsFirst"), m_menusShowRecentItemsFirst);
        reg.WriteBool(QStringLiteral("ShowFullMenusAfterDelay"), m_showFullMenusAfterDelay);
    }
    reg.WriteBool(QStringLiteral("LargeIcons"), m_largeIcons);
    reg.WriteInteger(QStringLiteral("MenuAnimations"), m_menuAnimations);
    reg.WriteBool(QStringLiteral("ShowHint"), m_showHint);
    reg.WriteBool(QStringLiteral("ShowShortCutInHint"), m_showShortCutInHint);
    reg.WriteInteger(QStringLiteral("BarCount"), m_bars->Count());
    reg.CloseKey();
    for (int n = 0; n < m_bars->Count(); ++n) {
        TuxBar *bar = m_bars->GetItem(n);
        if (bar->Control())
            bar->Control()->SavePosition();
        const QString bk = K + QStringLiteral("\\Bar%1").arg(n);
        if (!reg.OpenKey(bk, true))
            continue;
        reg.WriteString(QStringLiteral("Caption"), bar->Caption());
        reg.WriteInteger(QStringLiteral("DockedDockingStyle"), bar->DockedDockingStyle);
        reg.WriteInteger(QStringLiteral("DockedLeft"), bar->DockedLeft());
        reg.WriteInteger(QStringLiteral("DockedTop"), bar->DockedTop());
        reg.WriteBool(QStringLiteral("OneOnRow"), bar->OneOnRow);
        reg.WriteInteger(QStringLiteral("Row"), bar->Row());
        reg.WriteInteger(QStringLiteral("FloatLeft"), bar->FloatLeft());
        reg.WriteInteger(QStringLiteral("FloatTop"), bar->FloatTop());
        reg.WriteInteger(QStringLiteral("FloatClientWidth"), bar->FloatClientWidth());
        reg.WriteInteger(QStringLiteral("FloatClientHeight"), bar->FloatClientHeight());
        reg.WriteInteger(QStringLiteral("DockingStyle"), bar->DockingStyle());
        reg.WriteBool(QStringLiteral("Visible"), bar->Visible());
        reg.CloseKey();
        writeLinksToRegistry(this, bk, bar->ItemLinks());
    }
    for (TuxBarItem *item : m_items)
        if (TCustomuxBarSubItem *sub = namedLinkContainer(item))
            writeLinksToRegistry(this, K + QLatin1Char('\\') + subItemKey(sub), sub->ItemLinks());
}

void TuxBarManager::LoadFromRegistry(const QString &path)
{
    LoadScope layoutLoad(this);
    if (path.isEmpty())
        return;
    const QString K = normalizedKey(path);
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(K))
        return;
    const TRegistryKeyValues stored(reg);
    auto readBool = [&](const char *name, auto setter) {
        try {
            if (const std::optional<int> v = stored.FindInteger(QString::fromLatin1(name)))
                setter(*v != 0);
        } catch (const ERegistryException &) {
        }
    };
    if (m_style == bmsEnhanced) {
        readBool("MenusShowRecentItemsFirst", [this](bool v) { SetMenusShowRecentItemsFirst(v); });
        readBool("ShowFullMenusAfterDelay", [this](bool v) { SetShowFullMenusAfterDelay(v); });
    }
    readBool("LargeIcons", [this](bool v) { SetLargeIcons(v); });
    try {
        const std::optional<int> v = stored.FindInteger(QStringLiteral("MenuAnimations"));
        if (v && *v >= maNone && *v <= maSlide)
            SetMenuAnimations(TuxBarMenuAnimations(*v));
    } catch (const ERegistryException &) {
    }
    readBool("ShowHint", [this](bool v) { SetShowHint(v); });
    readBool("ShowShortCutInHint", [this](bool v) { SetShowShortCutInHint(v); });
    int count = -1;
    if (stored.ValueExists(QStringLiteral("BarCount")))
        try {
            count = std::max(0, stored.ReadInteger(QStringLiteral("BarCount")));
            // A damaged count cannot make us look for bars that were never
            // stored (finding the highest stored walks every key of the hive).
            if (count > kBarsWithoutKeyWalk)
                count = std::min(count, highestIndex(reg.GetKeyNames(), QStringLiteral("Bar")) + 1);
        } catch (const ERegistryException &) {
            count = -1;
        }
    reg.CloseKey();
    if (count >= 0)
        loadBarsFromRegistry(K, count);
    // The menus' links, after the bars.
    const std::vector<TuxBarItem *> items = m_items;
    for (TuxBarItem *item : items)
        if (TCustomuxBarSubItem *sub = namedLinkContainer(item)) {
            const QString key = K + QLatin1Char('\\') + subItemKey(sub);
            if (reg.KeyExists(key))
                readLinksFromRegistry(this, key, sub->ItemLinks());
        }
}

bool TuxBarManager::HasStoredBarsInRegistry(const QString &path) const
{
    if (path.isEmpty())
        return false;
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(normalizedKey(path)))
        return false;
    try {
        return reg.FindInteger(QStringLiteral("BarCount")).has_value();
    } catch (const ERegistryException &) {
        return false;
    }
}

void TuxBarManager::loadBarsFromRegistry(const QString &K, int count)
{
    TRegistry reg;
    for (int i = 0; i < m_bars->Count(); ++i)
        m_bars->GetItem(i)->SetVisible(false);
    m_bars->VisibilityLoaded = true;
    FlagScope loading(m_bars->Loading);
    for (int n = 0; n < count; ++n) {
        const QString bk = K + QStringLiteral("\\Bar%1").arg(n);
        if (!reg.KeyExists(bk))
            continue;
        while (n >= m_bars->Count())
            m_bars->Add();
        TuxBar *bar = m_bars->GetItem(n);
        {
            BarLock lock(bar);
            readLinksFromRegistry(this, bk, bar->ItemLinks());
        }
        if (!reg.OpenKeyReadOnly(bk))
            continue;
        const TRegistryKeyValues stored(reg);
        reg.CloseKey();
        try {
            bar->SetCaption(stored.ReadString(QStringLiteral("Caption")));
            const int dds = stored.ReadInteger(QStringLiteral("DockedDockingStyle"));
            if (validDockingStyle(dds))
                bar->DockedDockingStyle = TuxBarDockingStyle(dds);
            bar->SetDockedLeft(stored.ReadInteger(QStringLiteral("DockedLeft")));
            bar->SetDockedTop(stored.ReadInteger(QStringLiteral("DockedTop")));
            bar->OneOnRow = stored.ReadBool(QStringLiteral("OneOnRow"));
            bar->SetRow(stored.ReadInteger(QStringLiteral("Row")));
            bar->SetFloatLeft(stored.ReadInteger(QStringLiteral("FloatLeft")));
            bar->SetFloatTop(stored.ReadInteger(QStringLiteral("FloatTop")));
            bar->SetFloatClientWidth(stored.ReadInteger(QStringLiteral("FloatClientWidth")));
            bar->SetFloatClientHeight(stored.ReadInteger(QStringLiteral("FloatClientHeight")));
            const int ds = stored.ReadInteger(QStringLiteral("DockingStyle"));
            if (validDockingStyle(ds))
                bar->SetDockingStyle(TuxBarDockingStyle(ds));
            FlagScope applying(m_bars->Applying);
            bar->SetVisible(stored.ReadBool(QStringLiteral("Visible")));
        } catch (const ERegistryException &) {
            FlagScope applying(m_bars->Applying);
            bar->SetVisible(true);   // never left half-hidden
        }
    }
}

// ---- ini files --------------------------------------------------------------------

namespace {

// Appends sections to the lines of an ini file (one pass: a file of thousands
// of link sections is written in linear time).
class IniWriter
{
public:
    explicit IniWriter(QStringList &lines) : m_lines(lines) {}
    void section(const QString &name)
    {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines << QString();
        m_lines << QLatin1Char('[') + name + QLatin1Char(']');
    }
    void value(const char *key, QString v)
    {
        v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        m_lines << QLatin1String(key) + QLatin1Char('=') + v;
    }
    void value(const char *key, int v) { value(key, QString::number(v)); }
    void flag(const char *key, bool v) { value(key, v ? QStringLiteral("1") : QStringLiteral("0")); }

private:
    QStringList &m_lines;
};

void writeLinksToIni(TuxBarManager *m, IniWriter &ini, const QString &section, TuxBarItemLinks *links)
{
    ini.value("ItemLinkCount", links->Count());
    const bool usage = writesUsage(m, links);
    for (int i = 0; i < links->Count(); ++i) {
        TuxBarItemLink *l = links->GetItem(i);
        if (!l->Item() || l->Item()->Name().isEmpty())
            continue;
        ini.section(section + QStringLiteral(".ItemLink%1").arg(i));
        ini.value("ItemName", l->Item()->Name());
        ini.flag("BeginGroup", l->BeginGroup());
        // The ini format has no glyphs: an override of the glyph is not stored.
        ini.value("UserDefine", l->UserDefine() & ~udGlyph);
        if (l->UserDefine() & udCaption)
            ini.value("UserCaption", l->UserCaption());
        if (l->UserDefine() & udPaintStyle)
            ini.value("UserPaintStyle", int(l->UserPaintStyle()));
        if (l->UserDefine() & udWidth)
            ini.value("UserWidth", l->UserWidth());
        if (links->OwnerBar())
            ini.flag("Visible", l->Visible());
        if (usage) {
            ini.value("UseCount", l->UseCount());
            ini.value("RecentIndex", l->RecentIndex());
        }
    }
}

// For each section with link sections "<section>.ItemLink<n>" (its name
// in any case) the highest n, from one pass over all sections.
QHash<TCaselessKey, int> highestLinkIndexes(const QStringList &sections)
{
    static const QString mark = QStringLiteral(".ItemLink");
    QHash<TCaselessKey, int> highest;
    for (const QString &s : sections) {
        // The mark is followed by the number alone: it begins the last part.
        const qsizetype at = s.lastIndexOf(QLatin1Char('.'));
        if (at < 0 || !QStringView(s).mid(at).startsWith(mark, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int i = QStringView(s).mid(at + mark.size()).toInt(&ok);
        if (!ok)
            continue;
        const TCaselessKey owner{s.left(at)};
        highest.insert(owner, std::max(highest.value(owner, -1), i));
    }
    return highest;
}

void readLinksFromIni(TuxBarManager *m, TCustomIniFile &ini, const QString &section, TuxBarItemLinks *links,
                      const QHash<TCaselessKey, int> &highestLinks)
{
    links->Clear();
    int count = ini.ReadInteger(section, QStringLiteral("ItemLinkCount"), 0);
    count = std::min(count, highestLinks.value(TCaselessKey{section}, -1) + 1);
    const bool usage = writesUsage(m, links);
    struct Finish
    {
        TuxBarItemLinks *links;
        ~Finish() { links->FinishLoading(true); }
    } finish{links};
    links->BeginFilling();
    for (int i = 0; i < count; ++i) {
        const QString s = section + QStringLiteral(".ItemLink%1").arg(i);
        const QString name = ini.ReadString(s, QStringLiteral("ItemName"), QString());
        if (name.isEmpty())
            continue;
        TuxBarItemLink *l = links->Add();
        try {
            l->SetItem(storedLinkItem(m, links, name));
            l->SetBeginGroup(ini.ReadBool(s, QStringLiteral("BeginGroup"), false));
            // No glyphs in ini files: a stored glyph bit has nothing behind it.
            const TuxBarUserDefines defines =
                TuxBarUserDefines(ini.ReadInteger(s, QStringLiteral("UserDefine"), 0)) & (udCaption | udPaintStyle | udWidth);
            l->SetUserDefine(defines);
            if (defines & udCaption)
                l->SetUserCaption(ini.ReadString(s, QStringLiteral("UserCaption"), QString()));
            if (defines & udPaintStyle) {
                const int ps = ini.ReadInteger(s, QStringLiteral("UserPaintStyle"), 0);
                if (validPaintStyle(ps))
                    l->SetUserPaintStyle(TuxBarPaintStyle(ps));
            }
            if (defines & udWidth)
                l->SetUserWidth(ini.ReadInteger(s, QStringLiteral("UserWidth"), 100));
            if (links->OwnerBar())
                l->StoredVisible = ini.ReadBool(s, QStringLiteral("Visible"), true) ? 1 : 0;
            if (usage) {
                l->StoredUseCount = ini.ReadInteger(s, QStringLiteral("UseCount"), 0);
                l->StoredRecentIndex = ini.ReadInteger(s, QStringLiteral("RecentIndex"), -1);
            }
        } catch (const Exception &) {
            if (!l->Item())
                links->Delete(links->IndexOf(l));
        }
    }
}

} // namespace

void TuxBarManager::SaveToIniFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    const QString P = IniSectionPrefix();
    TMemIniFile file(fileName);
    // Everything but the sections of this manager stays as it was.
    QStringList lines;
    bool skipping = false;
    for (const QString &line : file.GetStrings()) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
            skipping = t.mid(1, t.size() - 2).trimmed().startsWith(P);
        if (!skipping)
            lines << line;
    }
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    IniWriter ini(lines);
    ini.section(P + QStringLiteral("Main"));
    if (m_style == bmsEnhanced) {
        ini.flag("MenusShowRecentItemsFirst", m_menusShowRecentItemsFirst);
        ini.flag("ShowFullMenusAfterDelay", m_showFullMenusAfterDelay);
    }
    ini.flag("LargeIcons", m_largeIcons);
    ini.value("MenuAnimations", int(m_menuAnimations));
    ini.flag("ShowHint", m_showHint);
    ini.flag("ShowShortCutInHint", m_showShortCutInHint);
    ini.value("BarCount", m_bars->Count());
    for (int n = 0; n < m_bars->Count(); ++n) {
        TuxBar *bar = m_bars->GetItem(n);
        if (bar->Control())
            bar->Control()->SavePosition();
        const QString s = P + QStringLiteral("Bar%1").arg(n);
        ini.section(s);
        ini.value("Caption", bar->Caption());
        ini.value("DockedDockingStyle", int(bar->DockedDockingStyle));
        ini.value("DockedLeft", bar->DockedLeft());
        ini.value("DockedTop", bar->DockedTop());
        ini.flag("OneOnRow", bar->OneOnRow);
        ini.value("Row", bar->Row());
        ini.value("FloatLeft", bar->FloatLeft());
        ini.value("FloatTop", bar->FloatTop());
        ini.value("FloatClientWidth", bar->FloatClientWidth());
        ini.value("FloatClientHeight", bar->FloatClientHeight());
        ini.value("DockingStyle", int(bar->DockingStyle()));
        ini.flag("Visible", bar->Visible());
        writeLinksToIni(this, ini, s, bar->ItemLinks());
    }
    for (TuxBarItem *item : m_items)
        if (TCustomuxBarSubItem *sub = namedLinkContainer(item)) {
            const QString s = P + subItemKey(sub);
            ini.section(s);
            writeLinksToIni(this, ini, s, sub->ItemLinks());
        }
    file.SetStrings(lines);
    file.UpdateFile();
}

void TuxBarManager::LoadFromIniFile(const QString &fileName)
{
    LoadScope layoutLoad(this);
    if (fileName.isEmpty())
        return;
    const QString P = IniSectionPrefix();
    TMemIniFile ini(fileName);
    const QString main = P + QStringLiteral("Main");
    if (m_style == bmsEnhanced) {
        SetMenusShowRecentItemsFirst(ini.ReadBool(main, QStringLiteral("MenusShowRecentItemsFirst"), m_menusShowRecentItemsFirst));
        SetShowFullMenusAfterDelay(ini.ReadBool(main, QStringLiteral("ShowFullMenusAfterDelay"), m_showFullMenusAfterDelay));
    }
    SetLargeIcons(ini.ReadBool(main, QStringLiteral("LargeIcons"), m_largeIcons));
    const int anim = ini.ReadInteger(main, QStringLiteral("MenuAnimations"), m_menuAnimations);
    if (anim >= maNone && anim <= maSlide)
        SetMenuAnimations(TuxBarMenuAnimations(anim));
    SetShowHint(ini.ReadBool(main, QStringLiteral("ShowHint"), m_showHint));
    SetShowShortCutInHint(ini.ReadBool(main, QStringLiteral("ShowShortCutInHint"), m_showShortCutInHint));
    const QStringList sections = ini.ReadSections();
    const QHash<TCaselessKey, int> highestLinks = highestLinkIndexes(sections);
    const int count = ini.ReadInteger(main, QStringLiteral("BarCount"), -1);
    if (count >= 0)
        loadBarsFromIni(ini, count, sections, highestLinks);
    // The menus' links, after the bars.
    const std::vector<TuxBarItem *> items = m_items;
    for (TuxBarItem *item : items)
        if (TCustomuxBarSubItem *sub = namedLinkContainer(item)) {
            const QString s = P + subItemKey(sub);
            if (ini.ReadInteger(s, QStringLiteral("ItemLinkCount"), -1) >= 0)
                readLinksFromIni(this, ini, s, sub->ItemLinks(), highestLinks);
        }
}

void TuxBarManager::loadBarsFromIni(TCustomIniFile &ini, int count, const QStringList &sections,
                                    const QHash<TCaselessKey, int> &highestLinks)
{
    const QString P = IniSectionPrefix();
    QStringList barSections;
    for (const QString &s : sections)
        if (s.startsWith(P + QStringLiteral("Bar"), Qt::CaseInsensitive) && !s.contains(QStringLiteral(".ItemLink"), Qt::CaseInsensitive))
            barSections << s.mid(P.size());
    count = std::min(count, highestIndex(barSections, QStringLiteral("Bar")) + 1);
    for (int i = 0; i < m_bars->Count(); ++i)
        m_bars->GetItem(i)->SetVisible(false);
    m_bars->VisibilityLoaded = true;
    FlagScope loading(m_bars->Loading);
    for (int n = 0; n < count; ++n) {
        const QString s = P + QStringLiteral("Bar%1").arg(n);
        if (ini.ReadInteger(s, QStringLiteral("Row"), -1000) < -999)
            continue;
        while (n >= m_bars->Count())
            m_bars->Add();
        TuxBar *bar = m_bars->GetItem(n);
        {
            BarLock lock(bar);
            readLinksFromIni(this, ini, s, bar->ItemLinks(), highestLinks);
        }
        bar->SetCaption(ini.ReadString(s, QStringLiteral("Caption"), bar->Caption()));
        const int dds = ini.ReadInteger(s, QStringLiteral("DockedDockingStyle"), bar->DockedDockingStyle);
        if (validDockingStyle(dds))
            bar->DockedDockingStyle = TuxBarDockingStyle(dds);
        bar->SetDockedLeft(ini.ReadInteger(s, QStringLiteral("DockedLeft"), bar->DockedLeft()));
        bar->SetDockedTop(ini.ReadInteger(s, QStringLiteral("DockedTop"), bar->DockedTop()));
        bar->OneOnRow = ini.ReadBool(s, QStringLiteral("OneOnRow"), bar->OneOnRow);
        bar->SetRow(ini.ReadInteger(s, QStringLiteral("Row"), bar->Row()));
        bar->SetFloatLeft(ini.ReadInteger(s, QStringLiteral("FloatLeft"), bar->FloatLeft()));
        bar->SetFloatTop(ini.ReadInteger(s, QStringLiteral("FloatTop"), bar->FloatTop()));
        bar->SetFloatClientWidth(ini.ReadInteger(s, QStringLiteral("FloatClientWidth"), bar->FloatClientWidth()));
        bar->SetFloatClientHeight(ini.ReadInteger(s, QStringLiteral("FloatClientHeight"), bar->FloatClientHeight()));
        const int ds = ini.ReadInteger(s, QStringLiteral("DockingStyle"), bar->DockingStyle());
        if (validDockingStyle(ds))
            bar->SetDockingStyle(TuxBarDockingStyle(ds));
        FlagScope applying(m_bars->Applying);
        bar->SetVisible(ini.ReadBool(s, QStringLiteral("Visible"), false));
    }
}
