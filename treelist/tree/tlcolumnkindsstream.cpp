// The column kinds' settings in form texts: the writers and readers the kind
// parts share, and the plain family's column classes.
#include "treelist/tree/tlcolumnkindsstream.h"

#include <QBuffer>

namespace TuxKindStream {

const char *const kAlignments[3] = {"taLeftJustify", "taRightJustify", "taCenter"};
const char *const kShowButtonStyles[3] = {"sbDefault", "sbAlways", "sbNone"};
const char *const kPopupBorders[4] = {"pbDefault", "pbSingle", "pbFrame3D", "pbFlat"};
const char *const kNullStyles[3] = {"nsUnchecked", "nsInactive", "nsGrayedChecked"};
const char *const kDateButtons[2] = {"btnToday", "btnClear"};
const char *const kDateOnErrors[2] = {"deToday", "deNull"};
const char *const kTimeFormats[3] = {"tfHourMinSec", "tfHourMin", "tfHour"};
const char *const kScrollStyles[4] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
const char *const kCalcButtonStyles[3] = {"bsStandard", "bsFlat", "bsExtraFlat"};
const char *const kEditButtonStyles[4] = {"ebsSimple", "ebsEllipsis", "ebsDown", "ebsGlyph"};
const char *const kEditButtonKinds[3] = {"bkEllipsis", "bkDown", "bkGlyph"};
const char *const kTransparencies[3] = {"gtDefault", "gtOpaque", "gtTransparent"};
const char *const kToolBarAlignments[4] = {"ptaLeft", "ptaRight", "ptaTop", "ptaBottom"};
const char *const kToolBarButtons[7] = {"ptbCut", "ptbCopy", "ptbPaste", "ptbDelete", "ptbLoad", "ptbSave", "ptbCustom"};
const char *const kBlobEditKinds[4] = {"bekMemo", "bekPict", "bekOle", "bekBlob"};
const char *const kBlobPaintStyles[3] = {"bpsDefault", "bpsIcon", "bpsText"};
const char *const kCharCases[3] = {"ecNormal", "ecUpperCase", "ecLowerCase"};
const char *const kValueTypes[2] = {"vtInt", "vtFloat"};

void Bool(P &p, const char *name, bool value, bool def)
{
    if (value != def)
        p.emplace_back(QString::fromLatin1(name), V::Boolean(value));
}

void Int(P &p, const char *name, long long value, long long def)
{
    if (value != def)
        p.emplace_back(QString::fromLatin1(name), V::Integer(value));
}

void Float(P &p, const char *name, double value, double def)
{
    if (value != def)
        p.emplace_back(QString::fromLatin1(name), V::FloatNumber(value));
}

void Text(P &p, const char *name, const QString &value, const QString &def)
{
    if (value != def)
        p.emplace_back(QString::fromLatin1(name), V::String(value));
}

void Strings(P &p, const char *name, const QStringList &value, const QStringList &def)
{
    if (value == def)
        return;
    std::vector<V> items;
    for (const QString &s : value)
        items.push_back(V::String(s));
    p.emplace_back(QString::fromLatin1(name) + QStringLiteral(".Strings"), V::List(std::move(items)));
}

void Picture(P &p, const char *name, const QImage &image)
{
    if (image.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    p.emplace_back(QString::fromLatin1(name) + QStringLiteral(".Data"), V::String(QString::fromLatin1(png.toBase64())));
}

bool Is(const QString &name, const char *expected)
{
    return SameFormName(name, expected);
}

QStringList ReadStrings(const V &value)
{
    if (value.ValueKind != V::vkList)
        RaiseInvalidPropertyValue();
    QStringList out;
    for (const V &item : value.ListItems)
        out << item.AsString();
    return out;
}

QImage ReadPicture(const V &value)
{
    const auto decoded = QByteArray::fromBase64Encoding(value.AsString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QImage image;
    if (!decoded || decoded.decoded.isEmpty() || !image.loadFromData(decoded.decoded, "PNG"))
        RaiseInvalidPropertyValue();
    return image;
}

int ReadNonNegative(const V &value)
{
    const int n = value.AsInteger();
    if (n < 0)
        RaiseInvalidPropertyValue();
    return n;
}

namespace {

P buttonProperties(const TuxEditButton &b)
{
    P p;
    Bool(p, "Default", b.Default(), false);
    if (b.HasGlyph())
        Picture(p, "Glyph", const_cast<TuxEditButton &>(b).Glyph());
    Enum(p, "Kind", b.Kind(), bkEllipsis, kEditButtonKinds);
    Bool(p, "LeftAlignment", b.LeftAlignment(), false);
    Bool(p, "Visible", b.Visible(), true);
    Int(p, "Width", b.Width(), 0);
    return p;
}

} // namespace

V WriteButtons(const TuxEditButtons &buttons)
{
    V v = V::Collection();
    for (int i = 0; i < buttons.Count(); ++i)
        v.CollectionItems.push_back(buttonProperties(*buttons.GetItem(i)));
    return v;
}

bool SameButtons(const TuxEditButtons &a, const TuxEditButtons &b)
{
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i) {
        const P pa = buttonProperties(*a.GetItem(i)), pb = buttonProperties(*b.GetItem(i));
        if (pa.size() != pb.size())
            return false;
        for (size_t k = 0; k < pa.size(); ++k)
            if (pa[k].first != pb[k].first || pa[k].second.Text != pb[k].second.Text
                || pa[k].second.Number != pb[k].second.Number)
                return false;
    }
    return true;
}

void ReadButtons(TuxEditButtons &buttons, const V &value)
{
    if (value.ValueKind != V::vkCollection || value.CollectionItems.size() > size_t(MaxEditButtons))
        RaiseInvalidPropertyValue();
    buttons.Clear();
    for (const auto &item : value.CollectionItems) {
        TuxEditButton *b = buttons.Add();
        for (const auto &[name, v] : item) {
            if (Is(name, "Default")) b->SetDefault(v.AsBoolean());
            else if (Is(name, "Glyph.Data")) {
                const QImage glyph = ReadPicture(v);
                b->SetGlyph(&glyph);
            } else if (Is(name, "Kind")) b->SetKind(FormEnumValue<TuxEditButtonKind>(v, kEditButtonKinds));
            else if (Is(name, "LeftAlignment")) b->SetLeftAlignment(v.AsBoolean());
            else if (Is(name, "Visible")) b->SetVisible(v.AsBoolean());
            else if (Is(name, "Width")) b->SetWidth(ReadNonNegative(v));
            else RaiseUnknownProperty(name);
        }
    }
}

} // namespace TuxKindStream

void RegisterTreeListColumnKindClasses()
{
    using namespace TuxKindStream;
    static const bool done = [] {
        RegisterColumnKindClass<TuxTreeListMemoColumn, MemoPart>(QStringLiteral("TuxTreeListMemoColumn"));
        RegisterColumnKindClass<TuxTreeListDateColumn, DropDownPart, DateColumnPart>(QStringLiteral("TuxTreeListDateColumn"));
        RegisterColumnKindClass<TuxTreeListButtonColumn, DropDownPart, ButtonPart>(QStringLiteral("TuxTreeListButtonColumn"));
        RegisterColumnKindClass<TuxTreeListCheckColumn, CheckPart>(QStringLiteral("TuxTreeListCheckColumn"));
        RegisterColumnKindClass<TuxTreeListImageColumn, DropDownPart, ImagePart>(QStringLiteral("TuxTreeListImageColumn"));
        RegisterColumnKindClass<TuxTreeListSpinColumn, SpinPart>(QStringLiteral("TuxTreeListSpinColumn"));
        RegisterColumnKindClass<TuxTreeListPickColumn, DropDownPart, PickPart>(QStringLiteral("TuxTreeListPickColumn"));
        RegisterColumnKindClass<TuxTreeListCalcColumn, DropDownPart, CalcPart>(QStringLiteral("TuxTreeListCalcColumn"));
        RegisterColumnKindClass<TuxTreeListHyperLinkColumn, HyperLinkPart>(QStringLiteral("TuxTreeListHyperLinkColumn"));
        RegisterColumnKindClass<TuxTreeListTimeColumn, TimeColumnPart>(QStringLiteral("TuxTreeListTimeColumn"));
        RegisterColumnKindClass<TuxTreeListCurrencyColumn, CurrencyPart>(QStringLiteral("TuxTreeListCurrencyColumn"));
        RegisterColumnKindClass<TuxTreeListGraphicColumn, GraphicPart>(QStringLiteral("TuxTreeListGraphicColumn"));
        RegisterColumnKindClass<TuxTreeListBlobColumn, DropDownPart, BlobPart>(QStringLiteral("TuxTreeListBlobColumn"));
        RegisterColumnKindClass<TuxTreeListMRUColumn, DropDownPart, PickPart, MRUPart>(QStringLiteral("TuxTreeListMRUColumn"));
        RegisterColumnKindClass<TuxTreeListWrapperColumn>(QStringLiteral("TuxTreeListWrapperColumn"));
        return true;
    }();
    (void)done;
}
