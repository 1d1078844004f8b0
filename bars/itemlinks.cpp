#include "bars/itemlinks.h"
#include "bars/subitems.h"
#include "bars/barbutton.h"
#include "bars/barhelpers.h"
#include "bars/barmanager.h"
#include "bars/itemcontrols.h"
#include "bars/shortcutindex.h"
#include "bars/toolbar.h"
#include "platform/widgets/metrics.h"
#include "platform/widgets/action.h"
#include <QMetaObject>
#include <algorithm>

// ---- TuxBarItemLink ---------------------------------------------------------------

TuxBarItemLink::TuxBarItemLink(TuxBarItemLinks *collection) : m_collection(collection)
{
    if (TuxBarManager *m = collection->Manager())
        m_useCount = m->RecentUseThreshold();
}

TuxBarItemLink::~TuxBarItemLink()
{
    m_destroying = true;
    TuxBarManager *m = Manager();
    if (m && !m->Destroying() && m->OnItemLinkDelete)
        m->OnItemLinkDelete(m, this);
    DestroyItemControl();
    if (m_item)
        m_item->DetachLink(this);
    m_collection->removeLink(this);
}

int TuxBarItemLink::Index() const
{
    return m_collection->IndexOf(this);
}

TuxBarManager *TuxBarItemLink::Manager() const
{
    return m_collection->Manager();
}

void TuxBarItemLink::SetItem(TuxBarItem *item)
{
    if (item == m_item)
        return;
    if (m_item)
        m_item->DetachLink(this);
    m_item = item;
    if (!item) {
        // A link without item has no reason to exist.
        m_collection->Delete(Index());
        return;
    }
    if (!TCustomuxBarSubItem::CanContain(dynamic_cast<TuxBarItem *>(m_collection->OwnerItem()), item)) {
        // A link without item has no reason to exist: this goes with it.
        m_item = nullptr;
        m_collection->Delete(Index());
        throw EuxBarError(uxBarResString(39009));
    }
    item->AttachLink(this);
    m_collection->RebuildVisibleLists();
    // A window that shows the collection shows the new placement too.
    if (TCustomuxBarControl *bc = m_collection->BarControl())
        bc->RebuildBar();
    changed();
}

bool TuxBarItemLink::BeginGroup() const
{
    m_collection->ensureLists();
    const int offered = m_offeredIndex;
    if (offered < 0)
        return m_beginGroup;
    if (offered == 0)
        return false;
    if (m_beginGroup)
        return true;
    // A group start of links between the previous offered link and this one
    // (in the shown list) carries over.
    const std::vector<TuxBarItemLink *> &shown = m_collection->ShownList();
    const int me = m_shownIndex;
    const int prev = m_collection->OfferedList()[offered - 1]->m_shownIndex;
    if (me < 0 || prev < 0 || prev > me)
        return false;
    for (int i = prev + 1; i < me; ++i)
        if (shown[i]->m_beginGroup)
            return true;
    return false;
}

void TuxBarItemLink::SetBeginGroup(bool value)
{
    if (value == m_beginGroup)
        return;
    m_beginGroup = value;
    if (m_control)
        m_control->BeginGroupChanged();
    changed();
}

void TuxBarItemLink::SetVisible(bool value)
{
    TuxBarManager *m = Manager();
    if ((m && m->Loading()) || m_collection->AssignInProgress()) {
        StoredVisible = value ? 1 : 0;
        return;
    }
    if (value != m_visible) {
        m_visible = value;
        m_collection->RebuildVisibleLists();
        if (value) {
            CreateItemControl();
            MarkUsed(false);
        } else {
            DestroyItemControl();
            MarkUnused();
        }
        if (TCustomuxBarControl *bc = m_collection->BarControl())
            bc->RebuildBar();
    }
    changed();
}

void TuxBarItemLink::SetUserDefine(TuxBarUserDefines value)
{
    if (value == m_userDefine)
        return;
    m_userDefine = value;
    if (!(value & udCaption))
        m_userCaption.clear();
    if (!(value & udGlyph))
        m_userGlyph = QImage();
    if (!(value & udPaintStyle))
        m_userPaintStyle = psStandard;
    if (!(value & udWidth))
        m_userWidth = 0;
    if (m_control) {
        m_control->CaptionChanged();
        if (m_control)
            m_control->GlyphChanged();
    }
    changed();
}

