#include "bars/barlookupcombo.h"

#include "bars/barcontrol.h"
#include "bars/barmanager.h"
#include "bars/itemlinks.h"
#include "bars/lookupgrid.h"
#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/dberrors.h"
#include "platform/db/field.h"
#include "platform/db/locatetext.h"
#include "platform/widgets/textbox.h"
#include "platform/widgets/textboxselection.h"

#include <QElapsedTimer>

namespace {

void registerLookupComboClass()
{
    static const bool done = [] {
        RegisterBarItemControl(typeid(TuxBarLookupCombo),
                               [](TuxBarItemLink *l) { return new TuxBarLookupComboControl(l); });
        return true;
    }();
    (void)done;
}

bool sameValue(const Variant &a, const Variant &b)
{
    try {
        return a == b;
    } catch (...) {
        return false;   // a comparison that fails counts as different
    }
}

} // namespace

// The item's link to ListSource: field changes and data changes.
class TuxBarLookupCombo::Link : public TDataLink
{
public:
    explicit Link(TuxBarLookupCombo *combo) : m_combo(combo) {}
    void FieldsDestroying() override
    {
        m_combo->m_keyField = m_combo->m_listField = nullptr;
        m_combo->m_listFields.clear();
        m_combo->m_fieldsValid = false;
    }

protected:
    // Whatever moves or changes the dataset leaves the row a search placed it on.
    void ActiveChanged() override
    {
        m_combo->m_found.placed = false;
        m_combo->UpdateListFields();
    }
    void LayoutChanged() override
    {
        m_combo->m_found.placed = false;
        m_combo->UpdateListFields();
    }
    void DataSetChanged() override
    {
        m_combo->m_found.placed = false;
        m_combo->ListDataChanged();
    }
    void RecordChanged(TField *) override { m_combo->m_found.placed = false; }

private:
    TuxBarLookupCombo *m_combo;
};

TuxBarLookupCombo::TuxBarLookupCombo(TuxBarManager *manager)
    : TCustomuxBarCombo(manager), m_link(std::make_unique<Link>(this)),
      m_grid(std::make_unique<TuxBarPopupLookupControl>(this, true))
{
    registerLookupComboClass();
    m_placeTimer.setSingleShot(true);
    m_placeTimer.setInterval(0);
    QObject::connect(&m_placeTimer, &QTimer::timeout, &m_placeTimer, [this] { PlaceDataSet(); });
    // What the first key's search would pay once (the look at the indexes,
    // its statements, the index's pages) is paid while the user has not typed.
    m_prepareSearch.setSingleShot(true);
    m_prepareSearch.setInterval(0);
    QObject::connect(&m_prepareSearch, &QTimer::timeout, &m_prepareSearch, [this] {
        if (m_fieldsValid && linkActive())
            readyInSlices(m_prepareSearch, m_prepareSearchSlices, kFirstKeySliceMs,
                          [this] { dataSet()->PrepareKeystrokeSearch(m_listField->FieldName(), kFirstKeySliceMs); });
    });
    // What the next key's search reads, read before the user types it.
    m_prepareNextKey.setSingleShot(true);
    m_prepareNextKey.setInterval(0);
    QObject::connect(&m_prepareNextKey, &QTimer::timeout, &m_prepareNextKey, [this] {
        if (m_searching && m_fieldsValid && linkActive())
            readyInSlices(m_prepareNextKey, m_prepareNextKeySlices, kNextKeySliceMs, [this] {
                dataSet()->PrepareNextKeystroke(m_listField->FieldName(), m_searchText, kNextKeySliceMs);
            });
    });
}

void TuxBarLookupCombo::readyInSlices(QTimer &timer, int &slices, qint64 sliceMs, const std::function<void()> &ready)
{
    // The readying stops when its time is up (a large table read for the
    // first time, a busy machine) and goes on at the next idle moment, where
    // the memos already kept are not read again: a key that comes after a
    // few idle moments still finds its search readied.
    QElapsedTimer slice;
    slice.start();
    ready();
    if (slice.elapsed() >= sliceMs && ++slices < kReadyingSlices)
        timer.start();
}

TuxBarLookupCombo::~TuxBarLookupCombo()
{
    m_grid.reset();
    m_link.reset();
}

void TuxBarLookupCombo::SetRowCount(int value)
{
    if (value > 0)
        m_rowCount = value;
}

void TuxBarLookupCombo::SetKeyField(const QString &value)
{
    if (value == m_keyFieldName)
        return;
    m_keyFieldName = value;
    UpdateListFields();
}

void TuxBarLookupCombo::SetListField(const QString &value)
{
    if (value == m_listFieldName)
        return;
    m_listFieldName = value;
    UpdateListFields();
}

