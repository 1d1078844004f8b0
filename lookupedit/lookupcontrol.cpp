#include "lookupedit/lookupcontrol.h"
#include "lookupedit/drawutils.h"
#include "platform/db/dberrors.h"
#include "platform/widgets/metrics.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
const char *const kCircular = "Zirkuläre Datenverbindungen sind nicht erlaubt";
const char *const kByLookupField = "Eigenschaft bereits durch Lookup-Feld definiert";
} // namespace

class TCeLookupControl::TDataSourceLink : public TDataLink
{
public:
    explicit TDataSourceLink(TCeLookupControl &c) : m_c(c) {}

protected:
    void ActiveChanged() override { m_c.DataLinkActivated(); }
    void LayoutChanged() override { m_c.DataFieldRelinked(); }
    void RecordChanged(TField *field) override { m_c.DataRecordChanged(field); }
    void DataSetChanged() override { m_c.DataRecordChanged(nullptr); }
    void DataSetScrolled(int) override { m_c.DataRecordChanged(nullptr); }
    void FocusControl(TField **field) override
    {
        if (*field && *field == m_c.m_dataField && m_c.CanFocus()) {
            *field = nullptr;
            m_c.SetFocus();
        }
    }

private:
    TCeLookupControl &m_c;
};

class TCeLookupControl::TLookupSourceLink : public TDataLink
{
public:
    explicit TLookupSourceLink(TCeLookupControl &c) : m_c(c) { VisualControl = true; }

protected:
    void ActiveChanged() override { m_c.LookupLinkActivated(); }
    void LayoutChanged() override { m_c.LookupLinkActivated(); }
    void DataSetChanged() override { m_c.LookupLinkDataChanged(); }

private:
    TCeLookupControl &m_c;
};

TCeLookupControl::TCeLookupControl(QWidget *parent)
    : TCustomControl(parent), m_internalSource(std::make_unique<TDataSource>()),
      m_dataLink(std::make_unique<TDataSourceLink>(*this)), m_lookupLink(std::make_unique<TLookupSourceLink>(*this)),
      m_locate(NewLocateObject(nullptr))
{
    SetTabStop(true);
    SetColor(clWindow);
    // What the first key's search would pay once (the look at the indexes,
    // its statements, the index's pages) is paid while the user has not typed.
    m_prepareSearch.setSingleShot(true);
    m_prepareSearch.setInterval(0);
    QObject::connect(&m_prepareSearch, &QTimer::timeout, &m_prepareSearch, [this] {
        TDataSet *ds = LookupDataSet();
        if (m_listActive && m_displayField && ds && ds->Active())
            ds->PrepareKeystrokeSearch(m_displayField->FieldName());
    });
}

TCeLookupControl::~TCeLookupControl()
{
    // The links must not call back into a control that is going away.
    m_lookupLink->setDataSource(nullptr);
    m_dataLink->setDataSource(nullptr);
}

// ---------------------------------------------------------------- binding

TDataSource *TCeLookupControl::DataSource() const { return m_dataLink->DataSource(); }
bool TCeLookupControl::ReadOnly() const { return m_dataLink->ReadOnly(); }
void TCeLookupControl::SetReadOnly(bool on) { m_dataLink->setReadOnly(on); }
TDataLink *TCeLookupControl::LookupLink() const { return m_lookupLink.get(); }

void TCeLookupControl::SetDataSource(TDataSource *source) { m_dataLink->setDataSource(source); }

void TCeLookupControl::SetDataField(const QString &name)
{
    if (name == m_dataFieldName)
        return;
    m_dataFieldName = name;
    DataLinkActivated();
}

TDataSource *TCeLookupControl::LookupSource() const
{
    return m_lookupMode ? nullptr : m_lookupLink->DataSource();
}

QString TCeLookupControl::LookupField() const { return m_lookupMode ? QString() : m_lookupFieldName; }

TDataSet *TCeLookupControl::LookupDataSet() const { return m_lookupLink->DataSet(); }