void TuxBarItemLink::SetUserCaption(const QString &value)
{
    if (value == m_userCaption && (m_userDefine & udCaption))
        return;
    m_userCaption = value;
    m_userDefine |= udCaption;
    if (m_control)
        m_control->CaptionChanged();
    changed();
}

void TuxBarItemLink::SetUserGlyph(const QImage &value)
{
    m_userGlyph = value;
    m_userDefine |= udGlyph;
    if (m_control)
        m_control->GlyphChanged();
    changed();
}

void TuxBarItemLink::SetUserPaintStyle(TuxBarPaintStyle value)
{
    if (value == PaintStyle())
        return;
    m_userPaintStyle = value;
    m_userDefine |= udPaintStyle;
    if (m_control)
        m_control->SizeChanged();
    changed();
}

void TuxBarItemLink::SetUserWidth(int value)
{
    value = ClampUserWidth(value);
    if (value == Width())
        return;
    m_userWidth = value;
    m_userDefine |= udWidth;
    if (m_control)
        m_control->SizeChanged();
    changed();
}

QString TuxBarItemLink::Caption() const
{
    if ((m_userDefine & udCaption) || !m_item)
        return m_userCaption;
    return m_item->Caption();
}

QImage TuxBarItemLink::Glyph() const
{
    if ((m_userDefine & udGlyph) || !m_item)
        return m_userGlyph;
    return m_item->Glyph();
}

bool TuxBarItemLink::HasGlyph() const
{
    if ((m_userDefine & udGlyph) || !m_item)
        return !m_userGlyph.isNull();
    return m_item->HasGlyph();
}

TuxBarPaintStyle TuxBarItemLink::PaintStyle() const
{
    if ((m_userDefine & udPaintStyle) || !m_item)
        return m_userPaintStyle;
    if (auto *b = dynamic_cast<TuxBarButton *>(m_item))
        return b->PaintStyle();
    return psStandard;
}

int TuxBarItemLink::Width() const
{
    if (m_userDefine & udWidth)
        return m_userWidth;
    if (auto *e = dynamic_cast<TuxBarEdit *>(m_item))
        return e->Width();
    return 0;
}

void TuxBarItemLink::SetMostRecentlyUsed(bool value)
{
    m_mostRecentlyUsed = value;
    applyMostRecentlyUsed();
    if (TCustomuxBarControl *bc = m_collection->BarControl())
        bc->RebuildBar();
    changed();
}

void TuxBarItemLink::applyMostRecentlyUsed()
{
    TuxBarManager *m = Manager();
    if (m_mostRecentlyUsed) {
        m_useCount = m ? m->RecentUseThreshold() : 0;
        MarkUsed(false);
    } else {
        m_useCount = 0;
        MarkUnused();
    }
}

int TuxBarItemLink::RecentIndex() const
{
    const auto &r = m_collection->RecentOrder();
    const auto it = std::find(r.begin(), r.end(), this);
    return it == r.end() ? -1 : int(it - r.begin());
}

void TuxBarItemLink::MarkUsed(bool count)
{
    if (!m_item || !m_item->IsShownNow() || !m_visible)
        return;
    const int offeredBefore = GetOfferedIndex();
    m_collection->MoveInRecentOrder(this, 0);
    if (count)
        ++m_useCount;
    m_collection->RebuildVisibleLists();
    if (GetVisibleIndex() < 0)
        return;
    // A docked toolbar that did not offer the link lays out again later.
    TuxBarManager *m = Manager();
    if (offeredBefore < 0 && m && m->Style() == bmsEnhanced)
        if (auto *tb = dynamic_cast<TuxBarControl *>(m_collection->BarControl()))
            if (tb->DockingStyle() != dsNone)
                QMetaObject::invokeMethod(tb, [tb] {
                    if (TCustomuxBarControl::IsLive(tb))
                        tb->RebuildBar();
                }, Qt::QueuedConnection);
}

void TuxBarItemLink::MarkUnused()
{
    const bool wasOffered = GetOfferedIndex() >= 0;
    m_collection->MoveInRecentOrder(this, int(m_collection->RecentOrder().size()) - 1);
    TuxBarManager *m = Manager();
    if (wasOffered && m && m->Style() == bmsEnhanced)
        if (auto *tb = dynamic_cast<TuxBarControl *>(m_collection->BarControl()))
            QMetaObject::invokeMethod(tb, [tb] {
                if (TCustomuxBarControl::IsLive(tb))
                    tb->RebuildBar();
            }, Qt::QueuedConnection);
}

