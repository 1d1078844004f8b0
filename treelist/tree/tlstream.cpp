// Form text of the tree list's bands and columns: the column class
// registry, the stored properties of bands and columns, and the control's
// streaming operations (children, child order, loading, owner form).
#include "treelist/tree/tlstream.h"

#include <QScopedValueRollback>

#include "treelist/tree/tlcontrol.h"

#include "platform/runtime/caselesskey.h"
#include "platform/runtime/scopeguard.h"
#include "platform/widgets/updatebracket.h"

#include <QBuffer>
#include <QEvent>
#include <QImage>
#include <QFont>
#include <atomic>
#include <map>
#include <memory>
#include <unordered_map>

namespace {

// ---- enumerations by name -------------------------------------------------------------------

const char *const kAlignments[] = {"taLeftJustify", "taRightJustify", "taCenter"};
const char *const kCharCases[] = {"ecNormal", "ecUpperCase", "ecLowerCase"};
const char *const kFixed[] = {"bfNone", "bfLeft", "bfRight"};
const char *const kSorts[] = {"csNone", "csDown", "csUp"};
const char *const kLayouts[] = {"tlTop", "tlCenter", "tlBottom"};

TuxFormValue boolValue(bool b) { return TuxFormValue::Boolean(b); }

// ---- column classes ----------------------------------------------------------------------------

std::atomic<quint64> columnClassesExamined{0};

// The registered classes in the order of their registration, found by name
// (in any case) and by type without a walk over all of them: a program
// registers a few dozen at its start.
struct TColumnClasses
{
    std::vector<TuxColumnClassInfo> list;
    QHash<TCaselessKey, size_t> byName;
    std::unordered_map<std::type_index, size_t> byType;

