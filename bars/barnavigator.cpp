#include "bars/barnavigator.h"

#include "bars/barmanager.h"
#include "bars/itemcontrols.h"
#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/dialogs/msgdlg.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

std::vector<TuxBarDBNavigator *> &navigators()
{
    static std::vector<TuxBarDBNavigator *> list;
    return list;
}

bool managerExists(const TuxBarManager *m)
{
    for (int i = 0; i < TuxBarManager::ManagerCount(); ++i)
        if (TuxBarManager::ManagerAt(i) == m)
            return true;
    return false;
}

// Whether the item still lives in one of the managers.
bool itemExists(const TuxBarItem *item)
{
    for (int i = 0; i < TuxBarManager::ManagerCount(); ++i)
        if (TuxBarManager::ManagerAt(i)->IndexOfItem(item) >= 0)
            return true;
    return false;
}

const char *const namePart[uxbnCount] = {"First", "Prev", "Next", "Last", "Insert",
                                         "Delete", "Edit", "Post", "Cancel", "Refresh"};

// The button glyphs ("UXBARDBNAVBTN_1".."_10"): 16 x 16 on the magenta key.
QImage navGlyph(TuxBarDBNavButtonType type)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 255));
    QPainter p(&img);
    const QColor ink(0, 0, 0);
    auto triangle = [&](int x, bool left) {
        QPainterPath path;
        path.moveTo(left ? x + 4 : x, 3);
        path.lineTo(left ? x : x + 4, 8);
        path.lineTo(left ? x + 4 : x, 13);
        path.closeSubpath();
        p.fillPath(path, ink);
    };
    switch (type) {
    case uxbnFirst: p.fillRect(4, 3, 2, 11, ink); triangle(7, true); break;
    case uxbnPrior: triangle(6, true); break;
    case uxbnNext: triangle(6, false); break;
    case uxbnLast: triangle(5, false); p.fillRect(10, 3, 2, 11, ink); break;
    case uxbnInsert: p.fillRect(3, 7, 10, 2, ink); p.fillRect(7, 3, 2, 10, ink); break;
    case uxbnDelete: p.fillRect(3, 7, 10, 2, ink); break;
    case uxbnEdit:
        p.setPen(QPen(ink, 2));
        p.drawLine(4, 12, 12, 4);
        p.fillRect(2, 13, 3, 1, ink);
        break;
    case uxbnPost:
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawLine(3, 8, 6, 12);
        p.drawLine(6, 12, 13, 4);
        break;
    case uxbnCancel:
        p.setPen(QPen(QColor(128, 0, 0), 2));
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
        break;
    case uxbnRefresh: {
        p.setPen(QPen(ink, 2));
        p.drawArc(QRect(3, 3, 10, 10), 90 * 16, 270 * 16);
        QPainterPath head;
        head.moveTo(8, 1);
        head.lineTo(12, 3);
        head.lineTo(8, 6);
        head.closeSubpath();
        p.fillPath(head, ink);
        break;
    }
    }
    return img;
}

void registerNavButtonClass()
{
    static const bool done = [] {
        RegisterBarItemControl(typeid(TuxBarDBNavButton),
                               [](TuxBarItemLink *l) { return new TuxBarButtonControl(l); });
        return true;
    }();
    (void)done;
}

} // namespace

// ---- the data link ------------------------------------------------------------------------

class TuxBarDBNavigator::DataLink : public TDataLink
{
public:
    explicit DataLink(TuxBarDBNavigator *navigator) : m_navigator(navigator) {}

protected:
    void ActiveChanged() override { m_navigator->UpdateAll(); }
    void DataSetChanged() override { m_navigator->UpdateNavigation(); }
    void EditingChanged() override { m_navigator->UpdateEditing(); }

private:
    TuxBarDBNavigator *m_navigator;
};

// ---- the button ---------------------------------------------------------------------------

TuxBarDBNavButton::TuxBarDBNavButton(TuxBarManager *manager) : TuxBarButton(manager)
{
    registerNavButtonClass();
}

TuxBarDBNavButton::~TuxBarDBNavButton()
{
    if (TuxBarDBNavigator *n = Navigator(); n && !n->m_destroying)
        n->buttonGone(this);
}

