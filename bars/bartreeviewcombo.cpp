#include "bars/bartreeviewcombo.h"

#include "bars/barchooserdialog.h"
#include "bars/barcontrol.h"
#include "bars/barhelpers.h"
#include "bars/barmanager.h"
#include "bars/bartypes.h"
#include "bars/itemlinks.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/textbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

void registerTreeViewComboClass()
{
    static const bool done = [] {
        RegisterBarItemControl(typeid(TuxBarTreeViewCombo),
                               [](TuxBarItemLink *l) { return new TuxBarTreeViewComboControl(l); });
        return true;
    }();
    (void)done;
}

} // namespace

int NodeImageIndex(const QTreeWidgetItem *node, int role)
{
    const QVariant v = node ? node->data(0, role) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

void SetNodeImageIndex(QTreeWidgetItem *node, int role, int index)
{
    if (node)
        node->setData(0, role, index);
}

// ---- the drop-down window -----------------------------------------------------------------

TuxBarTreeView::TuxBarTreeView(TuxBarTreeViewCombo *combo, bool popupMode, QWidget *parent)
    : TCustomControl(parent), m_combo(combo), m_popupMode(popupMode), m_frame(this), m_tree(new TuxBarTreeWidget(this))
{
    SetColor(clWindow);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (popupMode) {
        MakeNoFocusPopup(this);
        m_tree->setFocusPolicy(Qt::NoFocus);
        hide();
    }
    m_frame.Setup(false, dcBottomRight);
    m_frame.OnClose = [this] {
        if (m_combo)
            m_combo->SetDroppedDown(false);
        hide();
    };
    m_frame.OnSized = [this] { Resize(); };
    QObject::connect(m_tree, &QTreeWidget::itemDoubleClicked, m_tree, [this](QTreeWidgetItem *, int) {
        if (m_combo && m_combo->ChooseByDblClick)
            Choose();
    });
    QObject::connect(m_tree, &QTreeWidget::itemClicked, m_tree, [this](QTreeWidgetItem *, int) {
        if (m_combo && !m_combo->ChooseByDblClick)
            Choose();
    });
    resize(150, 200);
}

TuxBarTreeView::~TuxBarTreeView() = default;

void TuxBarTreeView::Choose()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node || !m_combo || !m_combo->CanSelectNode(node))
        return;
    if (m_popupMode) {
        m_combo->NodeChosen(node);
        return;
    }
    m_combo->SetText(node->text(0));
    if (OnAccept)
        OnAccept();
}

void TuxBarTreeView::KeyDown(Word &key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    if (key == VK_RETURN) {
        key = 0;
        Choose();
        return;
    }
    // The tree's own keys (arrows, pages, + and - to open and close nodes).
    int qtKey = 0;
    switch (key) {
    case VK_UP: qtKey = Qt::Key_Up; break;
    case VK_DOWN: qtKey = Qt::Key_Down; break;
    case VK_LEFT: qtKey = Qt::Key_Left; break;
    case VK_RIGHT: qtKey = Qt::Key_Right; break;
    case VK_PRIOR: qtKey = Qt::Key_PageUp; break;
    case VK_NEXT: qtKey = Qt::Key_PageDown; break;
    case VK_HOME: qtKey = Qt::Key_Home; break;
    case VK_END: qtKey = Qt::Key_End; break;
    case VK_ADD: qtKey = Qt::Key_Plus; break;
    case VK_SUBTRACT: qtKey = Qt::Key_Minus; break;
    default: return;
    }
    key = 0;
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QApplication::sendEvent(m_tree, &press);
}

void TuxBarTreeView::Resize()
{
    TCustomControl::Resize();
    const TRect c = ClientRect();
    const TPoint o = ClientOrigin();
    m_tree->setGeometry(o.x, o.y, c.Width(), c.Height());
}

void TuxBarTreeView::NCPaint(TCanvas &canvas)
{
    m_frame.Paint(canvas);
}

int TuxBarTreeView::NCHitTest(const TPoint &wp)
{
    const int hit = m_frame.HitTest(wp);
    return hit != HTCLIENT ? hit : TCustomControl::NCHitTest(wp);
}