void TCeLookupControl::SetLookupSource(TDataSource *source)
{
    CheckLookupAllowed();
    m_lookupLink->setDataSource(source);
    SetLocateDataSet(m_locate.get(), source ? source->DataSet() : nullptr);
    if (m_listActive)
        DataRecordChanged(nullptr);
}

void TCeLookupControl::SetLookupField(const QString &name)
{
    CheckLookupAllowed();
    if (name != m_lookupFieldName) {
        m_lookupFieldName = name;
        LookupLinkActivated();
    }
    if (m_listActive)
        DataRecordChanged(nullptr);
}

void TCeLookupControl::SetLookupDisplay(const QString &names)
{
    if (names == m_lookupDisplay)
        return;
    m_lookupDisplay = names;
    LookupLinkActivated();
    if (m_listActive)
        DataRecordChanged(nullptr);
}

void TCeLookupControl::CheckLookupAllowed()
{
    if (m_lookupMode)
        RaiseDatabaseError(QString::fromUtf8(kByLookupField));
}

void TCeLookupControl::RejectCircularLink()
{
    if (!m_dataLink->Active())
        return;
    TDataSource *a = m_dataLink->DataSource(), *b = m_lookupLink->DataSource();
    if ((a && a == b) || (m_dataLink->DataSet() && m_dataLink->DataSet() == m_lookupLink->DataSet()))
        RaiseDatabaseError(QString::fromUtf8(kCircular));
}

void TCeLookupControl::DataLinkActivated()
{
    m_dataField = m_masterField = nullptr;
    if (m_dataLink->Active() && !m_dataFieldName.isEmpty()) {
        RejectCircularLink();
        m_dataField = m_masterField = m_dataLink->DataSet()->FieldByName(m_dataFieldName);
    }
    SetLookupFieldMode(m_dataField && m_dataField->FieldKind() == fkLookup);
    DataRecordChanged(nullptr);
}

void TCeLookupControl::DataFieldRelinked()
{
    if (!m_dataLink->Active() || m_dataFieldName.isEmpty())
        return;
    TField *f = m_dataLink->DataSet()->FindField(m_dataFieldName);
    if (f != m_dataField) {
        m_dataField = m_masterField = nullptr;
        RejectCircularLink();
        m_dataField = m_masterField = m_dataLink->DataSet()->FieldByName(m_dataFieldName);
        DataRecordChanged(nullptr);
    }
}

void TCeLookupControl::SetLookupFieldMode(bool on)
{
    if (on == m_lookupMode)
        return;
    if (on) {
        TDataSet *ds = m_dataLink->DataSet();
        m_masterField = ds->FieldByName(m_dataField->KeyFields());
        m_internalSource->setDataSet(m_dataField->LookupDataSet());
        m_lookupFieldName = m_dataField->LookupKeyFields();
        m_lookupMode = true;
        m_lookupLink->setDataSource(m_internalSource.get());
        SetLocateDataSet(m_locate.get(), m_dataField->LookupDataSet());
    } else {
        m_lookupMode = false;
        m_lookupLink->setDataSource(nullptr);
        m_lookupFieldName.clear();
        m_internalSource->setDataSet(nullptr);
        m_masterField = m_dataField;
    }
}