    void add(const TuxColumnClassInfo &info)
    {
        const auto named = byName.constFind(TCaselessKey{info.Name});
        if (named != byName.cend()) {
            columnClassesExamined.fetch_add(1, std::memory_order_relaxed);
            list[named.value()] = info;
            // A type is found as the first class of the list that has it.
            byType.clear();
            for (size_t i = 0; i < list.size(); ++i)
                byType.emplace(list[i].Type, i);
            return;
        }
        byName.insert(TCaselessKey{info.Name}, list.size());
        byType.emplace(info.Type, list.size());
        list.push_back(info);
    }
};

TColumnClasses &columnClasses()
{
    static TColumnClasses classes = [] {
        TColumnClasses table;
        std::vector<TuxColumnClassInfo> list;
        list.push_back({QStringLiteral("TuxTreeListColumn"), typeid(TuxTreeListColumn), [] { return new TuxTreeListColumn(); }, {}, {}});
        list.push_back({QStringLiteral("TuxTreeListMaskColumn"), typeid(TuxTreeListMaskColumn),
                        [] { return new TuxTreeListMaskColumn(); },
                        [](const TuxTreeListColumn &c, TuxFormProperties &props) {
                            const auto &mask = static_cast<const TuxTreeListMaskColumn &>(c);
                            if (!mask.EditMask.isEmpty())
                                props.emplace_back(QStringLiteral("EditMask"), TuxFormValue::String(mask.EditMask));
                            if (mask.IgnoreMaskBlank)
                                props.emplace_back(QStringLiteral("IgnoreMaskBlank"), boolValue(true));
                        },
                        [](TuxTreeListColumn &c, const QString &name, const TuxFormValue &v) {
                            auto &mask = static_cast<TuxTreeListMaskColumn &>(c);
                            if (name.compare(QLatin1String("EditMask"), Qt::CaseInsensitive) == 0)
                                mask.EditMask = v.AsString();
                            else if (name.compare(QLatin1String("IgnoreMaskBlank"), Qt::CaseInsensitive) == 0)
                                mask.IgnoreMaskBlank = v.AsBoolean();
                            else
                                return false;
                            return true;
                        }});
        for (const TuxColumnClassInfo &info : list)
            table.add(info);
        return table;
    }();
    return classes;
}

// ---- band properties --------------------------------------------------------------------------

TuxFormProperties writeBand(const TuxTreeListBand &band)
{
    TuxFormProperties p;
    if (band.Alignment() != taCenter)
        p.emplace_back(QStringLiteral("Alignment"), TuxFormValue::Ident(FormEnumName(band.Alignment(), kAlignments)));
    if (!band.Caption().isEmpty())
        p.emplace_back(QStringLiteral("Caption"), TuxFormValue::String(band.Caption()));
    if (band.DisableCustomizing())
        p.emplace_back(QStringLiteral("DisableCustomizing"), boolValue(true));
    if (band.DisableDragging())
        p.emplace_back(QStringLiteral("DisableDragging"), boolValue(true));
    if (band.Fixed() != bfNone)
        p.emplace_back(QStringLiteral("Fixed"), TuxFormValue::Ident(FormEnumName(band.Fixed(), kFixed)));
    if (band.MinWidth() != 30)
        p.emplace_back(QStringLiteral("MinWidth"), TuxFormValue::Integer(band.MinWidth()));
    if (band.OnlyOwnColumns())
        p.emplace_back(QStringLiteral("OnlyOwnColumns"), boolValue(true));
    if (!band.Sizing())
        p.emplace_back(QStringLiteral("Sizing"), boolValue(false));
    if (!band.Visible())
        p.emplace_back(QStringLiteral("Visible"), boolValue(false));
    if (band.Width() != 250)
        p.emplace_back(QStringLiteral("Width"), TuxFormValue::Integer(band.Width()));
    return p;
}

void readBandProperty(TuxTreeListBand &band, const QString &name, const TuxFormValue &v)
{
    auto is = [&](const char *s) { return name.compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
    if (is("Alignment"))
        band.SetAlignment(FormEnumValue<TAlignment>(v, kAlignments));
    else if (is("Caption"))
        band.SetCaption(v.AsString());
    else if (is("DisableCustomizing"))
        band.SetDisableCustomizing(v.AsBoolean());
    else if (is("DisableDragging"))
        band.SetDisableDragging(v.AsBoolean());
    else if (is("Fixed"))
        band.SetFixed(FormEnumValue<TuxGridBandFixed>(v, kFixed));
    else if (is("MinWidth"))
        band.SetMinWidth(v.AsInteger());
    else if (is("OnlyOwnColumns"))
        band.SetOnlyOwnColumns(v.AsBoolean());
    else if (is("Sizing"))
        band.SetSizing(v.AsBoolean());
    else if (is("Visible"))
        band.SetVisible(v.AsBoolean());
    else if (is("Width"))
        band.SetWidth(v.AsInteger());
    else
        RaiseUnknownProperty(name);
}

// ---- column properties ----------------------------------------------------------------------------

QStringList fontStyle(const QFont &f)
{
    QStringList s;
    if (f.bold())
        s << QStringLiteral("fsBold");
    if (f.italic())
        s << QStringLiteral("fsItalic");
    if (f.underline())
        s << QStringLiteral("fsUnderline");
    if (f.strikeOut())
        s << QStringLiteral("fsStrikeOut");
    return s;
}

// A picture as the text of a string value: its PNG data in base64.
QByteArray pngBase64(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64();
}

QImage imageFromPngBase64(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QImage image;
    if (!decoded || decoded.decoded.isEmpty() || !image.loadFromData(decoded.decoded, "PNG"))
        RaiseInvalidPropertyValue();
    return image;
}

TuxFormProperties writeColumn(const TuxTreeListColumn &c, const TCustomuxTreeListControl &tree)
{
    TuxFormProperties p;
    const unsigned assigned = c.AssignedValues();
    auto add = [&](const char *name, TuxFormValue v) { p.emplace_back(QLatin1String(name), std::move(v)); };
    if (assigned & cavAlignment)
        add("Alignment", TuxFormValue::Ident(FormEnumName(c.Alignment(), kAlignments)));
    if ((assigned & cavCaption) && c.Caption() != c.GetDefaultCaption())
        add("Caption", TuxFormValue::String(c.Caption()));
    if (c.CharCase() != ecNormal)
        add("CharCase", TuxFormValue::Ident(FormEnumName(c.CharCase(), kCharCases)));
    if ((assigned & cavColor) && c.Color() != tree.Color())
        add("Color", TuxFormValue::Integer(static_cast<long long>(uint32_t(c.Color()))));
    if (c.DisableCaption())
        add("DisableCaption", boolValue(true));
    if (c.DisableCustomizing())
        add("DisableCustomizing", boolValue(true));
    if (c.DisableDragging())
        add("DisableDragging", boolValue(true));
    if (c.DisableEditor())
        add("DisableEditor", boolValue(true));
    if (assigned & cavFont) {
        const QFont f = c.Font();
        add("Font.Name", TuxFormValue::String(f.family()));
        add("Font.Size", TuxFormValue::Integer(f.pointSize()));
        add("Font.Style", TuxFormValue::Set(fontStyle(f)));
    }
    if (c.HeaderAlignment() != taLeftJustify)
        add("HeaderAlignment", TuxFormValue::Ident(FormEnumName(c.HeaderAlignment(), kAlignments)));
    if (!c.HeaderGlyph().isNull())
        add("HeaderGlyph.Data", TuxFormValue::String(QString::fromLatin1(pngBase64(c.HeaderGlyph()))));
    if ((assigned & cavMaxLength) && c.MaxLength() != c.GetDefaultMaxLength())
        add("MaxLength", TuxFormValue::Integer(c.MaxLength()));
    if (c.MinWidth() != 20)
        add("MinWidth", TuxFormValue::Integer(c.MinWidth()));
    if (c.OEMConvert())
        add("OEMConvert", boolValue(true));
    if (!c.PasswordChar().isNull())
        add("PasswordChar", TuxFormValue::String(QString(c.PasswordChar())));
    if ((assigned & cavReadOnly) && c.ReadOnly() != c.GetDefaultReadOnly())
        add("ReadOnly", boolValue(c.ReadOnly()));
    if (!c.Sizing())
        add("Sizing", boolValue(false));
    if (c.Sorted() != csNone)
        add("Sorted", TuxFormValue::Ident(FormEnumName(c.Sorted(), kSorts)));
    if (!c.TabStop())
        add("TabStop", boolValue(false));
    if (c.VertAlignment() != tlTop)
        add("VertAlignment", TuxFormValue::Ident(FormEnumName(c.VertAlignment(), kLayouts)));
    if (!c.Visible())
        add("Visible", boolValue(false));
    if (assigned & cavWidth)
        add("Width", TuxFormValue::Integer(c.Width()));
    add("BandIndex", TuxFormValue::Integer(c.BandIndex()));
    add("RowIndex", TuxFormValue::Integer(c.RowIndex()));
    if (c.HeaderMaxLineCount() != 1)
        add("HeaderMaxLineCount", TuxFormValue::Integer(c.HeaderMaxLineCount()));
    if (tree.IsMultiSort() && tree.GetSortedColumnCount() > 1 && c.Sorted() != csNone)
        add("SortedOrder", TuxFormValue::Integer(c.GetSortedOrder()));
    if (c.StoredRowIndex() != 0)
        add("StoredRowIndex", TuxFormValue::Integer(c.StoredRowIndex()));
    return p;
}

} // namespace

// ---- column class registry -------------------------------------------------------------------------

void RegisterTreeListColumnClass(const TuxColumnClassInfo &info)
{
    columnClasses().add(info);
}

const TuxColumnClassInfo *FindTreeListColumnClass(const TuxTreeListColumn &column)
{
    TColumnClasses &classes = columnClasses();
    const auto it = classes.byType.find(std::type_index(typeid(column)));
    if (it == classes.byType.end())
        return nullptr;
    columnClassesExamined.fetch_add(1, std::memory_order_relaxed);
    return &classes.list[it->second];
}

const TuxColumnClassInfo *FindTreeListColumnClass(const QString &name)
{
    TColumnClasses &classes = columnClasses();
    const auto it = classes.byName.constFind(TCaselessKey{name});
    if (it == classes.byName.cend())
        return nullptr;
    columnClassesExamined.fetch_add(1, std::memory_order_relaxed);
    return &classes.list[it.value()];
}

quint64 ColumnClassesExamined() { return columnClassesExamined.load(std::memory_order_relaxed); }

// ---- the control ---------------------------------------------------------------------------------------

void TCustomuxTreeListControl::GetChildren(const std::function<void(TuxTreeListColumn *)> &proc, const QObject *root) const
{
    const QObject *wanted = root ? root : this;
    const std::vector<TuxTreeListColumn *> columns = m_columns;
    for (TuxTreeListColumn *c : columns) {
        const QObject *owner = c->Owner() ? c->Owner() : this;
        if (StreamAllColumns || owner == wanted)
            proc(c);
    }
}

void TCustomuxTreeListControl::SetChildOrder(TuxTreeListColumn *column, int order)
{
    if (column && column->TreeList() == this)
        column->SetIndex(order);
}

void TCustomuxTreeListControl::AssignColumns(const TCustomuxTreeListControl &other)
{
    if (&other == this)
        return;
    std::vector<const TuxColumnClassInfo *> classes;
    for (const TuxTreeListColumn *c : other.m_columns) {
        const TuxColumnClassInfo *info = FindTreeListColumnClass(*c);
        if (!info)
            RaiseClassNotFound(QString::fromLatin1(typeid(*c).name()));
        classes.push_back(info);
    }
    TUpdateBracket<TCustomuxTreeListControl> update(*this);
    QObject *owner = m_columns.empty() ? nullptr : m_columns.front()->Owner();
    DestroyColumns();
    for (size_t i = 0; i < other.m_columns.size(); ++i) {
        const TuxTreeListColumn *source = other.m_columns[i];
        TuxTreeListColumn *column = classes[i]->Create();
        column->SetOwner(owner);
        AddColumn(column);
        column->Assign(*source);
        column->SetName(source->Name());
    }
}

QString TCustomuxTreeListControl::WriteFormText(const QObject *root) const
{
    TuxFormObject form;
    form.Name = ControlName;
    form.ClassName = QStringLiteral("TCustomuxTreeListControl");
    TuxFormProperties &p = form.Properties;
    TuxFormValue bands;
    bands.ValueKind = TuxFormValue::vkCollection;
    for (int i = 0; i < m_bands->Count(); ++i)
        bands.CollectionItems.push_back(writeBand(*m_bands->GetItem(i)));
    p.emplace_back(QStringLiteral("Bands"), bands);
    if (m_bandMaxRowCount != 5)
        p.emplace_back(QStringLiteral("BandMaxRowCount"), TuxFormValue::Integer(m_bandMaxRowCount));
    if (m_bandRowCount != 1)
        p.emplace_back(QStringLiteral("BandRowCount"), TuxFormValue::Integer(m_bandRowCount));
    if (!m_defaultLayout)
        p.emplace_back(QStringLiteral("DefaultLayout"), boolValue(false));
    if (m_headerMinRowCount != 1)
        p.emplace_back(QStringLiteral("HeaderMinRowCount"), TuxFormValue::Integer(m_headerMinRowCount));
    if (m_headerPanelMaxRowCount != 5)
        p.emplace_back(QStringLiteral("HeaderPanelMaxRowCount"), TuxFormValue::Integer(m_headerPanelMaxRowCount));
    if (m_headerPanelRowCount != 1 && !GetOptionsEx().contains(aoAutoHeaderPanelHeight))
        p.emplace_back(QStringLiteral("HeaderPanelRowCount"), TuxFormValue::Integer(m_headerPanelRowCount));
    GetChildren([&](TuxTreeListColumn *c) {
        const TuxColumnClassInfo *info = FindTreeListColumnClass(*c);
        if (!info)
            RaiseClassNotFound(QString::fromLatin1(typeid(*c).name()));
        TuxFormObject child;
        child.Name = c->Name();
        child.ClassName = info->Name;
        child.Properties = writeColumn(*c, *this);
        if (info->WriteOwn)
            info->WriteOwn(*c, child.Properties);
        form.Children.push_back(std::move(child));
    }, root);
    return FormatFormText(form);
}

void TCustomuxTreeListControl::ReadFormText(const QString &text, QObject *owner)
{
    const TuxFormObject form = ParseFormText(text);
    {
        // A trial run on a control of its own finds every fault of the text
        // before this control is touched.
        TCustomuxTreeListControl trial;
        trial.readForm(form, nullptr);
    }
    readForm(form, owner);
}

void TCustomuxTreeListControl::readForm(const TFormObject &form, QObject *owner)
{
    BeginLoading();
    const auto loaded = onScopeExit([this] { Loaded(); });
    // Start from a new control's bands, columns and row counts.
    DestroyColumns();
    m_bands->Clear();
    m_bandMaxRowCount = 5;
    m_bandRowCount = 1;
    m_headerMinRowCount = 1;
    m_headerPanelMaxRowCount = 5;
    m_headerPanelRowCount = 1;
    m_defaultLayout = true;
    readFormControl(form);
    for (const TFormObject &child : form.Children)
        readFormColumn(child, owner);
}

void TCustomuxTreeListControl::readFormControl(const TFormObject &form)
{
    if (!form.Name.isEmpty())
        ControlName = form.Name;
    bool bandsRead = false;
    for (const auto &[name, value] : form.Properties) {
        auto is = [&key = name](const char *s) { return key.compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
        if (is("Bands")) {
            // Clearing and adding the bands would end the default layout:
            // what the text says about it decides, and the band count below.
            const QScopedValueRollback keepLayout(m_defaultLayout);
            readFormBands(value);
            bandsRead = true;
        } else if (is("BandMaxRowCount")) {
            SetBandMaxRowCount(value.AsInteger());
        } else if (is("BandRowCount")) {
            SetBandRowCount(value.AsInteger());
        } else if (is("DefaultLayout")) {
            m_defaultLayout = value.AsBoolean();
        } else if (is("HeaderMinRowCount")) {
            SetHeaderMinRowCount(value.AsInteger());
        } else if (is("HeaderPanelMaxRowCount")) {
            SetHeaderPanelMaxRowCount(value.AsInteger());
        } else if (is("HeaderPanelRowCount")) {
            SetHeaderPanelRowCount(value.AsInteger());
        } else {
            RaiseUnknownProperty(name);
        }
    }
    if (!bandsRead) {
        const QScopedValueRollback keepLayout(m_defaultLayout);
        m_bands->Add();
    }
    if (m_bands->Count() != 1)
        m_defaultLayout = false;
}

void TCustomuxTreeListControl::readFormBands(const TFormValue &bands)
{
    if (bands.ValueKind != TFormValue::vkCollection)
        RaiseInvalidPropertyValue();
    m_bands->Clear();
    for (const auto &item : bands.CollectionItems) {
        TuxTreeListBand *band = m_bands->Add();
        for (const auto &[name, value] : item)
            readBandProperty(*band, name, value);
    }
}

void TCustomuxTreeListControl::readFormColumn(const TFormObject &child, QObject *owner)
{
    const TuxColumnClassInfo *info = FindTreeListColumnClass(child.ClassName);
    if (!info)
        RaiseClassNotFound(child.ClassName);
    std::unique_ptr<TuxTreeListColumn> column(info->Create());
    column->SetOwner(owner);
    QFont font;
    bool fontRead = false;
    // The properties are read before the column joins the control.
    for (const auto &[name, value] : child.Properties) {
        if (info->ReadOwn && info->ReadOwn(*column, name, value))
            continue;
        auto is = [&key = name](const char *s) { return key.compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
        TuxTreeListColumn &c = *column;
        if (is("Alignment")) c.SetAlignment(FormEnumValue<TAlignment>(value, kAlignments));
        else if (is("Caption")) c.SetCaption(value.AsString());
        else if (is("CharCase")) c.SetCharCase(FormEnumValue<TEditCharCase>(value, kCharCases));
        else if (is("Color")) {
            const long long color = value.ValueKind == TuxFormValue::vkInteger ? value.Number : -1;
            if (color < 0 || color > 0xFFFFFFFFLL)
                RaiseInvalidPropertyValue();
            c.SetColor(TColor(uint32_t(color)));
        }
        else if (is("DisableCaption")) c.SetDisableCaption(value.AsBoolean());
        else if (is("DisableCustomizing")) c.SetDisableCustomizing(value.AsBoolean());
        else if (is("DisableDragging")) c.SetDisableDragging(value.AsBoolean());
        else if (is("DisableEditor")) c.SetDisableEditor(value.AsBoolean());
        else if (is("Font.Name")) { font.setFamily(value.AsString()); fontRead = true; }
        else if (is("Font.Size")) {
            const int size = value.AsInteger();
            if (size <= 0)
                RaiseInvalidPropertyValue();
            font.setPointSize(size);
            fontRead = true;
        } else if (is("Font.Style")) {
            if (value.ValueKind != TuxFormValue::vkSet)
                RaiseInvalidPropertyValue();
            for (const QString &s : value.Items) {
                if (s.compare(QLatin1String("fsBold"), Qt::CaseInsensitive) == 0) font.setBold(true);
                else if (s.compare(QLatin1String("fsItalic"), Qt::CaseInsensitive) == 0) font.setItalic(true);
                else if (s.compare(QLatin1String("fsUnderline"), Qt::CaseInsensitive) == 0) font.setUnderline(true);
                else if (s.compare(QLatin1String("fsStrikeOut"), Qt::CaseInsensitive) == 0) font.setStrikeOut(true);
                else RaiseInvalidPropertyValue();
            }
            fontRead = true;
        }
        else if (is("HeaderAlignment")) c.SetHeaderAlignment(FormEnumValue<TAlignment>(value, kAlignments));
        else if (is("HeaderGlyph.Data")) c.SetHeaderGlyph(imageFromPngBase64(value.AsString()));
        else if (is("MaxLength")) c.SetMaxLength(value.AsInteger());
        else if (is("MinWidth")) c.SetMinWidth(value.AsInteger());
        else if (is("OEMConvert")) c.SetOEMConvert(value.AsBoolean());
        else if (is("PasswordChar")) {
            const QString s = value.AsString();
            if (s.size() > 1)
                RaiseInvalidPropertyValue();
            c.SetPasswordChar(s.isEmpty() || s[0].isNull() ? QChar() : s[0]);
        }
        else if (is("ReadOnly")) c.SetReadOnly(value.AsBoolean());
        else if (is("Sizing")) c.SetSizing(value.AsBoolean());
        else if (is("Sorted")) c.SetSorted(FormEnumValue<TuxTreeListColumnSort>(value, kSorts));
        else if (is("TabStop")) c.SetTabStop(value.AsBoolean());
        else if (is("VertAlignment")) c.SetVertAlignment(FormEnumValue<TTextLayout>(value, kLayouts));
        else if (is("Visible")) c.SetVisible(value.AsBoolean());
        else if (is("Width")) c.SetWidth(value.AsInteger());
        else if (is("BandIndex")) c.SetBandIndex(value.AsInteger());
        else if (is("RowIndex")) c.SetRowIndex(value.AsInteger());
        else if (is("HeaderMaxLineCount")) c.SetHeaderMaxLineCount(value.AsInteger());
        else if (is("SortedOrder")) c.StoredSortedOrder = value.AsInteger();
        else if (is("StoredRowIndex")) c.m_storedRowIndex = std::max(value.AsInteger(), 0);
        else RaiseUnknownProperty(name);
    }
    if (fontRead)
        column->SetFont(font);
    TuxTreeListColumn *joined = column.release();
    AddColumn(joined);
    if (!child.Name.isEmpty()) {
        try {
            joined->SetName(child.Name);
        } catch (const EReadError &) {
            throw;
        } catch (const Exception &e) {
            throw EReadError(e.message());
        }
    }
    if (joined->m_bandIndex >= m_bands->Count())
        joined->m_bandIndex = m_bands->Count() - 1;
}

void TCustomuxTreeListControl::Loaded()
{
    TCustomuxTreeList::Loaded();
    NormalizeColumnRows();
    RebuildSortedColumns();
    LoadStoredLayout();
    LayoutChanged();
}

// ---- owner form and fonts ---------------------------------------------------------------------------------

bool TCustomuxTreeListControl::event(QEvent *e)
{
    if (e->type() == QEvent::ParentChange)
        if (QWidget *parent = parentWidget())
            m_ownerFormName = parent->window()->objectName();
    return TCustomuxTreeList::event(e);
}

void TCustomuxTreeListControl::FontChanged()
{
    TUpdateBracket<TCustomuxTreeListControl> update(*this);
    TCustomuxTreeList::FontChanged();
    for (TuxTreeListColumn *c : m_columns)
        c->SyncFont();
}