void TuxBarTreeView::NCMouseDown(int hit, TMouseButton button, TShiftState, const TPoint &wp)
{
    if (button == mbLeft)
        m_frame.MouseDown(hit, wp);
}

void TuxBarTreeView::MouseMove(TShiftState shift, int x, int y)
{
    if (m_frame.Tracking()) {
        const TPoint g = ClientToScreen(TPoint(x, y));
        m_frame.MouseMove(QPoint(g.x, g.y));
        return;
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TuxBarTreeView::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (m_frame.Tracking()) {
        const TPoint g = ClientToScreen(TPoint(x, y));
        m_frame.MouseUp(QPoint(g.x, g.y));
        return;
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TuxBarTreeView::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_frame.Tracking())
        m_frame.Hover(TPoint::fromQPoint(e->position().toPoint()));
    TCustomControl::mouseMoveEvent(e);
}

void TuxBarTreeView::leaveEvent(QEvent *e)
{
    m_frame.MouseLeft();
    TCustomControl::leaveEvent(e);
}

// ---- the item -----------------------------------------------------------------------------

TuxBarTreeViewCombo::TuxBarTreeViewCombo(TuxBarManager *manager)
    : TCustomuxBarCombo(manager), m_tree(std::make_unique<TuxBarTreeView>(this, true))
{
    registerTreeViewComboClass();
    EditorDisabled = true;
    // A renamed node that Text stands for renames the text.
    QObject::connect(m_tree->Tree(), &QTreeWidget::itemChanged, m_tree->Tree(), [this](QTreeWidgetItem *item, int column) {
        if (item && column == 0 && item == SelectedNode())
            SelectedNodeChanged();
    });
    forwardTreeEvents();
}

void TuxBarTreeViewCombo::forwardTreeEvents()
{
    TuxBarTreeWidget *tree = m_tree->Tree();
    tree->Compare = [this](QTreeWidgetItem *a, QTreeWidgetItem *b, int &result) {
        if (!OnCompare)
            return false;
        result = 0;
        OnCompare(this, a, b, result);
        return true;
    };
    // Qt tells of an expansion when it is done: a refused one is taken back
    // before the tree is painted again.
    auto opened = [this](QTreeWidgetItem *node, bool expanded) {
        if (m_undoing || !node)
            return;
        bool allow = true;
        if (const TTreeNodeAllowEvent &asking = expanded ? OnExpanding : OnCollapsing)
            asking(this, node, allow);
        if (!allow) {
            QScopedValueRollback<bool> undoing(m_undoing, true);
            node->setExpanded(!expanded);
            return;
        }
        if (const TTreeNodeEvent &done = expanded ? OnExpanded : OnCollapsed)
            done(this, node);
    };
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [opened](QTreeWidgetItem *n) { opened(n, true); });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree, [opened](QTreeWidgetItem *n) { opened(n, false); });
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                     [this, tree](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
                         if (m_undoing)
                             return;
                         bool allow = true;
                         if (OnChanging)
                             OnChanging(this, current, allow);
                         if (!allow) {
                             QScopedValueRollback<bool> undoing(m_undoing, true);
                             tree->setCurrentItem(previous);
                             return;
                         }
                         // Moving through the drop-down writes the node's text into the open editor.
                         if (current && m_tree->isVisible() && GetFocusedLink())
                             SetCurText(current->text(0));
                         if (OnTreeViewChange)
                             OnTreeViewChange(this, current);
                     });
}

TuxBarTreeViewCombo::~TuxBarTreeViewCombo() = default;

QTreeWidget *TuxBarTreeViewCombo::Items() const
{
    return m_tree->Tree();
}

int TuxBarTreeViewCombo::DropDownWidth() const
{
    return m_tree->width();
}

void TuxBarTreeViewCombo::SetDropDownWidth(int value)
{
    m_tree->resize(std::max(100, value), m_tree->height());
}

int TuxBarTreeViewCombo::DropDownHeight() const
{
    return m_tree->height();
}