TuxBarDBNavigator *TuxBarDBNavButton::Navigator() const
{
    return TuxBarDBNavigator::NavigatorOf(BarManager());
}

void TuxBarDBNavButton::SetNavButton(TuxBarDBNavButtonType value)
{
    if (value == m_navButton && !Name().isEmpty())
        return;
    if (BarManager() && BarManager()->Loading()) {
        m_navButton = value;
        return;
    }
    TuxBarDBNavigator *n = Navigator();
    if (n && !n->updating()) {
        if (n->m_buttons[size_t(value)] && n->m_buttons[size_t(value)] != this)
            throw EuxBarError(uxBarResString(39502));
        if (n->m_buttons[size_t(m_navButton)] == this) {
            n->m_buttons[size_t(m_navButton)] = nullptr;
            n->m_visibleButtons &= TuxBarDBNavButtonTypes(~(1u << m_navButton));
        }
    }
    m_navButton = value;
    if (n) {
        n->m_visibleButtons |= TuxBarDBNavButtonTypes(1u << value);
        n->m_buttons[size_t(value)] = this;
        SetGlyph(navGlyph(value));
    }
    SetName(QStringLiteral("uxBarBDBNav") + QLatin1String(namePart[value]));
    SetCaption(uxBarResString(39521 + int(value)));
    SetHint(Caption());
}

void TuxBarDBNavButton::Loaded()
{
    if (TuxBarDBNavigator *n = Navigator()) {
        n->m_buttons[size_t(m_navButton)] = this;
        n->m_visibleButtons |= TuxBarDBNavButtonTypes(1u << m_navButton);
        SetGlyph(navGlyph(m_navButton));
        n->UpdateAll();
    }
}

void TuxBarDBNavButton::DoClick()
{
    TuxBarButton::DoClick();
    if (!OnClick)
        if (TuxBarDBNavigator *n = Navigator())
            n->DoAction(m_navButton);
}

// ---- check links --------------------------------------------------------------------------

void TuxBarDBCheckLink::SetEnableTypes(TuxBarDBEnableTypes value)
{
    if (value == m_enableTypes)
        return;
    m_enableTypes = value;
    if (m_navigator)
        m_navigator->UpdateNavigation();
}

void TuxBarDBCheckLink::Assign(const TuxBarDBCheckLink &other)
{
    Item = other.Item;
    m_enableTypes = other.m_enableTypes;
}

TuxBarDBCheckLink *TuxBarDBCheckLinks::Add()
{
    m_links.push_back(std::make_unique<TuxBarDBCheckLink>());
    m_links.back()->m_navigator = m_navigator;
    return m_links.back().get();
}

void TuxBarDBCheckLinks::Delete(int index)
{
    if (index >= 0 && index < Count())
        m_links.erase(m_links.begin() + index);
}

void TuxBarDBCheckLinks::Assign(const TuxBarDBCheckLinks &other)
{
    if (&other == this)
        return;
    m_links.clear();
    for (const auto &l : other.m_links)
        Add()->Assign(*l);
}

// ---- the navigator ------------------------------------------------------------------------

TuxBarDBNavigator::TuxBarDBNavigator(QWidget *owner)
    : m_owner(owner), m_categoryName(uxBarResString(39511)), m_link(std::make_unique<DataLink>(this)),
      m_checkLinks(this)
{
    registerNavButtonClass();
    TuxBarManager *m = owner && owner->isWindow() ? BarManagerOfForm(owner) : nullptr;
    if (!m || NavigatorOf(m)) {
        m = nullptr;
        for (int i = 0; i < TuxBarManager::ManagerCount() && !m; ++i)
            if (!NavigatorOf(TuxBarManager::ManagerAt(i)))
                m = TuxBarManager::ManagerAt(i);
    }
    m_manager = m;
    navigators().push_back(this);
}

TuxBarDBNavigator::~TuxBarDBNavigator()
{
    SetVisibleButtons(0);
    m_destroying = true;
    m_checkLinks.Clear();
    m_link.reset();
    navigators().erase(std::remove(navigators().begin(), navigators().end(), this), navigators().end());
}

TuxBarDBNavigator *TuxBarDBNavigator::NavigatorOf(const TuxBarManager *manager)
{
    if (!manager)
        return nullptr;
    for (TuxBarDBNavigator *n : navigators())
        if (n->m_manager == manager)
            return n;
    return nullptr;
}