void TuxBarItemLink::CreateItemControl()
{
    TCustomuxBarControl *bc = m_collection->BarControl();
    if (!bc || !m_item || m_control)
        return;
    // Window items on a turned vertical toolbar are shown as buttons.
    if (dynamic_cast<TuxBarWindowItem *>(m_item) && IsRotatedBar(bc)) {
        m_control = new TuxBarButtonControl(this);
        return;
    }
    if (TuxBarItemControlFactory f = FindBarItemControl(typeid(*m_item)))
        m_control = f(this);
}

void TuxBarItemLink::DestroyItemControl()
{
    delete m_control;   // the control clears m_control through ControlGone
    m_control = nullptr;
}

int TuxBarItemLink::GetShownIndex() const
{
    m_collection->ensureLists();
    return m_shownIndex;
}

int TuxBarItemLink::GetVisibleIndex() const
{
    m_collection->ensureLists();
    return m_visibleIndex;
}

int TuxBarItemLink::GetOfferedIndex() const
{
    m_collection->ensureLists();
    return m_offeredIndex;
}

void TuxBarItemLink::Assign(const TuxBarItemLink &source)
{
    Data = source.Data;
    m_userCaption = source.m_userCaption;
    m_userGlyph = source.m_userGlyph;
    m_userPaintStyle = source.m_userPaintStyle;
    m_userWidth = source.m_userWidth;
    if (source.m_item) {
        // A reset copies from another manager: the item of the same name here.
        TuxBarItem *item = source.m_item;
        if (TuxBarManager::Resetting() && Manager() && item->BarManager() != Manager())
            item = Manager()->FindItemByName(item->Name());
        if (item)
            SetItem(item);
    }
    m_userDefine = source.m_userDefine;
    SetBeginGroup(source.BeginGroup());
    SetVisible(source.m_visible);
}

void TuxBarItemLink::changed()
{
    TuxBarManager *m = Manager();
    if (!m)
        return;
    if (m->IsCustomizing())
        m->Modified();
    if (!m->Loading() && m->OnItemLinkChange)
        m->OnItemLinkChange(m, this);
}

// ---- TuxBarItemLinks --------------------------------------------------------------

TuxBarItemLinks::TuxBarItemLinks(TuxBarManager *manager, TuxBar *ownerBar)
    : m_manager(manager), m_ownerBar(ownerBar)
{
}

TuxBarItemLinks::~TuxBarItemLinks()
{
    Clear();
}

TuxBarItemLink *TuxBarItemLinks::GetItem(int index) const
{
    return index >= 0 && index < Count() ? m_links[index].get() : nullptr;
}

int TuxBarItemLinks::IndexOf(const TuxBarItemLink *link) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_links[i].get() == link)
            return i;
    return -1;
}

TuxBarItemLink *TuxBarItemLinks::Add()
{
    m_links.push_back(std::make_unique<TuxBarItemLink>(this));
    TuxBarItemLink *link = m_links.back().get();
    m_recent.push_back(link);
    if (m_manager && !m_manager->Loading() && m_manager->OnItemLinkAdd)
        m_manager->OnItemLinkAdd(m_manager, link);
    // The new link has no item yet (unless the hook gave it one, which
    // built the lists): the lists stay as they are.
    changed(false);
    return link;
}

void TuxBarItemLinks::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    // Releasing the pointer first: the link's destructor calls removeLink.
    TuxBarItemLink *link = m_links[index].release();
    delete link;
}

void TuxBarItemLinks::removeLink(TuxBarItemLink *link)
{
    BarShortCutsChanged();
    m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), link), m_recent.end());
    for (auto it = m_links.begin(); it != m_links.end(); ++it)
        if (it->get() == link || !*it) {
            it->release();
            m_links.erase(it);
            break;
        }
    if (m_clearing)
        return;
    changed();
    if (m_barControl && !m_barControl->Destroying())
        m_barControl->RebuildBar();
}

void TuxBarItemLinks::Clear()
{
    m_clearing = true;
    while (!m_links.empty())
        Delete(Count() - 1);
    m_clearing = false;
    BarShortCutsChanged();
    m_shown.clear();
    m_visible.clear();
    m_offered.clear();
    m_recent.clear();
    m_listsStale = false;
}