void TuxBarTreeViewCombo::SetDropDownHeight(int value)
{
    m_tree->resize(m_tree->width(), std::max(100, value));
}

int TuxBarTreeViewCombo::Indent() const
{
    return Items()->indentation();
}

void TuxBarTreeViewCombo::SetIndent(int value)
{
    Items()->setIndentation(std::max(0, value));
}

bool TuxBarTreeViewCombo::ShowButtons() const
{
    return m_tree->Tree()->ShowButtons();
}

void TuxBarTreeViewCombo::SetShowButtons(bool value)
{
    m_tree->Tree()->SetShowButtons(value);
}

bool TuxBarTreeViewCombo::ShowLines() const
{
    return m_tree->Tree()->ShowLines();
}

void TuxBarTreeViewCombo::SetShowLines(bool value)
{
    m_tree->Tree()->SetShowLines(value);
}

bool TuxBarTreeViewCombo::ShowRoot() const
{
    return Items()->rootIsDecorated();
}

void TuxBarTreeViewCombo::SetShowRoot(bool value)
{
    Items()->setRootIsDecorated(value);
}

TSortType TuxBarTreeViewCombo::SortType() const
{
    return m_tree->Tree()->SortType();
}

void TuxBarTreeViewCombo::SetSortType(TSortType value)
{
    m_tree->Tree()->SetSortType(value);
}

QTreeWidgetItem *TuxBarTreeViewCombo::SelectedNode() const
{
    return m_selected.isValid() ? m_tree->Tree()->itemFromIndex(m_selected) : nullptr;
}

void TuxBarTreeViewCombo::setSelected(QTreeWidgetItem *node)
{
    m_selected = node ? QPersistentModelIndex(m_tree->Tree()->indexFromItem(node)) : QPersistentModelIndex();
}

QTreeWidgetItem *TuxBarTreeViewCombo::FindTreeNodeByText(const QString &text) const
{
    // The iterator walks depth-first: the roots in order, each node's children in order.
    for (QTreeWidgetItemIterator it(Items()); *it; ++it)
        if ((*it)->text(0).compare(text, Qt::CaseInsensitive) == 0)
            return *it;
    return nullptr;
}

void TuxBarTreeViewCombo::SetText(const QString &value)
{
    if (value == Text())
        return;
    if (Loading) {
        m_loadedText = value;
        return;
    }
    setSelected(FindTreeNodeByText(value));
    TCustomuxBarCombo::SetText(value);
}

void TuxBarTreeViewCombo::Loaded()
{
    Loading = false;
    SetText(m_loadedText);
}

void TuxBarTreeViewCombo::SelectNode(QTreeWidgetItem *node)
{
    if (node == SelectedNode())
        return;
    setSelected(node);
    SelectedNodeChanged();
}

void TuxBarTreeViewCombo::SelectedNodeChanged()
{
    QTreeWidgetItem *node = SelectedNode();
    const QString text = node ? node->text(0) : QString();
    if (text != Text()) {
        setSelected(FindTreeNodeByText(text));
        TCustomuxBarCombo::SetText(text);
    }
    // The text may stand for an earlier node of the same name: the chosen one stays.
    setSelected(node);
    ContentChanged();
}

bool TuxBarTreeViewCombo::CanSelectNode(QTreeWidgetItem *node)
{
    bool can = true;
    if (OnCanSelectNode)
        OnCanSelectNode(this, node, can);
    return can;
}

bool TuxBarTreeViewCombo::CheckKeyForDropDown(Word key, TShiftState shift)
{
    if (key == VK_RETURN && shift == 0)
        return true;
    return TCustomuxBarCombo::CheckKeyForDropDown(key, shift);
}

QWidget *TuxBarTreeViewCombo::GetDropDownWindow()
{
    if (QWidget *w = TCustomuxBarCombo::GetDropDownWindow())
        return w;
    return m_tree.get();
}