TuxBarManager *TuxBarDBNavigator::BarManager() const
{
    // A manager that went away takes its buttons along; the navigator forgets it.
    return m_manager && managerExists(m_manager) ? m_manager : nullptr;
}

void TuxBarDBNavigator::SetBarManager(TuxBarManager *value)
{
    if (value == BarManager() || (value && NavigatorOf(value)))
        return;
    const TuxBarDBNavButtonTypes keep = m_visibleButtons;
    SetVisibleButtons(0);
    m_manager = value;
    m_visibleButtons = 0;
    SetVisibleButtons(keep);
}

TDataSource *TuxBarDBNavigator::DataSource() const
{
    return m_link ? m_link->DataSource() : nullptr;
}

void TuxBarDBNavigator::SetDataSource(TDataSource *value)
{
    m_link->setDataSource(value);
    if (!Loading)
        UpdateAll();
}

void TuxBarDBNavigator::SetDBCheckLinks(const TuxBarDBCheckLinks &value)
{
    m_checkLinks.Assign(value);
    UpdateNavigation();
}

int TuxBarDBNavigator::ensureCategory()
{
    TuxBarManager *m = BarManager();
    int index = m->Categories().IndexOf(m_categoryName);
    if (index < 0)
        index = m->Categories().Add(m_categoryName);
    return index;
}

void TuxBarDBNavigator::deleteCategoryWhenUnused()
{
    TuxBarManager *m = BarManager();
    if (!m || m->Destroying())
        return;
    const int index = m->Categories().IndexOf(m_categoryName);
    std::vector<TuxBarItem *> items;
    if (index >= 0 && m->GetItemsByCategory(index, items) == 0)
        m->Categories().Delete(index);
}

void TuxBarDBNavigator::SetCategoryName(const QString &value)
{
    if (value == m_categoryName)
        return;
    if (Loading) {
        m_categoryName = value;
        return;
    }
    TuxBarManager *m = BarManager();
    if (!m)
        return;
    const int oldIndex = m->Categories().IndexOf(m_categoryName);
    m_categoryName = value;
    int newIndex = m->Categories().IndexOf(value);
    if (newIndex < 0)
        newIndex = m->Categories().Add(value);
    for (TuxBarDBNavButton *b : m_buttons)
        if (b)
            b->SetCategory(newIndex);
    if (oldIndex >= 0) {
        std::vector<TuxBarItem *> items;
        if (m->GetItemsByCategory(oldIndex, items) == 0)
            m->Categories().Delete(oldIndex);
    }
}

void TuxBarDBNavigator::SetVisibleButtons(TuxBarDBNavButtonTypes value)
{
    if (value != m_visibleButtons) {
        m_visibleButtons = value;
        m_updating = true;
        struct Reset { bool &flag; ~Reset() { flag = false; } } reset{m_updating};
        if (!Loading && BarManager()) {
            for (int t = uxbnFirst; t <= uxbnRefresh; ++t) {
                const bool wanted = value & (1u << t);
                TuxBarDBNavButton *&slot = m_buttons[size_t(t)];
                if (slot && !wanted) {
                    TuxBarDBNavButton *b = slot;
                    slot = nullptr;
                    delete b;
                } else if (!slot && wanted) {
                    auto *b = new TuxBarDBNavButton(BarManager());
                    b->SetCategory(ensureCategory());
                    b->SetNavButton(TuxBarDBNavButtonType(t));
                }
            }
            UpdateAll();
        }
    }
    if (m_visibleButtons == 0)
        deleteCategoryWhenUnused();
}

void TuxBarDBNavigator::buttonGone(TuxBarDBNavButton *button)
{
    for (size_t t = 0; t < m_buttons.size(); ++t)
        if (m_buttons[t] == button) {
            m_buttons[t] = nullptr;
            if (!m_updating)
                m_visibleButtons &= TuxBarDBNavButtonTypes(~(1u << t));
        }
}

void TuxBarDBNavigator::Loaded()
{
    Loading = false;
    const TuxBarDBNavButtonTypes wanted = m_visibleButtons;
    m_visibleButtons = 0;
    for (size_t t = 0; t < m_buttons.size(); ++t)
        if (m_buttons[t])
            m_visibleButtons |= TuxBarDBNavButtonTypes(1u << t);
    SetVisibleButtons(wanted);
    UpdateAll();
}