std::unique_ptr<TuxBarItemLink> TuxBarItemLinks::Extract(int index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    std::unique_ptr<TuxBarItemLink> link = std::move(m_links[index]);
    m_links.erase(m_links.begin() + index);
    const auto it = std::find(m_recent.begin(), m_recent.end(), link.get());
    link->m_extractedRecent = it == m_recent.end() ? -1 : int(it - m_recent.begin());
    if (it != m_recent.end())
        m_recent.erase(it);
    link->m_shownIndex = link->m_visibleIndex = link->m_offeredIndex = -1;
    RebuildVisibleLists();
    return link;
}

void TuxBarItemLinks::Reinsert(int index, std::unique_ptr<TuxBarItemLink> link)
{
    if (!link)
        return;
    TuxBarItemLink *l = link.get();
    index = std::clamp(index, 0, Count());
    m_links.insert(m_links.begin() + index, std::move(link));
    const int r = std::clamp(l->m_extractedRecent < 0 ? int(m_recent.size()) : l->m_extractedRecent, 0,
                             int(m_recent.size()));
    m_recent.insert(m_recent.begin() + r, l);
    l->m_extractedRecent = -1;
    RebuildVisibleLists();
}

void TuxBarItemLinks::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    auto link = std::move(m_links[from]);
    m_links.erase(m_links.begin() + from);
    m_links.insert(m_links.begin() + to, std::move(link));
    changed();
    if (m_barControl)
        m_barControl->RebuildBar();
}

namespace {
quint64 listBuilds = 0;
} // namespace

quint64 TuxBarItemLinks::ListBuilds()
{
    return listBuilds;
}

void TuxBarItemLinks::RebuildVisibleLists()
{
    if (m_filling && !m_barControl)
        return;
    BarShortCutsChanged();
    // Links given their items one after the other (a window's start makes
    // hundreds so) are listed once, when the lists are read.
    m_listsStale = true;
}

void TuxBarItemLinks::buildLists() const
{
    m_listsStale = false;
    ++listBuilds;
    m_shown.clear();
    m_visible.clear();
    m_offered.clear();
    for (const auto &l : m_links) {
        if (!l)
            continue;
        l->m_shownIndex = l->m_visibleIndex = l->m_offeredIndex = -1;
        if (!l->Item() || !l->Item()->IsShownNow())
            continue;
        l->m_shownIndex = int(m_shown.size());
        m_shown.push_back(l.get());
        if (!l->Visible())
            continue;
        l->m_visibleIndex = int(m_visible.size());
        m_visible.push_back(l.get());
        if (m_offeredCount == -1)
            m_offered.push_back(l.get());
    }
    if (m_offeredCount > 0) {
        for (TuxBarItemLink *l : m_recent) {
            if (int(m_offered.size()) >= m_offeredCount)
                break;
            if (l->m_visibleIndex >= 0)
                m_offered.push_back(l);
        }
        std::sort(m_offered.begin(), m_offered.end(),
                  [](TuxBarItemLink *a, TuxBarItemLink *b) { return a->m_visibleIndex < b->m_visibleIndex; });
    }
    for (int i = 0; i < int(m_offered.size()); ++i)
        m_offered[i]->m_offeredIndex = i;
}

void TuxBarItemLinks::SetOfferedCount(int n)
{
    m_prevOfferedCount = m_offeredCount;
    m_offeredCount = n;
    RebuildVisibleLists();
}

void TuxBarItemLinks::RestoreOfferedCount()
{
    m_offeredCount = m_prevOfferedCount;
    RebuildVisibleLists();
}

int TuxBarItemLinks::CalcOfferedCount() const
{
    ensureLists();
    if (!m_useRecentItems || m_visible.empty())
        return -1;
    int lo = m_visible.front()->UseCount(), hi = lo;
    for (TuxBarItemLink *l : m_visible) {
        lo = std::min(lo, l->UseCount());
        hi = std::max(hi, l->UseCount());
    }
    const int percents = m_manager ? m_manager->MostRecentItemsPercents() : 95;
    const int d = MulDiv(hi - lo, 100 - percents, 100);
    // Positions count among the visible links only: a link hidden by its
    // category must not push rarely used links into the offered part.
    std::vector<TuxBarItemLink *> order;
    for (TuxBarItemLink *l : m_recent)
        if (l->m_visibleIndex >= 0)
            order.push_back(l);
    int result = 0;
    for (int i = int(order.size()) - 1; i >= 0; --i)
        if (order[i]->UseCount() >= lo + d) {
            result = i + 1;
            break;
        }
    return result == VisibleCount() ? -1 : result;
}