void TuxBarTreeViewCombo::DropDown(int x, int y)
{
    TuxBarItemLink *link = FindActiveLink();
    TCustomuxBarControl *bar = link && link->Control() ? link->Control()->Parent() : nullptr;
    if (bar)
        m_tree->Tree()->setFont(bar->Font().toQFont());
    // Node by node, so that the expanding events are asked.
    if (FullExpand)
        for (QTreeWidgetItemIterator it(Items()); *it; ++it)
            (*it)->setExpanded(true);
    ApplyNodeImages(Items());
    const QString editing = GetCurText();
    if (editing != Text())
        if (QTreeWidgetItem *n = FindTreeNodeByText(editing))
            Items()->setCurrentItem(n);
    if (!Items()->currentItem() && Items()->topLevelItemCount() > 0) {
        Items()->setCurrentItem(Items()->topLevelItem(0));
        Items()->scrollToItem(Items()->topLevelItem(0));
    }
    // The frame's strip goes to the side away from the item.
    if (bar) {
        int px = x, py = y;
        AdjustDropDownPosition(px, py);
        const TRect r = link->ItemRect;
        const TPoint tl = bar->ClientToScreen(r.TopLeft()), br = bar->ClientToScreen(r.BottomRight());
        m_tree->Frame().Setup(AllowResizing, TRect(tl.x, tl.y, br.x, br.y),
                              TRect(px, py, px + m_tree->width(), py + m_tree->height()));
    } else {
        m_tree->Frame().Setup(false, dcBottomRight);
    }
    TCustomuxBarCombo::DropDown(x, y);
    if (QTreeWidgetItem *c = Items()->currentItem())
        Items()->scrollToItem(c);
}

void TuxBarTreeViewCombo::NodeChosen(QTreeWidgetItem *node)
{
    ValueChosen();
    SelectNode(node);
}

void TuxBarTreeViewCombo::DoClick()
{
    if (OnClick || ReadOnly) {
        TCustomuxBarCombo::DoClick();
        return;
    }
    TuxBarChooserDialog dialog(BarManager(), uxBarResString(39455), AllowResizing, 39453, 39454);
    TuxBarTreeView view(this, false, &dialog);
    TuxBarTreeWidget *tree = view.Tree();
    tree->setIndentation(Indent());
    tree->setRootIsDecorated(ShowRoot());
    tree->SetShowButtons(ShowButtons());
    tree->SetShowLines(ShowLines());
    // The copies come in the drop-down's order, which its sort type keeps.
    for (int i = 0; i < Items()->topLevelItemCount(); ++i)
        tree->addTopLevelItem(Items()->topLevelItem(i)->clone());
    tree->Compare = m_tree->Tree()->Compare;
    tree->SetSortType(SortType());
    view.OnAccept = [&] { dialog.accept(); };
    if (FullExpand)
        tree->expandAll();
    ApplyNodeImages(tree);
    // The node of Text in the copy: the same place in the tree.
    QTreeWidgetItem *start = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).compare(Text(), Qt::CaseInsensitive) == 0) {
            start = *it;
            break;
        }
    if (!start && tree->topLevelItemCount() > 0)
        start = tree->topLevelItem(0);
    if (start) {
        tree->setCurrentItem(start);
        tree->scrollToItem(start);
    }
    const QFontMetrics fm(dialog.font());
    const int th = fm.height() * 5 / 3;
    const int u = th / 4, bw = 12 * fm.horizontalAdvance(u'0'), bh = th;
    const int tw = m_tree->width(), tht = m_tree->height();
    auto layout = [&] {
        const int w = dialog.width(), h = dialog.height();
        view.setGeometry(u, u, std::max(1, w - bw - 3 * u), std::max(1, h - 2 * u));
        dialog.OkButton->setGeometry(w - u - bw, u, bw, bh);
        dialog.CancelButton->setGeometry(w - u - bw, 2 * u + bh, bw, bh);
    };
    dialog.OnResize = layout;
    dialog.SetClientSize(tw + bw + 3 * u, tht + 2 * u);
    layout();
    const bool ok = ShowModal(dialog) == mrOk;
    if (ok && tree->currentItem())
        SetText(tree->currentItem()->text(0));
    // The drop-down takes the size the dialog's tree was given.
    m_tree->resize(std::max(100, view.width()), std::max(100, view.height()));
}

