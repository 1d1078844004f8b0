#include "treelist/editors/pickedit.h"

#include "platform/widgets/textbox.h"
#include "treelist/editors/popuplistbox.h"

#include <QLineEdit>
#include <QMouseEvent>

// ---- pick editor --------------------------------------------------------------------------

TuxInplaceEdit *TuxInplacePickEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplacePickEdit(host, parent);
}

const TuxInplaceEditClass &TuxInplacePickEdit::ClassType()
{
    static const TuxInplacePickEditClass cls;
    return cls;
}

TuxInplacePickEdit::TuxInplacePickEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplacePickEdit(ClassType(), host, parent)
{
}

TuxInplacePickEdit::TuxInplacePickEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceDropDownEdit(cls, host, parent)
{
    m_list = new TuxPopupPickListBox(this);
    m_list->SetItemHeight(11);
    m_list->OnPopupClosed = [this] {
        if (DroppedDown())
            CloseUp(false);
    };
    SetPopup(m_list);
    SetEditWhileDropped(true);
}

TuxInplacePickEdit::~TuxInplacePickEdit()
{
    SetPopup(nullptr);
    delete m_list;
}

void TuxInplacePickEdit::SetDropDownListStyle(bool value)
{
    if (m_dropDownListStyle == value)
        return;
    m_dropDownListStyle = value;
    SetReadOnlyValue(ReadOnly());
}

void TuxInplacePickEdit::SetItems(const QStringList &items)
{
    m_items = items;
    if (m_itemsSorted)
        m_items.sort(Qt::CaseInsensitive);
}

void TuxInplacePickEdit::SetItemsSorted(bool value)
{
    if (m_itemsSorted == value)
        return;
    m_itemsSorted = value;
    SetPopupOpen(false);
    if (value)
        m_items.sort(Qt::CaseInsensitive);
}

int TuxInplacePickEdit::FindItem(const QString &text) const
{
    if (text.isEmpty())
        return -1;
    const qsizetype n = text.size();
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).left(n).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TuxInplacePickEdit::ResetSearch()
{
    if (m_settingValue)
        return;
    m_searchActive = false;
    m_searchText.clear();
}

void TuxInplacePickEdit::ClearText()
{
    if (!CanModify())
        return;
    const bool was = m_settingValue;
    m_settingValue = true;
    struct Reset { bool &f; bool v; ~Reset() { f = v; } } reset{m_settingValue, was};
    SetItemText(QString());
}

void TuxInplacePickEdit::SetItemText(const QString &text)
{
    if (text == GetText())
        return;
    SetText(text);
    SetModified(true);
}

void TuxInplacePickEdit::SetEditValue(const Variant &value)
{
    TuxInplaceDropDownEdit::SetEditValue(value);
    ResetSearch();
}

void TuxInplacePickEdit::SetActive(bool value)
{
    TuxInplaceDropDownEdit::SetActive(value);
    ResetSearch();
}

void TuxInplacePickEdit::SetReadOnlyValue(bool value)
{
    TuxInplaceDropDownEdit::SetReadOnlyValue(value);
    if (m_dropDownListStyle && HasTextWindow())
        TextWindow()->SetReadOnly(true);
}

bool TuxInplacePickEdit::CanEdit()
{
    return !m_dropDownListStyle && TuxInplaceDropDownEdit::CanEdit();
}

void TuxInplacePickEdit::selectTail(int pos)
{
    if (!HasTextWindow())
        return;
    const int len = int(GetText().size());
    if (auto *line = qobject_cast<QLineEdit *>(TextWindow()->Widget()))
        line->setSelection(len, pos - len);
    else
        SetSel(pos, len);
}

void TuxInplacePickEdit::StepItem(int delta, bool wrap)
{
    if (ReadOnly() || m_items.isEmpty())
        return;
    ResetSearch();
    int index = m_steppedIndex != -1 ? m_steppedIndex : FindItem(GetText());
    if (index == -1 || index >= m_items.size()) {
        index = 0;
    } else {
        index += delta;
        if (index < 0)
            index = 0;
        else if (index > m_items.size() - 1)
            index = wrap ? 0 : int(m_items.size()) - 1;
    }
    m_steppedIndex = index;
    if (CanModify())
        SetItemText(m_items.at(index));
    SelectAll();
}