void TuxBarItemLinks::MoveInRecentOrder(TuxBarItemLink *link, int position)
{
    auto it = std::find(m_recent.begin(), m_recent.end(), link);
    if (it == m_recent.end())
        return;
    m_recent.erase(it);
    position = std::clamp(position, 0, int(m_recent.size()));
    m_recent.insert(m_recent.begin() + position, link);
}

void TuxBarItemLinks::FinishLoading(bool applyVisibility)
{
    // Without a window nothing reads the lists before they are built at the end.
    struct Filling
    {
        bool &flag;
        ~Filling() { flag = false; }
    } filling{m_filling};
    m_filling = m_filling || !m_barControl;
    for (int i = Count() - 1; i >= 0; --i) {
        TuxBarItemLink *l = GetItem(i);
        if (!l->Item())
            Delete(i);
        else
            l->applyMostRecentlyUsed();
    }
    if (applyVisibility)
        for (int i = Count() - 1; i >= 0; --i) {
            TuxBarItemLink *l = GetItem(i);
            if (l->StoredVisible >= 0) {
                const int v = l->StoredVisible;
                l->StoredVisible = -1;
                l->SetVisible(v != 0);
            }
        }
    for (int i = 0; i < Count(); ++i)
        for (const auto &l : m_links)
            if (l->StoredRecentIndex == i) {
                l->m_useCount = l->StoredUseCount;
                MoveInRecentOrder(l.get(), i);
                l->StoredRecentIndex = -1;
            }
    // Stored indexes beyond the collection are dropped.
    for (const auto &l : m_links)
        l->StoredRecentIndex = -1;
    m_filling = false;
    RebuildVisibleLists();
}

void TuxBarItemLinks::CopyUsageFrom(const TuxBarItemLinks &other)
{
    for (int i = 0; i < Count() && i < other.Count(); ++i)
        GetItem(i)->m_mostRecentlyUsed = other.GetItem(i)->MostRecentlyUsed();
    FinishLoading(false);
    ensureLists();
    // Visible links first, their relative order kept.
    std::stable_partition(m_recent.begin(), m_recent.end(), [](TuxBarItemLink *l) { return l->m_visibleIndex >= 0; });
    RebuildVisibleLists();
}

int TuxBarItemLinks::GetFittingCount() const
{
    ensureLists();
    if (!m_ownerBar || !m_barControl)
        return OfferedCountNow();
    const TRect client = m_barControl->ClientRect();
    int n = 0;
    for (TuxBarItemLink *l : m_offered) {
        if (l->ItemRect.IsEmpty())
            break;
        if (l->ItemRect.left < client.left || l->ItemRect.top < client.top || l->ItemRect.right > client.right ||
            l->ItemRect.bottom > client.bottom)
            break;
        ++n;
    }
    return n;
}

namespace {

bool selectable(TuxBarItemLink *l)
{
    return l && l->Item() && l->Item()->CanSelect();
}

} // namespace

TuxBarItemLink *TuxBarItemLinks::FirstSelectable() const
{
    const int n = GetFittingCount();
    for (int i = 0; i < n; ++i)
        if (selectable(m_offered[i]))
            return m_offered[i];
    return nullptr;
}

TuxBarItemLink *TuxBarItemLinks::LastSelectable() const
{
    for (int i = GetFittingCount() - 1; i >= 0; --i)
        if (selectable(m_offered[i]))
            return m_offered[i];
    return nullptr;
}

TuxBarItemLink *TuxBarItemLinks::NextSelectable(TuxBarItemLink *link) const
{
    if (!link)
        return FirstSelectable();
    const int n = GetFittingCount();
    const int start = link->GetOfferedIndex();
    for (int k = 1; k <= n; ++k) {
        TuxBarItemLink *l = m_offered[(start + k + n) % n];
        if (selectable(l))
            return l;
    }
    return nullptr;
}

TuxBarItemLink *TuxBarItemLinks::PrevSelectable(TuxBarItemLink *link) const
{
    if (!link)
        return LastSelectable();
    const int n = GetFittingCount();
    const int start = link->GetOfferedIndex();
    for (int k = 1; k <= n; ++k) {
        TuxBarItemLink *l = m_offered[((start - k) % n + n) % n];
        if (selectable(l))
            return l;
    }
    return nullptr;
}

bool TuxBarItemLinks::ContainsItem(const TuxBarItem *item) const
{
    for (const auto &l : m_links)
        if (l->Item() == item)
            return true;
    return false;
}