void TCeLookupControl::LookupLinkActivated()
{
    m_listActive = false;
    m_keyField = m_displayField = nullptr;
    m_listFields.clear();
    TDataSet *ds = m_lookupLink->DataSet();
    SetLocateDataSet(m_locate.get(), ds);
    if (!m_lookupLink->Active() || m_lookupFieldName.isEmpty() || !ds)
        return;
    RejectCircularLink();
    m_keyField = ds->FieldByName(m_lookupFieldName);
    for (const QString &n : m_lookupDisplay.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        m_listFields << ds->FieldByName(n.trimmed());
    if (m_lookupMode) {
        m_displayField = ds->FieldByName(m_dataField->LookupResultField());
        if (!m_listFields.contains(m_displayField))
            m_listFields.prepend(m_displayField);
    } else {
        if (m_listFields.isEmpty())
            m_listFields << m_keyField;
        const int i = m_lookupDisplayIndex >= 0 && m_lookupDisplayIndex < m_listFields.size() ? m_lookupDisplayIndex : 0;
        m_displayField = m_listFields[i];
    }
    m_listActive = true;
    m_prepareSearch.start();
}

void TCeLookupControl::DataRecordChanged(TField *field)
{
    if (field && field != m_masterField)
        return;
    StoreKey(m_masterField ? m_masterField->AsString() : m_emptyValue);
}

void TCeLookupControl::ReloadKey()
{
    m_keyText = m_masterField ? m_masterField->AsString() : m_emptyValue;
    KeyChanged();
}

void TCeLookupControl::StoreKey(const QString &s)
{
    if (s == m_keyText)
        return;
    m_keyText = s;
    KeyChanged();
}

void TCeLookupControl::RefreshShownText()
{
    m_shownText = (m_keyText == m_emptyValue || !m_displayField) ? QString() : FieldText(m_displayField);
}

// ---------------------------------------------------------------- selecting

bool TCeLookupControl::CanModifyData() const
{
    return m_listActive && !ReadOnly() && (!m_dataLink->Active() || (m_masterField && m_masterField->CanModify()));
}

bool TCeLookupControl::LocateField(TField *field, const QString &value, bool exact, bool deferred)
{
    m_locate->IndexSwitch = IndexSwitch;
    try {
        bool found = false;
        if (value != m_emptyValue && field) {
            // A row still pending is where the next search starts from.
            deferred = deferred || m_locate->PlacePending();
            found = m_locate->FindValue(field->FieldName(), value, !IgnoreCase, exact,
                                        deferred && TLocateObject::DeferredPossible(m_keyField));
            if (found && field == m_displayField && m_keyField)
                m_keyText = FieldText(m_keyField);
        }
        if (found)
            RefreshShownText();
        return found;
    } catch (const Exception &) {
        return false;
    }
}

bool TCeLookupControl::FindKeyText()
{
    if (m_keyText == m_emptyValue)
        return false;
    return LocateField(m_keyField, m_keyText, true);
}

bool TCeLookupControl::FindShownText() { return LocateField(m_displayField, m_shownText, true); }

void TCeLookupControl::ChooseKey(const QString &s)
{
    if (m_masterField) {
        if (CanModifyData() && m_dataLink->Edit())
            m_masterField->setAsString(s);
    } else {
        StoreKey(s);
    }
    RefreshShownText();
    Invalidate();
    if (OnClick)
        OnClick(this);
}

void TCeLookupControl::AssignKey(const QString &s)
{
    if (s == m_keyText)
        return;
    if (CanModifyData() && m_dataLink->Active() && m_dataLink->Edit()) {
        (m_masterField ? m_masterField : m_dataField)->setAsString(s);
        return;
    }
    StoreKey(s);
    if (OnChange)
        OnChange(this);
}

void TCeLookupControl::AssignShownText(const QString &s)
{
    if (s == m_shownText)
        return;
    if (CanModifyData() && m_dataLink->DataSource() && LocateField(m_displayField, s, true)) {
        if (m_dataLink->Edit())
            (m_masterField ? m_masterField : m_dataField)->setAsString(FieldText(m_keyField));
    }
    if (s != m_shownText) {
        m_shownText = s;
        ShownTextChanged();
        if (OnChange)
            OnChange(this);
    }
}

void TCeLookupControl::ChooseEmpty()
{
    if (m_masterField && !CanModifyData())
        return;
    if (m_masterField && m_dataLink->Edit()) {
        if (m_emptyValue.isEmpty())
            m_masterField->Clear();
        else
            m_masterField->setAsString(m_emptyValue);
    }
    m_keyText = m_emptyValue;
    m_shownText.clear();
    Invalidate();
    if (OnClick)
        OnClick(this);
}

// ---------------------------------------------------------------- search

void TCeLookupControl::HandleSearchKey(QChar key)
{
    if (!m_displayField)
        return;
    const ushort k = key.unicode();
    if (k == 8 || (k >= 32 && k != 127)) {
        if (!CanModifyData())
            return;
        const qint64 now = Clock().Now();
        if (!m_popup && now - m_lastSearchKeyTime > 2000)
            m_searchBuffer.clear();
        m_lastSearchKeyTime = now;
        QString s;
        if (k == 8)
            s = m_searchBuffer.left(std::max<qsizetype>(0, m_searchBuffer.size() - 1));
        else if (m_searchBuffer.size() < 32)
            s = m_searchBuffer + key;
        if (SearchPrefix(s) || s.isEmpty())
            m_searchBuffer = s;
    } else if (k == 9 || k == 27) {
        m_searchBuffer.clear();
    }
}

bool TCeLookupControl::SearchPrefix(QString &s)
{
    if (!m_displayField)
        return false;
    if (!s.isEmpty()) {
        // The popup's list while hidden shows nothing of the dataset's place.
        if (!LocateField(m_displayField, s, false, m_popup && !isVisible()))
            return false;
        ChooseKey(FieldText(m_keyField));
        s = FieldText(m_displayField).left(s.size());
        return true;
    }
    TDataSet *ds = LookupDataSet();
    try {
        if (ds && ds->Active()) {
            ForgetPending();
            ds->First();
            ChooseKey(m_keyField->AsString());
        }
    } catch (const Exception &) {
    }
    s.clear();
    return false;
}

// ---------------------------------------------------------------- look

void TCeLookupControl::SetDisplayEmpty(const QString &text)
{
    if (text == m_displayEmpty)
        return;
    EmptyTextChanged(text);
    m_displayEmpty = text;
    if (!m_loading)
        Invalidate();
}

void TCeLookupControl::SetEmptyValue(const QString &value)
{
    if (value == m_emptyValue)
        return;
    if (m_keyText == m_emptyValue)
        m_keyText = value;
    m_emptyValue = value;
}

void TCeLookupControl::SetEmptyItemColor(TColor c)
{
    m_emptyItemColor = c;
    if (!m_loading && !m_displayEmpty.isEmpty())
        Invalidate();
}

void TCeLookupControl::SetItemHeight(int h)
{
    m_itemHeight = m_loading ? h : std::max(QFontMetrics(Font().toQFont()).height(), h);
    ListLayoutChanged();
}

int TCeLookupControl::RowHeight() const { return std::max(QFontMetrics(Font().toQFont()).height(), m_itemHeight); }

void TCeLookupControl::SetFieldsDelimiter(QChar c)
{
    if (c == m_fieldsDelimiter)
        return;
    m_fieldsDelimiter = c;
    if (m_listStyle == lsDelimited)
        Invalidate();
}

void TCeLookupControl::SetListStyle(TLookupListStyle s)
{
    if (s == m_listStyle)
        return;
    m_listStyle = s;
    Invalidate();
}

int TCeLookupControl::PreferredWidth() const
{
    const QFontMetrics fm(Font().toQFont());
    const int m = fm.horizontalAdvance(QLatin1Char('M'));
    int w = 0;
    for (const TField *f : m_listFields)
        w += f->DisplayWidth() * m + 4;
    w += GetSystemMetrics(SM_CXVSCROLL);
    return std::min(w, GetSystemMetrics(SM_CXSCREEN));
}

void TCeLookupControl::FetchPicture(bool isEmpty, QImage &graphic, int &textMargin)
{
    textMargin = 0;
    if (OnGetImage)
        OnGetImage(this, isEmpty, graphic, textMargin);
}

void TCeLookupControl::PaintPicture(TCanvas &canvas, const TRect &r, const QImage &graphic)
{
    if (graphic.isNull())
        return;
    canvas.SaveClip();
    canvas.IntersectClipRect(r);
    const int x = r.left + (r.Width() - graphic.width()) / 2, y = r.top + (r.Height() - graphic.height()) / 2;
    if (graphic.hasAlphaChannel())
        canvas.Draw(x, y, graphic);
    else
        DrawBitmapKeyed(canvas, x, y, graphic, kBottomLeftTransparentColor);
    canvas.RestoreClip();
}