void TuxBarLookupCombo::SetListFieldIndex(int value)
{
    if (value < 0 || value == m_listFieldIndex)
        return;
    m_listFieldIndex = value;
    UpdateListFields();
}

TDataSource *TuxBarLookupCombo::ListSource() const
{
    return m_link->DataSource();
}

void TuxBarLookupCombo::SetListSource(TDataSource *source)
{
    forgetPlace();
    m_link->setDataSource(source);
    UpdateListFields();
}

TDataSet *TuxBarLookupCombo::dataSet() const
{
    return m_link->DataSource() ? m_link->DataSet() : nullptr;
}

bool TuxBarLookupCombo::linkActive() const
{
    return m_link->DataSource() && m_link->Active() && dataSet() && dataSet()->Active();
}

void TuxBarLookupCombo::UpdateListFields()
{
    m_keyField = m_listField = nullptr;
    m_listFields.clear();
    m_fieldsValid = false;
    if (!linkActive())
        return;
    TDataSet *ds = dataSet();
    m_keyField = ds->FindField(m_keyFieldName);
    std::vector<TField *> fields;
    // A list field the dataset lacks is the dataset's field error.
    for (const QString &name : m_listFieldName.split(u';', Qt::SkipEmptyParts))
        fields.push_back(ds->FieldByName(name.trimmed()));
    if (fields.empty() && m_keyField)
        fields.push_back(m_keyField);
    m_listFields = fields;
    if (!m_listFields.empty())
        m_listField = m_listFields[size_t(m_listFieldIndex < int(m_listFields.size()) ? m_listFieldIndex : 0)];
    m_fieldsValid = m_listField != nullptr;
    if (m_fieldsValid) {
        m_prepareSearchSlices = 0;
        m_prepareSearch.start();
    }
}

void TuxBarLookupCombo::ListDataChanged()
{
    if (m_fieldsValid && !m_keyValue.isEmptyOrNull() && m_keyField && sameValue(m_keyField->Value(), m_keyValue))
        SetText(m_listField->DisplayText());
}

bool TuxBarLookupCombo::LocateKey()
{
    forgetPlace();   // the key's record goes before a row a search found
    if (!m_keyField)
        return true;
    if (m_keyValue.isEmptyOrNull() || !linkActive())
        return false;
    try {
        return dataSet()->Locate(m_keyFieldName, m_keyValue, 0);
    } catch (...) {
        return false;
    }
}

void TuxBarLookupCombo::SetKeyValue(const Variant &value)
{
    if (sameValue(value, m_keyValue))
        return;
    m_keyValue = value;
    KeyValueChanged();
}

void TuxBarLookupCombo::KeyValueChanged()
{
    QString text;
    if (m_fieldsValid) {
        if (LocateKey()) {
            text = m_listField->DisplayText();
        } else {
            // A null key or one the table lacks shows nothing (not the first
            // record's text as if it had been chosen); the key stays.
            try {
                if (linkActive())
                    dataSet()->First();
            } catch (...) {
            }
        }
    }
    SetCurText(text);
    if (OnKeyValueChange)
        OnKeyValueChange(this);
    SetText(text);
}

void TuxBarLookupCombo::CommitCurrentKey()
{
    PlaceDataSet();
    if (!m_keyField || !linkActive())
        return;
    m_keyValue = m_keyField->Value();
    KeyValueChanged();
}

TTextBox *TuxBarLookupCombo::ActiveEditor() const
{
    if (DialogEdit)
        return DialogEdit;
    if (TuxBarItemLink *l = GetFocusedLink())
        if (auto *c = dynamic_cast<TuxBarWinControl *>(l->Control()); c && c->Editing())
            return c->Editor();
    return nullptr;
}

void TuxBarLookupCombo::setEditorText(const QString &text, int selFrom)
{
    // The item's own editor open: its text and the completion's selection in
    // one step.
    if (!DialogEdit)
        if (TuxBarItemLink *l = GetFocusedLink())
            if (auto *c = dynamic_cast<TuxBarWinControl *>(l->Control())) {
                c->SetEditorTextSelected(text, selFrom, int(text.size()) - selFrom);
                return;
            }
    if (DialogEdit) {
        DialogEdit->SetText(text);
    } else {
        SetCurText(text);
    }
    if (TTextBox *e = ActiveEditor()) {
        if (e->Text() != text)
            e->SetText(text);
        SetTextBoxSelection(*e, selFrom, int(text.size()) - selFrom);
    }
}

void TuxBarLookupCombo::openGrid()
{
    if (!m_dropped && !DialogEdit)
        SetDroppedDown(true);
}