bool TuxBarItemLinks::MatchesAccelerator(const QString &caption, QChar typed, TShiftState shift)
{
    const int pos = AcceleratorPosition(caption);
    if (pos <= 0)
        return false;
    const QChar acc = StripAccelerators(caption).at(pos - 1);
    const QChar lower = acc.toLower();
    // An upper-case accelerator is typed with or without Shift.
    uint8_t s = shift.bits & (ssShift | ssCtrl);
    if (lower != acc)
        s &= uint8_t(~ssShift);
    if (typed.toLower() != lower || (s & ssCtrl))
        return false;
    // Letters and digits need no modifier; other characters may need Shift.
    return !(s & ssShift) || !lower.isLetterOrNumber();
}

TuxBarItemLink *TuxBarItemLinks::FindByAccelerator(QChar typed, TShiftState shift, TuxBarItemLink *start) const
{
    if (!m_barControl)
        return nullptr;
    auto accepts = [&](TuxBarItemLink *l) {
        return l && l->Item() && l->Item()->AcceptsAccelerator(l) && MatchesAccelerator(l->Caption(), typed, shift);
    };
    if (!m_barControl->IsMenuControl()) {
        TuxBarItemLink *first = start ? NextSelectable(start) : FirstSelectable();
        for (TuxBarItemLink *l = first; l;) {
            if (accepts(l))
                return l;
            l = NextSelectable(l);
            if (l == first)
                break;
        }
        return nullptr;
    }
    const int n = VisibleCount();
    const int from = start ? start->GetVisibleIndex() : -1;
    for (int k = 1; k <= n; ++k) {
        TuxBarItemLink *l = m_visible[((from + k) % n + n) % n];
        if (accepts(l))
            return l;
    }
    return nullptr;
}

bool TuxBarItemLinks::DispatchShortCut(TShortCut shortCut, int depth)
{
    // Sub-menus nest at most this deep (recursive ones are refused anyway).
    constexpr int maxDepth = 32;
    if (!shortCut || depth > maxDepth || !AnyItemHasShortCut(shortCut))
        return false;
    if (!m_shortCuts)
        m_shortCuts = std::make_unique<TuxBarShortCutIndex>();
    const std::vector<TuxBarShortCutIndex::Path> *paths = m_shortCuts->Find(*this, shortCut, maxDepth - depth);
    if (!paths)
        return false;
    // The actions decide whether their items are enabled now; an update may
    // change the links, so the paths are looked up again afterwards.
    for (const TuxBarShortCutIndex::Path &path : std::vector<TuxBarShortCutIndex::Path>(*paths))
        for (TuxBarItemLink *l : path)
            if (l->Item() && l->Item()->Action())
                l->Item()->Action()->Update();
    paths = m_shortCuts->Find(*this, shortCut, maxDepth - depth);
    if (!paths)
        return false;
    // The first path whose items are all enabled and selectable runs, in the
    // order of the shown links, sub-menus where they stand.
    for (const TuxBarShortCutIndex::Path &path : *paths) {
        const bool open = std::all_of(path.begin(), path.end(), [](TuxBarItemLink *l) {
            return l->Item() && l->Item()->GetEnabled() && l->Item()->CanSelect();
        });
        TuxBarItem *item = path.back()->Item();
        if (open && item->ShortCut() == shortCut && item->CanDirectClick()) {
            item->DirectClick();
            return true;
        }
    }
    return false;
}

void TuxBarItemLinks::ClearItemRects()
{
    for (const auto &l : m_links)
        l->ItemRect = TRect();
}

void TuxBarItemLinks::UpdateActions()
{
    for (TuxBarItemLink *l : VisibleList())
        if (l->Item() && l->Item()->Action())
            l->Item()->Action()->Update();
}

void TuxBarItemLinks::Assign(const TuxBarItemLinks &source)
{
    m_assigning = true;
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        Add()->Assign(*source.GetItem(i));
    m_assigning = false;
    for (const auto &l : m_links)
        if (l->StoredVisible >= 0) {
            const int v = l->StoredVisible;
            l->StoredVisible = -1;
            l->SetVisible(v != 0);
        }
}

void TuxBarItemLinks::CreateBarControl()
{
    // Only bars have windows of their own here; menu windows come later.
}

void TuxBarItemLinks::changed(bool listsChanged)
{
    if (m_manager && !m_clearing)
        m_manager->Modified();
    if (listsChanged)
        RebuildVisibleLists();
    if (OnChange)
        OnChange();
}
