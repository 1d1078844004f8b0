#include "treelist/editors/graphicedit.h"

#include "platform/dialogs/dialoghook.h"
#include "platform/widgets/uierror.h"
#include "treelist/editors/drawhelpers.h"
#include "treelist/editors/editresources.h"
#include "treelist/editors/popuptoolbar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>

TRect GraphicTargetRect(const TRect &c, int pw, int ph, bool stretch, bool center)
{
    if (pw <= 0 || ph <= 0)
        return TRect(c.left, c.top, c.left, c.top);
    if (stretch) {
        const int cw = c.Width(), ch = c.Height();
        // Width / height compared without division: cw / ch >= pw / ph.
        if (qint64(cw) * ph >= qint64(pw) * ch)
            return TRect(c.left, c.top, c.left + int(qint64(pw) * ch / ph), c.top + ch);
        return TRect(c.left, c.top, c.left + cw, c.top + int(qint64(ph) * cw / pw));
    }
    TRect t(c.left, c.top, c.left + pw, c.top + ph);
    if (center)
        t = t.Offsetted((c.Width() - pw) / 2, (c.Height() - ph) / 2);
    return t;
}

// ---- class --------------------------------------------------------------------------------

TuxInplaceEdit *TuxInplaceGraphicEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceGraphicEdit(host, parent);
}

std::unique_ptr<TuxEditViewData> TuxInplaceGraphicEditClass::CreateViewDataObject() const
{
    return std::make_unique<TuxGraphicEditViewData>();
}

void TuxInplaceGraphicEditClass::CalcViewInfo(const TuxEditViewData &viewData, bool autoSize,
                                              TuxEditViewInfo &vi) const
{
    const auto *vd = dynamic_cast<const TuxGraphicEditViewData *>(&viewData);
    const bool hasPicture = vd && vd->Picture && !vd->Picture->IsEmpty();
    TuxInplaceEditClass::CalcViewInfo(viewData, autoSize && hasPicture, vi);
}

void TuxInplaceGraphicEditClass::GetButtonsRect(const TuxEditViewData &viewData, TRect &rect) const
{
    const auto *vd = dynamic_cast<const TuxGraphicEditViewData *>(&viewData);
    if (vd && vd->Picture && !vd->Picture->IsEmpty()) {
        rect = TRect(0, 0, vd->Picture->Width(), vd->Picture->Height());
        return;
    }
    TuxInplaceEditClass::GetButtonsRect(viewData, rect);
}

bool TuxInplaceGraphicEditClass::DrawContent(TCanvas &canvas, const TRect &rect, bool inWindow,
                                             TuxEditViewData &viewData) const
{
    auto *vd = dynamic_cast<TuxGraphicEditViewData *>(&viewData);
    if (!vd)
        return TuxInplaceEditClass::DrawContent(canvas, rect, inWindow, viewData);
    const TuxPicture *pic = vd->Picture;
    const bool empty = !pic || pic->IsEmpty();
    if (vd->CalcHeight) {
        vd->TextHeight = vd->Stretch || empty ? 0 : pic->Height();
        vd->LineCount = 1;
        return true;
    }
    TRect r = rect;
    if (empty) {
        if (!IsInplace() && vd->Focused) {
            const TColor old = canvas.Brush.Color();
            canvas.Brush.SetColor(clWindowFrame);
            canvas.FrameRect(r);
            canvas.Brush.SetColor(old);
            r.Inflate(-1, -1);
        }
        const QString text = vd->Data.isEmptyOrNull() ? QString() : vd->Data.toString();
        if (text.isEmpty()) {
            canvas.Brush.Assign(vd->Brush);
            canvas.FillRect(r);
        } else {
            DrawCellText(canvas, text, 0, nullptr, vd->TextColor, vd->BkColor, vd->Font, vd->Brush,
                         CTF_CENTER | CTF_VCENTER | (vd->Transparent ? unsigned(CTF_TRANSPARENT) : 0u), r, r);
        }
    } else {
        TClipSaver clip(canvas);
        if (!IsInplace() && vd->Focused) {
            const TColor old = canvas.Brush.Color();
            canvas.Brush.SetColor(clWindowFrame);
            canvas.FrameRect(r);
            canvas.Brush.SetColor(old);
            r.Inflate(-1, -1);
        }
        canvas.IntersectClipRect(r);
        const TRect content(r.left + vd->Offsets.left, r.top + vd->Offsets.top, r.right - vd->Offsets.right,
                            r.bottom - vd->Offsets.bottom);
        const TRect target = GraphicTargetRect(content, pic->Width(), pic->Height(), vd->Stretch, vd->Center);
        canvas.Brush.Assign(vd->Brush);
        if (pic->Transparent() || pic->Graphic().hasAlphaChannel()) {
            canvas.FillRect(r);
            canvas.StretchDraw(target, pic->Graphic());
        } else {
            canvas.StretchDraw(target, pic->Graphic());
            canvas.ExcludeClipRect(target);
            canvas.FillRect(r);
        }
    }
    if (vd->Shadow)
        DrawHalftoneOverlay(canvas, rect, vd->ShadowColor);
    return true;
}