void TuxBarTreeViewCombo::SetImages(TImageList *images)
{
    if (images == m_images)
        return;
    m_images = images;
    SizeChanged();
}

void TuxBarTreeViewCombo::SetStateImages(TImageList *images)
{
    if (images == m_stateImages)
        return;
    m_stateImages = images;
    SizeChanged();
}

void TuxBarTreeViewCombo::ApplyNodeImages(QTreeWidget *tree) const
{
    if (!m_images)
        return;
    tree->setIconSize(QSize(m_images->Width(), m_images->Height()));
    auto *self = const_cast<TuxBarTreeViewCombo *>(this);
    auto valid = [this](int i) { return i >= 0 && i < m_images->Count(); };
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int normal = NodeImageIndex(*it, NodeImageIndexRole);
        if (OnGetImageIndex)
            OnGetImageIndex(self, *it, normal);
        // The current node shows its selected image (the image when it has none).
        int selected = NodeImageIndex(*it, NodeSelectedIndexRole);
        if (!valid(selected))
            selected = normal;
        if (OnGetSelectedIndex)
            OnGetSelectedIndex(self, *it, selected);
        QIcon icon;
        if (valid(normal))
            icon.addPixmap(QPixmap::fromImage(m_images->Image(normal)), QIcon::Normal);
        if (valid(selected))
            icon.addPixmap(QPixmap::fromImage(m_images->Image(selected)), QIcon::Selected);
        (*it)->setIcon(0, icon);
    }
}

void TuxBarTreeViewCombo::DrawValue(const TRect &rect, TuxBarItemLink *link)
{
    TCanvas *c = GetCanvas();
    if ((!m_images && !m_stateImages) || !c) {
        TCustomuxBarCombo::DrawValue(rect, link);
        return;
    }
    const bool focused = link && link == GetFocusedLink();
    QTreeWidgetItem *node = focused ? Items()->currentItem() : SelectedNode();
    c->FillRect(rect, clWindow);
    int x = rect.left + 1;
    if (m_stateImages && node) {
        const int s = NodeImageIndex(node, NodeStateIndexRole);
        if (s >= 0 && s < m_stateImages->Count()) {
            m_stateImages->Draw(*c, x, rect.top + (rect.Height() - m_stateImages->Height()) / 2, s, GetEnabled());
            x += m_stateImages->Width();
        }
    }
    if (m_images) {
        int i = node ? NodeImageIndex(node, NodeSelectedIndexRole) : -1;
        if (node && (i < 0 || i >= m_images->Count())) {
            i = NodeImageIndex(node, NodeImageIndexRole);
            if (OnGetImageIndex)
                OnGetImageIndex(this, node, i);
        }
        if (node && i >= 0 && i < m_images->Count())
            m_images->Draw(*c, x, rect.top + (rect.Height() - m_images->Height()) / 2, i, GetEnabled());
        x += m_images->Width() + 3;
    }
    TRect r(x, rect.top, rect.right - 2, rect.bottom);
    const QString text = focused ? GetCurText() : Text();
    c->SetBkMode(TRANSPARENT);
    c->SetTextColor(clWindowText);
    c->DrawText(FitText(*c, text, r), r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
}

// ---- the control --------------------------------------------------------------------------

void TuxBarTreeViewComboControl::ControlActivate(bool byMouse)
{
    if (auto *combo = dynamic_cast<TuxBarTreeViewCombo *>(Item())) {
        QTreeWidgetItem *n = combo->SelectedNode();
        if (!n)
            n = combo->FindTreeNodeByText(combo->Text());
        combo->Items()->setCurrentItem(n);
    }
    TCustomuxBarComboControl::ControlActivate(byMouse);
}

int TuxBarTreeViewComboControl::GetHeight()
{
    int h = TCustomuxBarComboControl::GetHeight();
    auto *combo = dynamic_cast<TuxBarTreeViewCombo *>(Item());
    if (combo && !Rotated()) {
        for (TImageList *l : {combo->Images(), combo->StateImages()})
            if (l)
                h = std::max(h, l->Height() + 6);
    }
    return h;
}