TDataSet *TuxBarDBNavigator::dataSet() const
{
    return m_link ? m_link->DataSet() : nullptr;
}

bool TuxBarDBNavigator::linkActive() const
{
    // A data source freed under the link leaves it without source.
    return m_link && m_link->DataSource() && m_link->Active() && dataSet() && dataSet()->Active();
}

void TuxBarDBNavigator::setButtonEnabled(TuxBarDBNavButtonType type, bool on)
{
    if (TuxBarDBNavButton *b = m_buttons[size_t(type)])
        b->SetEnabled(on);
}

void TuxBarDBNavigator::UpdateNavigation()
{
    if (!linkActive()) {
        UpdateAll();
        return;
    }
    TDataSet *ds = dataSet();
    const bool bof = ds->Bof(), eof = ds->Eof();
    setButtonEnabled(uxbnFirst, !bof);
    setButtonEnabled(uxbnPrior, !bof);
    setButtonEnabled(uxbnNext, !eof);
    setButtonEnabled(uxbnLast, !eof);
    setButtonEnabled(uxbnDelete, ds->CanModify() && !(bof && eof));
    updateCheckLinks();
}

void TuxBarDBNavigator::UpdateEditing()
{
    if (!linkActive()) {
        UpdateAll();
        return;
    }
    TDataSet *ds = dataSet();
    const bool canModify = ds->CanModify(), editing = m_link->Editing();
    setButtonEnabled(uxbnInsert, canModify);
    setButtonEnabled(uxbnEdit, canModify && !editing);
    setButtonEnabled(uxbnPost, canModify && editing);
    setButtonEnabled(uxbnCancel, canModify && editing);
    setButtonEnabled(uxbnRefresh, !dynamic_cast<TQuery *>(ds));
    updateCheckLinks();
}

void TuxBarDBNavigator::UpdateAll()
{
    if (linkActive()) {
        UpdateNavigation();
        UpdateEditing();
        return;
    }
    for (TuxBarDBNavButton *b : m_buttons)
        if (b)
            b->SetEnabled(false);
    updateCheckLinks();
}

void TuxBarDBNavigator::updateCheckLinks()
{
    const bool active = linkActive();
    TDataSet *ds = dataSet();
    for (int i = m_checkLinks.Count() - 1; i >= 0; --i) {
        TuxBarDBCheckLink *l = m_checkLinks.Items(i);
        if (!l->Item)
            continue;
        // An item that was freed takes its check links along.
        if (!itemExists(l->Item)) {
            m_checkLinks.Delete(i);
            continue;
        }
        bool on = active;
        const TuxBarDBEnableTypes t = l->EnableTypes();
        if (on) {
            const bool bof = ds->Bof(), eof = ds->Eof(), editing = m_link->Editing();
            if (t & (1u << uxdbtCanModify))
                on = on && ds->CanModify();
            if (t & (1u << uxdbtNotEOF))
                on = on && !eof;
            if (t & (1u << uxdbtNotBOF))
                on = on && !bof;
            if (t & (1u << uxdbtHasRecords))
                on = on && !(bof && eof);
            if (t & (1u << uxdbtIsModified))
                on = on && editing;
            if (t & (1u << uxdbtIsNotModified))
                on = on && !editing;
        }
        l->Item->SetEnabled(on);
    }
}

void TuxBarDBNavigator::DoAction(TuxBarDBNavButtonType type)
{
    TDataSet *ds = dataSet();
    if (!ds || !linkActive())
        return;
    switch (type) {
    case uxbnFirst: ds->First(); break;
    case uxbnPrior: ds->Prior(); break;
    case uxbnNext: ds->Next(); break;
    case uxbnLast: ds->Last(); break;
    case uxbnInsert: ds->Insert(); break;
    case uxbnDelete:
        if (ConfirmDelete
            && ApplicationMessageBox(uxBarResString(39512), ApplicationTitle(),
                                     MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        ds->Delete();
        break;
    case uxbnEdit: ds->Edit(); break;
    case uxbnPost: ds->Post(); break;
    case uxbnCancel: ds->Cancel(); break;
    case uxbnRefresh: ds->Refresh(); break;
    }
}