// ---- editor -------------------------------------------------------------------------------

const TuxInplaceEditClass &TuxInplaceGraphicEdit::ClassType()
{
    static const TuxInplaceGraphicEditClass cls;
    return cls;
}

TuxInplaceGraphicEdit::TuxInplaceGraphicEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceEdit(ClassType(), host, parent)
{
    SetAutoSize(false);
    if (!IsInplace())
        SetBounds(0, 0, 140, 100);
    m_picture.OnChange = [this] { pictureChanged(); };
}

TuxInplaceGraphicEdit::~TuxInplaceGraphicEdit()
{
    m_picture.OnChange = nullptr;
    delete m_toolBar;
}

void TuxInplaceGraphicEdit::pictureChanged()
{
    UpdateBounds();
    if (m_transparency != gtDefault)
        m_picture.SetTransparent(m_transparency == gtTransparent);
    if (!m_loading) {
        Changed();
        SetModified(true);
    }
}

void TuxInplaceGraphicEdit::SetCenter(bool value)
{
    if (m_center == value)
        return;
    m_center = value;
    pictureChanged();
}

void TuxInplaceGraphicEdit::SetStretch(bool value)
{
    if (m_stretch == value)
        return;
    m_stretch = value;
    pictureChanged();
}

void TuxInplaceGraphicEdit::SetGraphicTransparency(TuxGraphicEditTransparency value)
{
    if (m_transparency == value)
        return;
    m_transparency = value;
    const bool was = m_loading;
    m_loading = true;
    pictureChanged();
    m_loading = was;
}

void TuxInplaceGraphicEdit::SetCustomGraphic(bool value)
{
    if (m_customGraphic == value)
        return;
    m_customGraphic = value;
    const bool was = m_loading;
    m_loading = true;
    pictureChanged();
    m_loading = was;
}

void TuxInplaceGraphicEdit::SetPopupToolbarPosStored(bool value)
{
    m_posStored = value;
    if (!value)
        m_storedToolBarPos = QPoint(-10000, -10000);
}

TuxGraphicClass TuxInplaceGraphicEdit::GetGraphicClass()
{
    TuxGraphicClass graphicClass;
    if (OnGetGraphicClass)
        OnGetGraphicClass(this, graphicClass);
    return graphicClass;
}

// ---- commands ----

void TuxInplaceGraphicEdit::CopyToClipboard()
{
    CopyPictureToClipboard(m_picture);
}

void TuxInplaceGraphicEdit::ClearPicture()
{
    if (CanModify())
        m_picture.Clear();
}

void TuxInplaceGraphicEdit::CutToClipboard()
{
    CopyToClipboard();
    if (CanEdit())
        ClearPicture();
}

void TuxInplaceGraphicEdit::PasteFromClipboard()
{
    if (!CanEdit() || !CanModify())
        return;
    PastePictureFromClipboard(m_picture);
}

void TuxInplaceGraphicEdit::LoadFromFile()
{
    if (!CanModify())
        return;
    LoadPictureFromChosenFile(window(), m_picture, m_customFilter.isEmpty() ? PictureFileFilter() : m_customFilter);
}

void TuxInplaceGraphicEdit::SaveToFile()
{
    if (m_picture.IsEmpty())
        return;
    const QString ext = QString::fromLatin1(m_picture.Format().isEmpty() ? QByteArray("png") : m_picture.Format());
    SavePictureToChosenFile(window(), m_picture, ext, m_customFilter.isEmpty() ? QStringLiteral("*.%1").arg(ext) : m_customFilter);
}

void TuxInplaceGraphicEdit::DoCustomClick()
{
    if (OnCustomClick)
        OnCustomClick(this);
}

void TuxInplaceGraphicEdit::DoAssignPicture(TuxPicture &picture)
{
    if (OnAssignPicture)
        OnAssignPicture(this, picture);
}

void TuxInplaceGraphicEdit::RunCommand(int command)
{
    switch (command) {
    case ptbCut: CutToClipboard(); break;
    case ptbCopy: CopyToClipboard(); break;
    case ptbPaste: PasteFromClipboard(); break;
    case ptbDelete: ClearPicture(); break;
    case ptbLoad: LoadFromFile(); break;
    case ptbSave: SaveToFile(); break;
    case ptbCustom: DoCustomClick(); break;
    default: break;
    }
    UpdatePopupToolBar();
}