void TuxBarLookupCombo::SearchKeyPress(QChar &key)
{
    if (!m_listField)
        return;
    const ushort code = key.unicode();
    if (code == 8) {
        if (!m_searching)
            return;   // the editor deletes as usual
        key = QChar();
        if (!m_searchText.isEmpty())
            m_searchText.chop(1);
        if (TTextBox *e = ActiveEditor()) {
            const int from = int(m_searchText.size());
            SetTextBoxSelection(*e, from, int(e->Text().size()) - from);
        }
        return;
    }
    if (code < 32)
        return;
    key = QChar();
    if (!m_searching) {
        m_searching = true;
        m_searchText.clear();
        if (ImmediateDropDown)
            openGrid();
    }
    m_searchText += QChar(code);
    bool found = false;
    QString text;
    try {
        if (foundRowStillMatches()) {
            found = true;
            text = m_found.text;
        } else if (!findWithoutMoving(found, text)) {
            forgetPlace();
            found = linkActive()
                && dataSet()->Locate(m_listField->FieldName(), Variant(m_searchText), loCaseInsensitive | loPartialKey);
            if (found)
                text = m_listField->DisplayText();
        }
    } catch (...) {
        found = false;   // a failing search is no match
    }
    if (found) {
        setEditorText(text, int(m_searchText.size()));
        m_prepareNextKeySlices = 0;
        m_prepareNextKey.start();
        return;
    }
    if (m_searchText.size() > 1) {
        m_searchText.chop(1);
    } else {
        EndSearch();
        setEditorText(QString(), 0);
    }
    openGrid();
}

bool TuxBarLookupCombo::findWithoutMoving(bool &found, QString &text)
{
    // With the grid open its rows follow when the dataset gets there (the
    // grid's own moves place it first). The dialog's grid moves at once. A
    // text that a handler makes is the field's to give: that too takes the move.
    if (DialogEdit || !linkActive() || m_listField->FieldKind() != fkData || m_listField->OnGetText)
        return false;
    QList<Variant> values;
    TBookmark row;
    found = dataSet()->FindRow(m_listField->FieldName(), {Variant(m_searchText)},
                               loCaseInsensitive | loPartialKey | loKeystroke, values, row);
    if (found) {
        // The field's display text without a handler: its value as text.
        const Variant v = values.value(m_listField->FieldNo() - 1);
        text = v.isEmptyOrNull() ? QString() : v.toString();
        m_pendingRow = row;
        m_found = {row, text, m_searchText};
        // Placing counts the rows before the row found: with the grid closed
        // nothing shows the place, and it waits until the grid opens or a key
        // is taken; the open grid's rows follow when the event loop is idle.
        if (m_dropped)
            m_placeTimer.start();
    }
    return true;
}

bool TuxBarLookupCombo::foundRowStillMatches() const
{
    if (m_found.row.isEmpty() || !m_searchText.startsWith(m_found.searched, Qt::CaseInsensitive)
        || !LocateTextMatches(m_found.text, m_searchText, loCaseInsensitive | loPartialKey))
        return false;
    return m_pendingRow == m_found.row || (m_pendingRow.isEmpty() && m_found.placed);
}

void TuxBarLookupCombo::PlaceDataSet()
{
    m_placeTimer.stop();
    if (m_pendingRow.isEmpty())
        return;
    const TBookmark row = std::exchange(m_pendingRow, QString());
    try {
        if (linkActive()) {
            dataSet()->GotoBookmark(row);
            m_found.placed = row == m_found.row;
        }
    } catch (...) {
        // The row went away since the search: the dataset stays where it is.
    }
}

void TuxBarLookupCombo::forgetPlace()
{
    m_placeTimer.stop();
    m_pendingRow.clear();
    m_found = {};
}

void TuxBarLookupCombo::SearchKeyDown(Word key)
{
    if (key == VK_ESCAPE)
        EndSearch();
}

void TuxBarLookupCombo::SyncFromGrid(const QString &text)
{
    EndSearch();
    setEditorText(text, 0);
}

void TuxBarLookupCombo::ChooseFromGrid()
{
    CommitCurrentKey();
    try {
        ValueChosen();
    } catch (...) {
        // Errors while closing the menus do not undo the choice.
    }
}

bool TuxBarLookupCombo::CheckKeyForDropDown(Word key, TShiftState shift)
{
    if (key == VK_RETURN)
        m_enterPressed = true;
    bool accept = false;
    switch (key) {
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
        accept = true;
        break;
    default: break;
    }
    if (OnCheckKeyForDropDownWindow)
        OnCheckKeyForDropDownWindow(this, key, shift, accept);
    return accept;
}