void TuxInplacePickEdit::DropDown()
{
    if (GetDataReadOnly())
        return;
    if (!FocusForDropDown())
        return;
    if (m_items.isEmpty())
        return;
    m_list->SetColor(Color());
    m_list->Font().Assign(Font());
    m_list->SetPopupBorder(GetPopupBorder());
    m_list->SetShadow(Style().Shadow());
    m_list->SetItems(m_items);
    const int rows = qMin(int(m_items.size()), DropDownRows());
    int widest = 0;
    for (const QString &s : m_items)
        widest = qMax(widest, m_list->TextWidth(s));
    const TRect in = m_list->NonClientInsets();
    if (DropDownWidth() != 0)
        m_list->SetClientSize(DropDownWidth() - in.left - in.right, rows * m_list->ItemHeight());
    else
        m_list->SetClientSize(qMax(10, widest) + 4, rows * m_list->ItemHeight());
    m_list->SetItemIndex(int(m_items.indexOf(GetText())));
    PositionPopup(m_list, true);
    m_list->ShowPopup(TPoint(m_list->x(), m_list->y()));
    SetDroppedDown(true);
}

void TuxInplacePickEdit::CloseUp(bool accept)
{
    if (!DroppedDown())
        return;
    ResetSearch();
    PutListAway(m_list);
    const int index = m_list->ItemIndex();
    Variant value(index >= 0 ? m_list->Items().at(index) : GetText());
    DoCloseUp(value, accept);
    if (accept && CanModify()) {
        SetItemText(value.isEmptyOrNull() ? QString() : value.toString());
        SelectAll();
    }
}

void TuxInplacePickEdit::SyncPopupItem(const QString &text)
{
    if (!DroppedDown())
        return;
    if (m_searchActive || m_steppedIndex >= m_list->Count())
        m_list->SetItemIndex(FindItem(text));
    else
        m_list->SetItemIndex(m_steppedIndex);
}

void TuxInplacePickEdit::KeyDown(Word &key, TShiftState shift)
{
    if (key == VK_ESCAPE)
        ResetSearch();
    if (key == VK_DELETE && m_dropDownListStyle && m_canDeleteText && GetSelLength() == GetText().size()) {
        ClearText();
        key = 0;
        return;
    }
    if (!m_items.isEmpty() && StepItemByKey(key, shift))
        return;
    TuxInplaceDropDownEdit::KeyDown(key, shift);
}

void TuxInplacePickEdit::complete(bool &consume)
{
    const int index = FindItem(m_searchText);
    consume = index != -1;
    if (index == -1)
        return;
    {
        const bool was = m_settingValue;
        m_settingValue = true;
        struct Reset { bool &f; bool v; ~Reset() { f = v; } } reset{m_settingValue, was};
        if (CanModify())
            SetItemText(m_items.at(index));
    }
    selectTail(int(m_searchText.size()));
}

void TuxInplacePickEdit::KeyPress(QChar &key)
{
    if (ReadOnly()) {
        key = QChar();
        TuxInplaceDropDownEdit::KeyPress(key);
        return;
    }
    bool consume = false;
    const ushort c = key.unicode();
    const QString text = GetText();
    const int caret = HasTextWindow() ? TextWindow()->CaretPos() : int(text.size());
    if (c == 8) {
        if (caret < text.size() && !m_dropDownListStyle)
            ResetSearch();
        bool cleared = false;
        if (m_dropDownListStyle) {
            if (GetSelLength() == text.size() && m_canDeleteText) {
                ClearText();
                cleared = true;
                consume = true;
            } else if (!m_searchActive) {
                m_searchActive = true;
                m_searchText = text;
            }
        }
        if (!cleared && m_searchActive) {
            m_searchText.chop(1);
            if (!m_searchText.isEmpty() || (m_dropDownListStyle && !m_canDeleteText)) {
                selectTail(int(m_searchText.size()));
                complete(consume);
                if (m_dropDownListStyle)
                    consume = true;
            } else {
                ClearText();
                consume = true;
            }
        }
    } else if (c >= 32) {
        if (caret < text.size() || text.size() != m_searchText.size())
            ResetSearch();
        if (m_searchActive && (MaxLength() == 0 || text.size() < MaxLength())) {
            m_searchText += key;
        } else {
            m_searchActive = true;
            QString rest = text;
            rest.remove(GetSelStart(), GetSelLength());
            m_searchText = rest + key;
        }
        complete(consume);
        if (ImmediateDropDown() && !DroppedDown())
            DropDown();
        if (DroppedDown() && consume)
            SyncPopupItem(GetText());
    }
    if (consume)
        key = QChar();
    TuxInplaceDropDownEdit::KeyPress(key);
}