bool TuxInplaceGraphicEdit::CommandEnabled(int command)
{
    const bool empty = m_picture.IsEmpty();
    const bool readOnly = !CanEdit();
    switch (command) {
    case ptbCut:
    case ptbDelete: return !empty && !readOnly;
    case ptbCopy:
    case ptbSave: return !empty;
    case ptbPaste: return !readOnly && ClipboardHasPicture();
    case ptbLoad: return !readOnly;
    default: return true;
    }
}

void TuxInplaceGraphicEdit::UpdatePopupToolBar()
{
    if (!m_toolBarSettings.IsPopupMenu) {
        if (!m_toolBar) {
            m_toolBar = new TuxPopupToolBar(this);
            m_toolBar->OnClick = [this](TObject *, int button) { RunCommand(button); };
        }
        m_toolBar->SetShowAllowed(m_toolBarSettings.Visible);
        m_toolBar->SetCustomCaption(m_toolBarSettings.CustomButtonCaption);
        m_toolBar->SetCustomGlyph(m_toolBarSettings.CustomButtonGlyph);
        m_toolBar->Font().Assign(Font());
        m_toolBar->SetShowCaptions(m_toolBarSettings.ShowCaptions);
        m_toolBar->SetAlignment(m_toolBarSettings.Alignment);
        m_toolBar->SetButtons(m_toolBarSettings.Buttons);
        m_toolBar->SetPictureEmpty(m_picture.IsEmpty());
        m_toolBar->SetReadOnly(!CanEdit());
        m_toolBar->Layout();
        return;
    }
    if (!m_menu) {
        m_menu = new QMenu(this);
        const TuxEditorResources &r = EditorResources();
        for (int i = 0; i < 9; ++i) {
            if (i == 4 || i == 7) {
                m_menu->addSeparator()->setData(-1);
                continue;
            }
            const int command = i < 4 ? i : i < 7 ? i - 1 : ptbCustom;
            QAction *a = m_menu->addAction(r.CommandCaptions[size_t(command)]);
            a->setData(command);
            if (command < ptbCustom)
                a->setIcon(QIcon(QPixmap::fromImage(r.ToolbarImages.Image(command))));
            QObject::connect(a, &QAction::triggered, this, [this, command] { GuardedCall([&] { RunCommand(command); }); });
        }
    }
    const QList<QAction *> items = m_menu->actions();
    const TuxPopupToolBarButtons shown = m_toolBarSettings.Buttons;
    for (QAction *a : items) {
        const int command = a->data().toInt();
        if (command < 0)
            continue;
        a->setVisible(shown & (1u << command));
        a->setEnabled(CommandEnabled(command));
        if (command == ptbCustom) {
            a->setText(m_toolBarSettings.CustomButtonCaption);
            a->setIcon(m_toolBarSettings.CustomButtonGlyph.isNull()
                           ? QIcon()
                           : QIcon(QPixmap::fromImage(m_toolBarSettings.CustomButtonGlyph)));
        }
    }
    items[4]->setVisible(shown & ((1u << ptbLoad) | (1u << ptbSave)));
    items[7]->setVisible(shown & (1u << ptbCustom));
}

void TuxInplaceGraphicEdit::ShowPopupToolBar()
{
    if (m_toolBarSettings.IsPopupMenu || !m_toolBarSettings.Visible)
        return;
    UpdatePopupToolBar();
    noteToolBarMoved();
    if (!m_posStored || m_storedToolBarPos == QPoint(-10000, -10000)) {
        const QPoint p = mapToGlobal(QPoint(0, 0));
        m_toolBar->PlaceNearEditor(TPoint(p.x(), p.y()), TSize(width(), height()));
    } else {
        m_toolBar->move(m_storedToolBarPos);
    }
    m_lastToolBarPos = m_toolBar->pos();
    m_toolBar->SetClosedByUser(false);
    m_toolBar->Layout();
    m_toolBar->ShowToolBar();
}

void TuxInplaceGraphicEdit::noteToolBarMoved()
{
    // A toolbar the user moved keeps its place.
    if (!m_toolBar || !m_posStored || m_lastToolBarPos == QPoint(-10000, -10000) || m_toolBar->pos() == m_lastToolBarPos)
        return;
    m_storedToolBarPos = m_toolBar->pos();
    m_lastToolBarPos = m_storedToolBarPos;
    if (OnToolBarPosStored)
        OnToolBarPosStored(m_storedToolBarPos);
}

void TuxInplaceGraphicEdit::FocusChanged()
{
    TuxInplaceEdit::FocusChanged();
    if (!m_dblClickActivate && IsFocused())
        ShowPopupToolBar();
}

