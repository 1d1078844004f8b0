#include "lookupedit/lookupedit.h"
#include "platform/widgets/textboxselection.h"

namespace {

// Holds the edit's change guard for a scope.
class TGuard
{
public:
    explicit TGuard(bool &flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~TGuard() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

// The list inside the popup: it never takes the focus, counts as a popup and
// asks for pictures in the name of the edit.
class TPopupDataList : public TCeDBLookupList
{
public:
    TPopupDataList(QWidget *parent, TObject *edit) : TCeDBLookupList(parent), m_edit(edit)
    {
        m_popup = true;
        SetTabStop(false);
        setFocusPolicy(Qt::NoFocus);
        SetBorderStyle(lbsNone);
    }

protected:
    void FetchPicture(bool isEmpty, QImage &graphic, int &textMargin) override
    {
        textMargin = 0;
        if (OnGetImage)
            OnGetImage(m_edit, isEmpty, graphic, textMargin);
    }

private:
    TObject *m_edit;
};

} // namespace

// ---------------------------------------------------------------- TPopupDataWindow

TPopupDataWindow::TPopupDataWindow(TCeLookupEdit *edit) : TPopupWindow(edit), m_edit(edit)
{
    SetNonClientInsets(TRect(1, 1, 1, 1));
    m_list = new TPopupDataList(this, edit);
    m_list->OnMouseUp = [this](TObject *, TMouseButton button, TShiftState, int x, int y) {
        if (button == mbLeft)
            RaiseCloseUp(x >= 0 && y >= 0 && x < m_list->ClientWidth() && y < m_list->ClientHeight());
    };
    m_list->OnClick = [this](TObject *) { ListClicked(); };
}

void TPopupDataWindow::RaiseCloseUp(bool accept)
{
    if (CloseUpCallback)
        CloseUpCallback(accept);
}

void TPopupDataWindow::ListClicked()
{
    if (m_list->KeyText() == m_list->EmptyValue() || m_edit->ReadOnlyState() || m_edit->m_changeGuard)
        return;
    TGuard guard(m_edit->m_changeGuard);
    m_edit->TextWindow()->SetText(m_list->ShownText());
    if (m_edit->AutoSelect)
        m_edit->SelectAll();
    m_edit->TextWindow()->Widget()->repaint();
}

void TPopupDataWindow::SetRowsAndWidth(int rows, int width)
{
    m_list->SetRowCountHeight(rows);
    resize(width, m_list->height() + 2);
}

void TPopupDataWindow::Resize()
{
    const TPoint o = ClientToWidget(TPoint(0, 0));
    m_list->setGeometry(o.x, o.y, ClientWidth(), m_list->height());
}

void TPopupDataWindow::NCPaint(TCanvas &canvas)
{
    canvas.Brush.SetColor(clWindowFrame);
    canvas.FrameRect(TRect(0, 0, width(), height()));
}

// ---------------------------------------------------------------- TCeLookupEdit

TCeLookupEdit::TCeLookupEdit(QWidget *parent) : TCustomComboEdit(parent)
{
    m_creating = true;
    m_popupWindow = new TPopupDataWindow(this);
    m_popupWindow->CloseUpCallback = [this](bool accept) { FinishPopup(accept); };
    SetPopup(m_popupWindow);
    SetButtonGlyphKind(2);
    m_creating = false;
}

TCeLookupEdit::~TCeLookupEdit()
{
    m_popupWindow->CloseUpCallback = nullptr;
    List()->OnGetImage = nullptr;
    List()->OnClick = nullptr;
    // The popup floats over the window, which may outlive the edit.
    SetPopup(nullptr);
    delete m_popupWindow;
}

void TCeLookupEdit::OpenPopup(bool)
{
    if (ReadOnlyState() || PopupVisible())
        return;
    if (OnDropDown)
        OnDropDown(this);
    TCeDBLookupList *list = List();
    list->PlaceDataSet();   // the list shows the rows around the one found
    list->SetColor(Color());
    list->Font().Assign(Font());
    int w = DropDownWidth;
    if (w == 0)
        w = width();
    else if (w < 0)
        w = std::max(width(), list->PreferredWidth());
    list->SetReadOnly(ReadOnlyState());
    m_popupWindow->SetRowsAndWidth(m_dropDownCount, w);
    TCustomComboEdit::OpenPopup(false);
}

void TCeLookupEdit::PlacePopup(const TPoint &origin) { TCustomComboEdit::PlacePopup(origin); }

void TCeLookupEdit::HidePopupWindow() { TCustomComboEdit::HidePopupWindow(); }

bool TCeLookupEdit::CanAcceptPopup(Variant &)
{
    if (OnCloseUp)
        OnCloseUp(this);
    return true;
}

void TCeLookupEdit::PassValueToPopup(const Variant &value)
{
    TCeDBLookupList *list = List();
    if (value.isEmptyOrNull() || value.toString().isEmpty())
        list->AssignKey(list->EmptyValue());
    else
        list->AssignShownText(value.toString());
}

void TCeLookupEdit::TakeValueFromPopup(Variant &value)
{
    TCeDBLookupList *list = List();
    value = Variant(list->KeyText() != list->EmptyValue() ? list->ShownText() : Text());
}

void TCeLookupEdit::TextChanged()
{
    if (PopupOnlyLocate || PopupVisible()) {
        TCustomComboEdit::TextChanged();
        return;
    }
    PopupTextChanged();
    fireChange();
}

void TCeLookupEdit::PopupTextChanged()
{
    if (m_changeGuard || m_typedDeletion || ReadOnlyState()) {
        m_typedDeletion = false;
        return;
    }
    TGuard guard(m_changeGuard);
    TCeDBLookupList *list = List();
    QString s = Text();
    if (list->SearchPrefix(s)) {
        const int l = int(Text().size());
        SetTextBoxTextSelected(*TextWindow(), list->ShownText(), l, int(list->ShownText().size()) - l);
    } else {
        list->AssignKey(list->EmptyValue());
    }
}

void TCeLookupEdit::KeyDown(Word &key, TShiftState shift)
{
    const bool plain = shift.Empty();
    // Alt+Down stays the key that closes the list.
    if (PopupVisible() && !shift.Contains(ssAlt) && (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN)) {
        List()->ListKeyDown(key, shift);
        key = 0;
        return;
    }
    TCustomComboEdit::KeyDown(key, shift);
    // Only deleting keeps a completion away; a typed character completes again.
    m_typedDeletion = key == VK_BACK || key == VK_DELETE;
    if (!PopupVisible() && !ReadOnlyState() && plain && (key == VK_UP || key == VK_DOWN)) {
        TCeDBLookupList *list = List();
        Word k = key;
        list->ListKeyDown(k, shift);
        if (list->KeyText() != list->EmptyValue())
            key = 0;
    }
}

void TCeLookupEdit::KeyPress(QChar &key)
{
    const ushort k = key.unicode();
    TCustomComboEdit::KeyPress(key);
    m_typedDeletion = k == 8;
    // A character that completes with the list hidden: the typed text and
    // its completion go into the text box at once, which lays out the line
    // once instead of for the character and again for the completion. Where
    // nothing completes, or the box would not take the character as it
    // stands, the box takes it as usual.
    TTextBox *box = TextWindow();
    if (key.isNull() || key.unicode() < 32 || PopupOnlyLocate || PopupVisible() || m_changeGuard || ReadOnlyState()
        || !EditMask().isEmpty() || box->MultiLine() || box->ReadOnly())
        return;
    const QString text = box->Text();
    const int from = box->SelStart();
    const QString typed = text.left(from) + key + text.mid(from + box->SelLength());
    if (typed.size() > (box->MaxLength() > 0 ? box->MaxLength() : 32767))
        return;
    {
        TGuard guard(m_changeGuard);
        TCeDBLookupList *list = List();
        QString s = typed;
        if (!list->SearchPrefix(s))
            return;
        const QString &shown = list->ShownText();
        SetTextBoxTextSelected(*box, shown, int(typed.size()), int(shown.size() - typed.size()));
        box->SetModified(true);
    }
    key = QChar();
    fireChange();
}