QWidget *TuxBarLookupCombo::GetDropDownWindow()
{
    if (QWidget *w = TCustomuxBarCombo::GetDropDownWindow())
        return w;
    return m_grid.get();
}

void TuxBarLookupCombo::DropDown(int x, int y)
{
    PlaceDataSet();
    m_enterPressed = false;
    TuxBarPopupLookupControl *g = m_grid.get();
    TuxBarItemLink *link = FindActiveLink();
    TCustomuxBarControl *bar = link && link->Control() ? link->Control()->Parent() : nullptr;
    if (bar) {
        g->Font().Assign(bar->Font());
        const TRect r = link->ItemRect;
        g->EditorMiddle = bar->ClientToScreen(TPoint(r.left, (r.top + r.bottom) / 2)).y;
    }
    g->SetColor(Color);
    g->SetFieldNames(m_listFieldName.isEmpty() ? m_keyFieldName : m_listFieldName);
    g->SetListFieldIndex(m_listFieldIndex);
    g->SetListSource(ListSource());
    // The frame's strip goes to the side away from the item.
    const int linkWidth = link ? link->ItemRect.Width() : 0;
    const int width = std::max(PopupWidth, linkWidth);
    g->Frame().Setup(AllowResizing && bar, dcBottomRight);
    g->resize(width, g->HeightForRows(m_rowCount));
    g->SetVisibleRows(m_rowCount);
    if (bar) {
        int px = x, py = y;
        AdjustDropDownPosition(px, py);
        const TRect r = link->ItemRect;
        const TPoint tl = bar->ClientToScreen(r.TopLeft()), br = bar->ClientToScreen(r.BottomRight());
        g->Frame().Setup(AllowResizing, TRect(tl.x, tl.y, br.x, br.y),
                         TRect(px, py, px + g->width(), py + g->height()));
        g->resize(width, g->HeightForRows(m_rowCount));
        g->SetVisibleRows(m_rowCount);
    }
    m_dropped = true;
    TCustomuxBarCombo::DropDown(x, y);
}

void TuxBarLookupCombo::CloseUp()
{
    if (m_dropped) {
        m_rowCount = m_grid->VisibleRows();
        PopupWidth = m_grid->width();
    }
    m_dropped = false;
    EndSearch();
    TCustomuxBarCombo::CloseUp();
    m_grid->SetListSource(nullptr);
}

void TuxBarLookupCombo::DoEnter()
{
    // The editor starts on the record of the key.
    if (m_fieldsValid)
        LocateKey();
    TCustomuxBarCombo::DoEnter();
}

void TuxBarLookupCombo::DoExit()
{
    PlaceDataSet();
    if (m_enterPressed && m_fieldsValid) {
        m_enterPressed = false;
        TTextBox *e = ActiveEditor();
        const QString text = e ? e->Text() : GetCurText();
        if (!text.isEmpty()) {
            if (m_keyField && linkActive())
                SetKeyValue(m_keyField->Value());
        } else {
            SetKeyValue(Variant::Null());
        }
    }
    EndSearch();
    TCustomuxBarCombo::DoExit();
}

// ---- the control --------------------------------------------------------------------------

void TuxBarLookupComboControl::CreateEditorWindow()
{
    TCustomuxBarComboControl::CreateEditorWindow();
    if (!m_editor)
        return;
    auto keyPress = m_editor->OnKeyPress;
    m_editor->OnKeyPress = [this, keyPress](TObject *sender, QChar &ch) {
        if (auto *combo = dynamic_cast<TuxBarLookupCombo *>(Item()); combo && !ch.isNull())
            combo->SearchKeyPress(ch);
        if (keyPress)
            keyPress(sender, ch);
    };
    auto keyDown = m_editor->OnKeyDown;
    m_editor->OnKeyDown = [this, keyDown](TObject *sender, Word &key, TShiftState shift) {
        if (auto *combo = dynamic_cast<TuxBarLookupCombo *>(Item()))
            combo->SearchKeyDown(key);
        if (keyDown)
            keyDown(sender, key, shift);
    };
}

bool TuxBarLookupComboControl::EditorKeyDown(Word &key, TShiftState shift)
{
    auto *combo = dynamic_cast<TuxBarLookupCombo *>(Item());
    if (combo && (key == VK_RETURN || key == VK_TAB) && combo->FieldsValid() && m_editor) {
        // Enter and Tab take the record found (an empty editor: no key).
        if (m_editor->Text().isEmpty())
            combo->SetKeyValue(Variant::Null());
        else
            combo->CommitCurrentKey();
    }
    return TCustomuxBarComboControl::EditorKeyDown(key, shift);
}