QWidget *TuxInplaceGraphicEdit::FocusLost(QWidget *newFocus)
{
    if (m_toolBar && !(newFocus && (newFocus == m_toolBar || m_toolBar->isAncestorOf(newFocus)))) {
        noteToolBarMoved();
        m_toolBar->HideToolBar();
    }
    return TuxInplaceEdit::FocusLost(newFocus);
}

void TuxInplaceGraphicEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TuxInplaceEdit::MouseDown(button, shift, x, y);
    if (button == mbLeft && shift.Contains(ssDouble) && m_dblClickActivate)
        ShowPopupToolBar();
}

static bool hasOwnMenu(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        const Qt::ContextMenuPolicy p = w->contextMenuPolicy();
        if (p == Qt::CustomContextMenu || (p == Qt::ActionsContextMenu && !w->actions().isEmpty()))
            return true;
    }
    return false;
}

bool TuxInplaceGraphicEdit::ShowContextMenu(const TPoint &clientPoint)
{
    if (!m_toolBarSettings.IsPopupMenu || hasOwnMenu(this))
        return false;
    TPoint p = clientPoint;
    if (p.x == -1 && p.y == -1)
        p = TPoint(qMin(2, ClientWidth()), 2);
    UpdatePopupToolBar();
    m_menu->popup(mapToGlobal(ClientToWidget(p).toQPoint()));
    return true;
}

// ---- value ----

void TuxInplaceGraphicEdit::SetEditValue(const Variant &value)
{
    const bool modified = GetModified();
    m_loading = true;
    struct Restore
    {
        TuxInplaceGraphicEdit *e;
        bool modified;
        ~Restore()
        {
            e->m_loading = false;
            e->SetModified(modified);
        }
    } restore{this, modified};
    if ((value.type() == VarType::String && value.toString().isEmpty()))
        m_picture.Clear();
    else
        LoadPictureFromVariant(m_picture, GetGraphicClass(), value);
}

void TuxInplaceGraphicEdit::GetEditValue(Variant &value)
{
    DoAssignPicture(m_picture);
    value = m_picture.IsEmpty() ? Variant::Null() : Variant(SavePictureToString(m_picture));
}

void TuxInplaceGraphicEdit::GetDisplayValue(Variant &value, bool forPaint)
{
    value = Variant(WindowText());
    if (DataDefinition() && forPaint) {
        LoadPictureFromVariant(m_displayPicture, GetGraphicClass(), DataDefinition()->DisplayValue());
        m_displayPicture.SetTransparent(true);
    }
}

std::unique_ptr<TuxEditViewData> TuxInplaceGraphicEdit::CreateViewData(bool forPaint)
{
    std::unique_ptr<TuxEditViewData> vd = TuxInplaceEdit::CreateViewData(forPaint);
    if (auto *g = dynamic_cast<TuxGraphicEditViewData *>(vd.get())) {
        g->Center = m_center;
        g->Picture = forPaint && DataDefinition() ? &m_displayPicture : &m_picture;
        g->QuickDraw = m_quickDraw;
        g->Stretch = m_stretch;
    }
    return vd;
}

// ---- keys and mouse ----

void TuxInplaceGraphicEdit::KeyDown(Word &key, TShiftState shift)
{
    if (IsInplace()) {
        if (key == VK_LEFT)
            FocusAdjacentCell(true);
        else if (key == VK_RIGHT)
            FocusAdjacentCell(false);
    }
    const Word k = key;
    TuxInplaceEdit::KeyDown(key, shift);
    switch (PictureClipboardKey(k, shift)) {
    case pckPaste: PasteFromClipboard(); break;
    case pckCopy: CopyToClipboard(); break;
    case pckCut: CutToClipboard(); break;
    case pckNone: break;
    }
}

void TuxInplaceGraphicEdit::KeyPress(QChar &key)
{
    const ushort c = key.unicode();
    TuxInplaceEdit::KeyPress(key);
    if (c == 3)
        CopyToClipboard();
    else if (c == 22)
        PasteFromClipboard();
    else if (c == 24)
        CutToClipboard();
}

unsigned TuxInplaceGraphicEdit::GetDlgCode()
{
    unsigned code = TuxInplaceEdit::GetDlgCode();
    if (IsInplace())
        code |= DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    return code;
}

void TuxInplaceGraphicEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TuxInplaceEdit::MouseUp(button, shift, x, y);
}

void TuxInplaceGraphicEdit::contextMenuEvent(QContextMenuEvent *e)
{
    const TPoint p = e->reason() == QContextMenuEvent::Keyboard
        ? TPoint(-1, -1)
        : WidgetToClient(TPoint::fromQPoint(e->pos()));
    bool shown = false;
    GuardedCall([&] { shown = ShowContextMenu(p); });
    if (shown)
        e->accept();
    else
        e->ignore();
}