void TuxInplacePickEdit::revert()
{
    if (m_revertable && m_items.size() > 1) {
        StepItem(1, true);
        SyncPopupItem(GetText());
    }
}

void TuxInplacePickEdit::DblClick()
{
    revert();
    TuxInplaceDropDownEdit::DblClick();
}

bool TuxInplacePickEdit::eventFilter(QObject *watched, QEvent *e)
{
    // A stand-alone editor's text window keeps its own double click.
    if (!IsInplace() && HasTextWindow() && watched == TextWindow()->Widget() && e->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton && m_revertable && m_items.size() > 1) {
        revert();
        return true;
    }
    return TuxInplaceDropDownEdit::eventFilter(watched, e);
}

// ---- MRU editor ---------------------------------------------------------------------------

TuxInplaceEdit *TuxInplaceMRUEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceMRUEdit(host, parent);
}

std::unique_ptr<TuxEditViewData> TuxInplaceMRUEditClass::CreateViewDataObject() const
{
    return std::make_unique<TuxMRUEditViewData>();
}

void TuxInplaceMRUEditClass::CalcButtons(TuxDropDownEditViewData &viewData) const
{
    TuxInplacePickEditClass::CalcButtons(viewData);
    auto *vd = dynamic_cast<TuxMRUEditViewData *>(&viewData);
    if (!vd || vd->ButtonCount == 0 || !vd->ShowEllipsis)
        return;
    TuxEditButtonViewInfo &first = vd->Buttons[0];
    TuxEditButtonViewInfo &second = vd->Buttons[1];
    second = TuxEditButtonViewInfo();
    second.Index = 1;
    second.LeftAlignment = first.LeftAlignment;
    if (!vd->Glyph.isNull()) {
        first.Kind = bkDown;
        first.Glyph = QImage();
        first.Width = GetButtonWidth(*vd, first);
        second.Kind = bkGlyph;
        second.Glyph = vd->Glyph;
    } else {
        second.Kind = bkEllipsis;
    }
    second.Width = GetButtonWidth(*vd, second);
    vd->ButtonCount = 2;
}

const TuxInplaceEditClass &TuxInplaceMRUEdit::ClassType()
{
    static const TuxInplaceMRUEditClass cls;
    return cls;
}

TuxInplaceMRUEdit::TuxInplaceMRUEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplacePickEdit(ClassType(), host, parent)
{
    SetImmediateDropDown(false);
}

void TuxInplaceMRUEdit::SetMaxItemCount(int value)
{
    if (value < 0)
        value = 0;
    if (m_maxItemCount == value)
        return;
    m_maxItemCount = value;
    trim();
}

void TuxInplaceMRUEdit::SetShowEllipsis(bool value)
{
    if (m_showEllipsis == value)
        return;
    m_showEllipsis = value;
    UpdateBounds();
}

void TuxInplaceMRUEdit::trim()
{
    if (m_maxItemCount > 0)
        while (m_items.size() > m_maxItemCount)
            m_items.removeLast();
}

void TuxInplaceMRUEdit::DoButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(this);
}

void TuxInplaceMRUEdit::AddItem(const QString &text)
{
    if (text.isEmpty())
        return;
    int index = -1;
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).compare(text, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    if (index == -1) {
        m_items.insert(0, text);
        trim();
    } else {
        m_items.move(index, 0);
    }
}

void TuxInplaceMRUEdit::ValidateEdit()
{
    TuxInplacePickEdit::ValidateEdit();
    if (Modified())
        AddItem(GetText());
}

void TuxInplaceMRUEdit::ButtonDown(bool noCapture, int index)
{
    TuxInplacePickEdit::ButtonDown(noCapture, index == 1 ? -1 : index);
}

void TuxInplaceMRUEdit::ButtonClick(int index)
{
    if (index == 1)
        DoButtonClick();
}

void TuxInplaceMRUEdit::PrepareButtonViewData(TuxDropDownEditViewData &viewData)
{
    if (auto *vd = dynamic_cast<TuxMRUEditViewData *>(&viewData))
        vd->ShowEllipsis = m_showEllipsis;
}

void TuxInplaceMRUEdit::KeyDown(Word &key, TShiftState shift)
{
    if (m_showEllipsis && key == VK_RETURN && shift.Contains(ssCtrl) && !shift.Contains(ssAlt) && CanEdit()) {
        DropPendingKeyPress();
        key = 0;
        DoButtonClick();
        return;
    }
    TuxInplacePickEdit::KeyDown(key, shift);
}
