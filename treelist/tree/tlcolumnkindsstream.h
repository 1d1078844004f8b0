#pragma once
// The column kinds' own settings in form texts, for both families: each part
// below writes the settings of one kind that differ from a new column's
// (compared with a default column of the same class) and reads them back.
// A class registers the parts of its kinds (RegisterColumnKindClass). Events
// are code and image lists are the form's components: neither is written.
//
//     object Grid1colArt: TuxDBGridPickColumn
//       DropDownRows = 12
//       Items.Strings = (
//         'Brief'
//         'Fax')
//     end
#include "treelist/tree/tlcolumnkinds.h"
#include "treelist/tree/tlcolumnkindspicture.h"
#include "treelist/tree/tlcolumnkindstext.h"
#include "treelist/tree/tlcolumnkindsvalue.h"
#include "treelist/tree/tlstream.h"

#include <QImage>
#include <QStringList>

namespace TuxKindStream {

using P = TuxFormProperties;
using V = TuxFormValue;

void Bool(P &p, const char *name, bool value, bool def);
void Int(P &p, const char *name, long long value, long long def);
void Float(P &p, const char *name, double value, double def);
void Text(P &p, const char *name, const QString &value, const QString &def);
// "<name>.Strings" with the texts, unless both lists are equal.
void Strings(P &p, const char *name, const QStringList &value, const QStringList &def);
// "<name>.Data": the picture as PNG in base64, unless it is null.
void Picture(P &p, const char *name, const QImage &image);
template <typename E, std::size_t N>
void Enum(P &p, const char *name, E value, E def, const char *const (&names)[N])
{
    if (value != def)
        p.emplace_back(QString::fromLatin1(name), V::Ident(FormEnumName(value, names)));
}
// A set of bits, bit i named names[i].
template <std::size_t N>
void Bits(P &p, const char *name, unsigned value, unsigned def, const char *const (&names)[N])
{
    if (value == def)
        return;
    QStringList items;
    for (std::size_t i = 0; i < N; ++i)
        if (value & (1u << i))
            items << QString::fromLatin1(names[i]);
    p.emplace_back(QString::fromLatin1(name), V::Set(items));
}

bool Is(const QString &name, const char *expected);
QStringList ReadStrings(const V &value);
QImage ReadPicture(const V &value);
template <std::size_t N>
unsigned ReadBits(const V &value, const char *const (&names)[N])
{
    if (value.ValueKind != V::vkSet)
        RaiseInvalidPropertyValue();
    unsigned bits = 0;
    for (const QString &item : value.Items) {
        std::size_t i = 0;
        while (i < N && !SameFormName(item, names[i]))
            ++i;
        if (i == N)
            RaiseInvalidPropertyValue();
        bits |= 1u << i;
    }
    return bits;
}
int ReadNonNegative(const V &value);

extern const char *const kAlignments[3];
extern const char *const kShowButtonStyles[3];
extern const char *const kPopupBorders[4];
extern const char *const kNullStyles[3];
extern const char *const kDateButtons[2];
extern const char *const kDateOnErrors[2];
extern const char *const kTimeFormats[3];
extern const char *const kScrollStyles[4];
extern const char *const kCalcButtonStyles[3];
extern const char *const kEditButtonStyles[4];
extern const char *const kEditButtonKinds[3];
extern const char *const kTransparencies[3];
extern const char *const kToolBarAlignments[4];
extern const char *const kToolBarButtons[7];
extern const char *const kBlobEditKinds[4];
extern const char *const kBlobPaintStyles[3];
extern const char *const kCharCases[3];
extern const char *const kValueTypes[2];

// The edit buttons as a collection of items with their properties.
V WriteButtons(const TuxEditButtons &buttons);
bool SameButtons(const TuxEditButtons &a, const TuxEditButtons &b);
void ReadButtons(TuxEditButtons &buttons, const V &value);

// ---- the parts, one per kind -------------------------------------------------------------------------

struct DropDownPart
{
    template <class C>
    static void Write(const C &c, const C &d, P &p)
    {
        Picture(p, "ButtonGlyph", c.ButtonGlyph());
        Int(p, "DropDownRows", c.DropDownRows, d.DropDownRows);
        Int(p, "DropDownWidth", c.DropDownWidth, d.DropDownWidth);
        Bool(p, "ImmediateDropDown", c.ImmediateDropDown, d.ImmediateDropDown);
        Bool(p, "ImmediatePopup", c.ImmediatePopup, d.ImmediatePopup);
        Enum(p, "PopupAlignment", c.PopupAlignment, d.PopupAlignment, kAlignments);
        Enum(p, "PopupBorder", c.PopupBorder, d.PopupBorder, kPopupBorders);
        Enum(p, "ShowButtonStyle", c.ShowButtonStyle(), d.ShowButtonStyle(), kShowButtonStyles);
    }
    template <class C>
    static bool Read(C &c, const QString &n, const V &v)
    {
        if (Is(n, "ButtonGlyph.Data")) c.SetButtonGlyph(ReadPicture(v));
        else if (Is(n, "DropDownRows")) c.DropDownRows = ReadNonNegative(v);
        else if (Is(n, "DropDownWidth")) c.DropDownWidth = ReadNonNegative(v);
        else if (Is(n, "ImmediateDropDown")) c.ImmediateDropDown = v.AsBoolean();
        else if (Is(n, "ImmediatePopup")) c.ImmediatePopup = v.AsBoolean();
        else if (Is(n, "PopupAlignment")) c.PopupAlignment = FormEnumValue<TAlignment>(v, kAlignments);
        else if (Is(n, "PopupBorder")) c.PopupBorder = FormEnumValue<TuxPopupBorder>(v, kPopupBorders);
        else if (Is(n, "ShowButtonStyle")) c.SetShowButtonStyle(FormEnumValue<TuxShowButtonStyle>(v, kShowButtonStyles));
        else return false;
        return true;
    }
};

struct CheckPart
{
    template <class C>
    static void Write(const C &c, const C &d, P &p)
    {
        Bool(p, "AllowGrayed", c.AllowGrayed, d.AllowGrayed);
        Bool(p, "Border3D", c.Border3D(), d.Border3D());
        Picture(p, "Glyph", c.Glyph());
        Int(p, "GlyphCount", c.GlyphCount(), d.GlyphCount());
        Enum(p, "ShowNullFieldStyle", c.ShowNullFieldStyle(), d.ShowNullFieldStyle(), kNullStyles);
        // The checked and unchecked texts are always written.
        p.emplace_back(QStringLiteral("ValueChecked"), V::String(c.ValueChecked()));
        Text(p, "ValueGrayed", c.ValueGrayed(), d.ValueGrayed());
        p.emplace_back(QStringLiteral("ValueUnchecked"), V::String(c.ValueUnchecked()));
    }
    template <class C>
    static bool Read(C &c, const QString &n, const V &v)
    {
        if (Is(n, "AllowGrayed")) c.AllowGrayed = v.AsBoolean();
        else if (Is(n, "Border3D")) c.SetBorder3D(v.AsBoolean());
        else if (Is(n, "Glyph.Data")) c.SetGlyph(ReadPicture(v));
        else if (Is(n, "GlyphCount")) c.SetGlyphCount(ReadNonNegative(v));
        else if (Is(n, "ShowNullFieldStyle")) c.SetShowNullFieldStyle(FormEnumValue<TuxShowNullFieldStyle>(v, kNullStyles));
        else if (Is(n, "ValueChecked")) c.SetValueChecked(v.AsString());
        else if (Is(n, "ValueGrayed")) c.SetValueGrayed(v.AsString());
        else if (Is(n, "ValueUnchecked")) c.SetValueUnchecked(v.AsString());
        else return false;
        return true;
    }
};

struct ImagePart
{
    template <class C>
    static void Write(const C &c, const C &d, P &p)
    {
        Bool(p, "DefaultImages", c.DefaultImages(), d.DefaultImages());
        Strings(p, "Descriptions", c.Descriptions(), d.Descriptions());
        Strings(p, "ImageIndexes", c.ImageIndexes(), d.ImageIndexes());
        Bool(p, "Incremental", c.Incremental, d.Incremental);
        Bool(p, "MultiLineText", c.MultiLineText(), d.MultiLineText());
        Bool(p, "ShowDescription", c.ShowDescription(), d.ShowDescription());
        Strings(p, "Values", c.Values(), d.Values());
    }
    template <class C>
    static bool Read(C &c, const QString &n, const V &v)
    {
        if (Is(n, "DefaultImages")) c.SetDefaultImages(v.AsBoolean());
        else if (Is(n, "Descriptions.Strings")) c.SetDescriptions(ReadStrings(v));
        else if (Is(n, "ImageIndexes.Strings")) c.SetImageIndexes(ReadStrings(v));
        else if (Is(n, "Incremental")) c.Incremental = v.AsBoolean();
        else if (Is(n, "MultiLineText")) c.SetMultiLineText(v.AsBoolean());
        else if (Is(n, "ShowDescription")) c.SetShowDescription(v.AsBoolean());
        else if (Is(n, "Values.Strings")) c.SetValues(ReadStrings(v));
        else return false;
        return true;
    }
};

struct SpinPart
{
    template <class C>
    static void Write(const C &c, const C &d, P &p)
    {
        Bool(p, "EditorEnabled", c.EditorEnabled, d.EditorEnabled);
        Float(p, "Increment", c.Increment, d.Increment);
        // Own limits: the data-aware kind's only when assigned and not the field's.
        if constexpr (requires { c.IsMinValueAssigned(); }) {
            if (c.IsMinValueAssigned() && c.MinValue() != c.GetFieldMinValue())
                p.emplace_back(QStringLiteral("MinValue"), V::FloatNumber(c.MinValue()));
            if (c.IsMaxValueAssigned() && c.MaxValue() != c.GetFieldMaxValue())
                p.emplace_back(QStringLiteral("MaxValue"), V::FloatNumber(c.MaxValue()));
        } else {
            Float(p, "MinValue", c.MinValue(), 0);
            Float(p, "MaxValue", c.MaxValue(), 0);
        }
        Enum(p, "ShowButtonStyle", c.ShowButtonStyle(), d.ShowButtonStyle(), kShowButtonStyles);
        Bool(p, "UseCtrlIncrement", c.UseCtrlIncrement, d.UseCtrlIncrement);
        if constexpr (requires { c.ValueType; })
            Enum(p, "ValueType", c.ValueType, d.ValueType, kValueTypes);
    }
    template <class C>
    static bool Read(C &c, const QString &n, const V &v)
    {
        if (Is(n, "EditorEnabled")) c.EditorEnabled = v.AsBoolean();
        else if (Is(n, "Increment")) c.Increment = v.AsFloat();
        else if (Is(n, "MinValue")) c.SetMinValue(v.AsFloat());
        else if (Is(n, "MaxValue")) c.SetMaxValue(v.AsFloat());
        else if (Is(n, "ShowButtonStyle")) c.SetShowButtonStyle(FormEnumValue<TuxShowButtonStyle>(v, kShowButtonStyles));
        else if (Is(n, "UseCtrlIncrement")) c.UseCtrlIncrement = v.AsBoolean();
        else if constexpr (requires { c.ValueType; }) {
            if (Is(n, "ValueType")) c.ValueType = FormEnumValue<TuxValueType>(v, kValueTypes);
            else return false;
        } else return false;
        return true;
    }
};

struct CurrencyPart
{
    template <class C>
    static void Write(const C &c, const C &d, P &p)
    {
        Int(p, "DecimalPlaces", c.DecimalPlaces, d.DecimalPlaces);
        if (c.IsDisplayFormatAssigned())
            p.emplace_back(QStringLiteral("DisplayFormat"), V::String(c.DisplayFormat()));
        Float(p, "MinValue", c.MinValue, 0);
        Float(p, "MaxValue", c.MaxValue, 0);
        Bool(p, "UseThousandSeparator", c.UseThousandSeparator, d.UseThousandSeparator);
        if constexpr (requires { c.Nullable(); }) {
            p.emplace_back(QStringLiteral("Nullable"), V::Boolean(c.Nullable()));
            Text(p, "NullString", c.NullString(), d.NullString());
        }
    }
    template <class C>
    static bool Read(C &c, const QString &n, const V &v)
    {
        if (Is(n, "DecimalPlaces")) c.DecimalPlaces = unsigned(ReadNonNegative(v));
        else if (Is(n, "DisplayFormat")) c.SetDisplayFormat(v.AsString());
        else if (Is(n, "MinValue")) c.MinValue = v.AsFloat();
        else if (Is(n, "MaxValue")) c.MaxValue = v.AsFloat();
        else if (Is(n, "UseThousandSeparator")) c.UseThousandSeparator = v.AsBoolean();
        else if constexpr (requires { c.Nullable(); }) {
            if (Is(n, "Nullable")) c.SetNullable(v.AsBoolean());
            else if (Is(n, "NullString")) c.SetNullString(v.AsString());
            else return false;
        } else return false;
        return true;
    }
};

struct DateColumnPart
{
    template <class C>
    static void Write(const C &c, const C &d, P &p)
    {
        Bits(p, "DateButtons", c.DateButtons, d.DateButtons, kDateButtons);
        Enum(p, "DateOnError", c.DateOnError, d.DateOnError, kDateOnErrors);
        Bool(p, "DateValidation", c.DateValidation, d.DateValidation);
        Bool(p, "SaveTime", c.SaveTime, d.SaveTime);
        Bool(p, "UseEditMask", c.UseEditMask, d.UseEditMask);
    }
    template <class C>
    static bool Read(C &c, const QString &n, const V &v)
    {
        if (Is(n, "DateButtons")) c.DateButtons = TDateButtons(ReadBits(v, kDateButtons));
        else if (Is(n, "DateOnError")) c.DateOnError = FormEnumValue<TDateOnError>(v, kDateOnErrors);
        else if (Is(n, "DateValidation")) c.DateValidation = v.AsBoolean();
        else if (Is(n, "SaveTime")) c.SaveTime = v.AsBoolean();
        else if (Is(n, "UseEditMask")) c.UseEditMask = v.AsBoolean();
        else return false;
        return true;
    }
};

struct TimeColumnPart
{
    template <class C>
    static void Write(const C &c, const C &d, P &p)
    {
        Enum(p, "TimeEditFormat", c.TimeEditFormat, d.TimeEditFormat, kTimeFormats);
        Bool(p, "UseCtrlIncrement", c.UseCtrlIncrement, d.UseCtrlIncrement);
    }
    template <class C>
    static bool Read(C &c, const QString &n, const V &v)
    {
        if (Is(n, "TimeEditFormat")) c.TimeEditFormat = FormEnumValue<TuxTimeEditFormat>(v, kTimeFormats);
        else if (Is(n, "UseCtrlIncrement")) c.UseCtrlIncrement = v.AsBoolean();
        else return false;
        return true;
    }
};

struct MemoPart
{
    template <class C>
    static void Write(const C &c, const C &d, P &p)
    {
        Bool(p, "HideScrollBars", c.HideScrollBars, d.HideScrollBars);
        Enum(p, "ScrollBars", c.ScrollBars, d.ScrollBars, kScrollStyles);
        Bool(p, "WantReturns", c.WantReturns, d.WantReturns);
        Bool(p, "WantTabs", c.WantTabs, d.WantTabs);
        Bool(p, "WordWrap", c.WordWrap, d.WordWrap);
        if constexpr (requires { c.MaxDisplayLength; })
            Int(p, "MaxDisplayLength", c.MaxDisplayLength, d.MaxDisplayLength);
    }
    template <class C>
    static bool Read(C &c, const QString &n, const V &v)
    {
        if (Is(n, "HideScrollBars")) c.HideScrollBars = v.AsBoolean();
        else if (Is(n, "ScrollBars")) c.ScrollBars = FormEnumValue<TScrollStyle>(v, kScrollStyles);
        else if (Is(n, "WantReturns")) c.WantReturns = v.AsBoolean();
        else if (Is(n, "WantTabs")) c.WantTabs = v.AsBoolean();
        else if (Is(n, "WordWrap")) c.WordWrap = v.AsBoolean();
        else if constexpr (requires { c.MaxDisplayLength; }) {
            if (Is(n, "MaxDisplayLength")) c.MaxDisplayLength = v.AsInteger();
            else return false;
        } else return false;
        return true;
    }
};

struct PickPart
{
    template <class C>
    static void Write(const C &c, const C &d, P &p)
    {
        Bool(p, "DropDownListStyle", c.DropDownListStyle, d.DropDownListStyle);
        Strings(p, "Items", c.Items(), d.Items());
        Bool(p, "ItemsSorted", c.ItemsSorted, d.ItemsSorted);
        Bool(p, "CanDeleteText", c.CanDeleteText, d.CanDeleteText);
        Bool(p, "Revertable", c.Revertable, d.Revertable);
    }
    template <class C>
    static bool Read(C &c, const QString &n, const V &v)
    {
        if (Is(n, "DropDownListStyle")) c.DropDownListStyle = v.AsBoolean();
        else if (Is(n, "Items.Strings")) c.SetItems(ReadStrings(v));
        else if (Is(n, "ItemsSorted")) c.ItemsSorted = v.AsBoolean();
        else if (Is(n, "CanDeleteText")) c.CanDeleteText = v.AsBoolean();
        else if (Is(n, "Revertable")) c.Revertable = v.AsBoolean();
        else return false;
        return true;
    }
};

struct MRUPart
{
    template <class C>
    static void Write(const C &c, const C &d, P &p)
    {
        Int(p, "MaxItemCount", c.MaxItemCount, d.MaxItemCount);
        Bool(p, "ShowEllipsis", c.ShowEllipsis(), d.ShowEllipsis());
    }
    template <class C>
    static bool Read(C &c, const QString &n, const V &v)
    {
        if (Is(n, "MaxItemCount")) c.MaxItemCount = ReadNonNegative(v);
        else if (Is(n, "ShowEllipsis")) c.SetShowEllipsis(v.AsBoolean());
        else return false;
        return true;
    }
};

struct CalcPart
{
    template <class C>
    static void Write(const C &c, const C &d, P &p)
    {
        Bool(p, "BeepOnError", c.BeepOnError, d.BeepOnError);
        Enum(p, "ButtonStyle", c.ButtonStyle, d.ButtonStyle, kCalcButtonStyles);
        Int(p, "Precision", c.Precision, d.Precision);
        Bool(p, "QuickClose", c.QuickClose, d.QuickClose);
        Bool(p, "ShowButtonFrame", c.ShowButtonFrame, d.ShowButtonFrame);
    }
    template <class C>
    static bool Read(C &c, const QString &n, const V &v)
    {
        if (Is(n, "BeepOnError")) c.BeepOnError = v.AsBoolean();
        else if (Is(n, "ButtonStyle")) c.ButtonStyle = FormEnumValue<TuxButtonStyle>(v, kCalcButtonStyles);
        else if (Is(n, "Precision")) c.Precision = ReadNonNegative(v);
        else if (Is(n, "QuickClose")) c.QuickClose = v.AsBoolean();
        else if (Is(n, "ShowButtonFrame")) c.ShowButtonFrame = v.AsBoolean();
        else return false;
        return true;
    }
};

struct ButtonPart
{
    // The style and the glyph come before the buttons: both change the first
    // button, and the buttons as written are the last word.
    template <class C>
    static void Write(const C &c, const C &d, P &p)
    {
        Bool(p, "ButtonOnly", c.ButtonOnly(), d.ButtonOnly());
        Enum(p, "EditButtonStyle", c.EditButtonStyle(), d.EditButtonStyle(), kEditButtonStyles);
        Picture(p, "Glyph", c.Glyph());
        if (!SameButtons(c.Buttons(), d.Buttons()))
            p.emplace_back(QStringLiteral("Buttons"), WriteButtons(c.Buttons()));
        Int(p, "ClickKey", c.ClickKey, d.ClickKey);
        Bool(p, "HideEditCursor", c.HideEditCursor(), d.HideEditCursor());
    }
    template <class C>
    static bool Read(C &c, const QString &n, const V &v)
    {
        if (Is(n, "ButtonOnly")) c.SetButtonOnly(v.AsBoolean());
        else if (Is(n, "EditButtonStyle")) c.SetEditButtonStyle(FormEnumValue<TuxEditButtonStyle>(v, kEditButtonStyles));
        else if (Is(n, "Glyph.Data")) c.SetGlyph(ReadPicture(v));
        else if (Is(n, "Buttons")) {
            TuxEditButtons buttons(nullptr);
            ReadButtons(buttons, v);
            c.SetButtons(buttons);
        } else if (Is(n, "ClickKey")) c.ClickKey = TShortCut(ReadNonNegative(v));
        else if (Is(n, "HideEditCursor")) c.SetHideEditCursor(v.AsBoolean());
        else return false;
        return true;
    }
};

struct HyperLinkPart
{
    template <class C>
    static void Write(const C &c, const C &d, P &p)
    {
        Int(p, "EditBackgroundColor", uint32_t(c.EditBackgroundColor()), uint32_t(d.EditBackgroundColor()));
        Int(p, "EditFontColor", uint32_t(c.EditFontColor()), uint32_t(d.EditFontColor()));
        Bool(p, "SingleClick", c.SingleClick(), d.SingleClick());
        Int(p, "StartKey", c.StartKey, d.StartKey);
    }
    template <class C>
    static bool Read(C &c, const QString &n, const V &v)
    {
        auto colour = [&] {
            if (v.ValueKind != V::vkInteger || v.Number < 0 || v.Number > 0xFFFFFFFFLL)
                RaiseInvalidPropertyValue();
            return TColor(uint32_t(v.Number));
        };
        if (Is(n, "EditBackgroundColor")) c.SetEditBackgroundColor(colour());
        else if (Is(n, "EditFontColor")) c.SetEditFontColor(colour());
        else if (Is(n, "SingleClick")) c.SetSingleClick(v.AsBoolean());
        else if (Is(n, "StartKey")) c.StartKey = TShortCut(ReadNonNegative(v));
        else return false;
        return true;
    }
};

struct GraphicPart
{
    template <class C>
    static void Write(const C &c, const C &d, P &p)
    {
        Bool(p, "Center", c.Center(), d.Center());
        Text(p, "CustomFilter", c.CustomFilter, d.CustomFilter);
        Bool(p, "CustomGraphic", c.CustomGraphic(), d.CustomGraphic());
        Bool(p, "DblClickActivate", c.DblClickActivate, d.DblClickActivate);
        Enum(p, "GraphicTransparency", c.GraphicTransparency(), d.GraphicTransparency(), kTransparencies);
        const TuxPopupToolBarWindow &bar = c.PopupToolBar(), &def = d.PopupToolBar();
        Enum(p, "PopupToolBar.Alignment", bar.Alignment, def.Alignment, kToolBarAlignments);
        Bits(p, "PopupToolBar.Buttons", bar.Buttons, def.Buttons, kToolBarButtons);
        Text(p, "PopupToolBar.CustomButtonCaption", bar.CustomButtonCaption, def.CustomButtonCaption);
        Picture(p, "PopupToolBar.CustomButtonGlyph", bar.CustomButtonGlyph);
        Bool(p, "PopupToolBar.IsPopupMenu", bar.IsPopupMenu, def.IsPopupMenu);
        Bool(p, "PopupToolBar.ShowCaptions", bar.ShowCaptions, def.ShowCaptions);
        Bool(p, "PopupToolBar.Visible", bar.Visible, def.Visible);
        Bool(p, "PopupToolbarPosStored", c.PopupToolbarPosStored(), d.PopupToolbarPosStored());
        Bool(p, "QuickDraw", c.QuickDraw(), d.QuickDraw());
        Bool(p, "ShadowSelection", c.ShadowSelection(), d.ShadowSelection());
        Bool(p, "Stretch", c.Stretch(), d.Stretch());
    }
    template <class C>
    static bool Read(C &c, const QString &n, const V &v)
    {
        if (n.startsWith(QLatin1String("PopupToolBar."), Qt::CaseInsensitive)) {
            TuxPopupToolBarWindow bar = c.PopupToolBar();
            const QString part = n.mid(13);
            if (Is(part, "Alignment")) bar.Alignment = FormEnumValue<TuxPopupToolBarAlignment>(v, kToolBarAlignments);
            else if (Is(part, "Buttons")) bar.Buttons = TuxPopupToolBarButtons(ReadBits(v, kToolBarButtons));
            else if (Is(part, "CustomButtonCaption")) bar.CustomButtonCaption = v.AsString();
            else if (Is(part, "CustomButtonGlyph.Data")) bar.CustomButtonGlyph = ReadPicture(v);
            else if (Is(part, "IsPopupMenu")) bar.IsPopupMenu = v.AsBoolean();
            else if (Is(part, "ShowCaptions")) bar.ShowCaptions = v.AsBoolean();
            else if (Is(part, "Visible")) bar.Visible = v.AsBoolean();
            else return false;
            c.SetPopupToolBar(bar);
            return true;
        }
        if (Is(n, "Center")) c.SetCenter(v.AsBoolean());
        else if (Is(n, "CustomFilter")) c.CustomFilter = v.AsString();
        else if (Is(n, "CustomGraphic")) c.SetCustomGraphic(v.AsBoolean());
        else if (Is(n, "DblClickActivate")) c.DblClickActivate = v.AsBoolean();
        else if (Is(n, "GraphicTransparency")) c.SetGraphicTransparency(FormEnumValue<TuxGraphicEditTransparency>(v, kTransparencies));
        else if (Is(n, "PopupToolbarPosStored")) c.SetPopupToolbarPosStored(v.AsBoolean());
        else if (Is(n, "QuickDraw")) c.SetQuickDraw(v.AsBoolean());
        else if (Is(n, "ShadowSelection")) c.SetShadowSelection(v.AsBoolean());
        else if (Is(n, "Stretch")) c.SetStretch(v.AsBoolean());
        else return false;
        return true;
    }
};

struct BlobPart
{
    template <class C>
    static void Write(const C &c, const C &d, P &p)
    {
        Bool(p, "AlwaysSaveText", c.AlwaysSaveText, d.AlwaysSaveText);
        if constexpr (requires { c.BlobEditKind; })
            Enum(p, "BlobEditKind", c.BlobEditKind, d.BlobEditKind, kBlobEditKinds);
        Enum(p, "BlobPaintStyle", c.BlobPaintStyle(), d.BlobPaintStyle(), kBlobPaintStyles);
        Int(p, "MaxDisplayLength", c.MaxDisplayLength, d.MaxDisplayLength);
        Enum(p, "MemoCharCase", c.MemoCharCase, d.MemoCharCase, kCharCases);
        Bool(p, "MemoHideScrollBars", c.MemoHideScrollBars, d.MemoHideScrollBars);
        Int(p, "MemoMaxLength", c.MemoMaxLength, d.MemoMaxLength);
        Bool(p, "MemoOEMConvert", c.MemoOEMConvert, d.MemoOEMConvert);
        Enum(p, "MemoScrollBars", c.MemoScrollBars, d.MemoScrollBars, kScrollStyles);
        Bool(p, "MemoSelectionBar", c.MemoSelectionBar, d.MemoSelectionBar);
        Bool(p, "MemoWantReturns", c.MemoWantReturns, d.MemoWantReturns);
        Bool(p, "MemoWantTabs", c.MemoWantTabs, d.MemoWantTabs);
        Bool(p, "MemoWordWrap", c.MemoWordWrap, d.MemoWordWrap);
        Bool(p, "PictureAutoSize", c.PictureAutoSize, d.PictureAutoSize);
        Text(p, "PictureFilter", c.PictureFilter, d.PictureFilter);
        Enum(p, "PictureTransparency", c.PictureTransparency, d.PictureTransparency, kTransparencies);
        Int(p, "PopupHeight", c.PopupHeight, d.PopupHeight);
        Int(p, "PopupWidth", c.PopupWidth, d.PopupWidth);
        Bool(p, "ShowExPopupItems", c.ShowExPopupItems, d.ShowExPopupItems);
        Bool(p, "ShowPicturePopup", c.ShowPicturePopup, d.ShowPicturePopup);
        Bool(p, "SizeablePopup", c.SizeablePopup, d.SizeablePopup);
    }
    template <class C>
    static bool Read(C &c, const QString &n, const V &v)
    {
        if (Is(n, "AlwaysSaveText")) c.AlwaysSaveText = v.AsBoolean();
        else if (Is(n, "BlobPaintStyle")) c.SetBlobPaintStyle(FormEnumValue<TuxBlobPaintStyle>(v, kBlobPaintStyles));
        else if (Is(n, "MaxDisplayLength")) c.MaxDisplayLength = v.AsInteger();
        else if (Is(n, "MemoCharCase")) c.MemoCharCase = FormEnumValue<TEditCharCase>(v, kCharCases);
        else if (Is(n, "MemoHideScrollBars")) c.MemoHideScrollBars = v.AsBoolean();
        else if (Is(n, "MemoMaxLength")) c.MemoMaxLength = ReadNonNegative(v);
        else if (Is(n, "MemoOEMConvert")) c.MemoOEMConvert = v.AsBoolean();
        else if (Is(n, "MemoScrollBars")) c.MemoScrollBars = FormEnumValue<TScrollStyle>(v, kScrollStyles);
        else if (Is(n, "MemoSelectionBar")) c.MemoSelectionBar = v.AsBoolean();
        else if (Is(n, "MemoWantReturns")) c.MemoWantReturns = v.AsBoolean();
        else if (Is(n, "MemoWantTabs")) c.MemoWantTabs = v.AsBoolean();
        else if (Is(n, "MemoWordWrap")) c.MemoWordWrap = v.AsBoolean();
        else if (Is(n, "PictureAutoSize")) c.PictureAutoSize = v.AsBoolean();
        else if (Is(n, "PictureFilter")) c.PictureFilter = v.AsString();
        else if (Is(n, "PictureTransparency")) c.PictureTransparency = FormEnumValue<TuxGraphicEditTransparency>(v, kTransparencies);
        else if (Is(n, "PopupHeight")) c.PopupHeight = ReadNonNegative(v);
        else if (Is(n, "PopupWidth")) c.PopupWidth = ReadNonNegative(v);
        else if (Is(n, "ShowExPopupItems")) c.ShowExPopupItems = v.AsBoolean();
        else if (Is(n, "ShowPicturePopup")) c.ShowPicturePopup = v.AsBoolean();
        else if (Is(n, "SizeablePopup")) c.SizeablePopup = v.AsBoolean();
        else if constexpr (requires { c.BlobEditKind; }) {
            if (Is(n, "BlobEditKind")) c.BlobEditKind = FormEnumValue<TuxBlobEditKind>(v, kBlobEditKinds);
            else return false;
        } else return false;
        return true;
    }
};

} // namespace TuxKindStream

// Registers a column class with the parts of its kinds, after the properties
// of its base family (baseWrite, baseRead: the family's own, may be empty).
template <class C, class... Parts>
void RegisterColumnKindClass(const QString &name,
                             void (*baseWrite)(const TuxTreeListColumn &, TuxFormProperties &) = nullptr,
                             bool (*baseRead)(TuxTreeListColumn &, const QString &, const TuxFormValue &) = nullptr)
{
    RegisterTreeListColumnClass<C>(
        name,
        [baseWrite](const TuxTreeListColumn &column, TuxFormProperties &props) {
            if (baseWrite)
                baseWrite(column, props);
            const C &c = static_cast<const C &>(column);
            const C d{};
            (void)c;
            (void)d;
            (Parts::template Write<C>(c, d, props), ...);
        },
        [baseRead](TuxTreeListColumn &column, const QString &property, const TuxFormValue &value) {
            C &c = static_cast<C &>(column);
            (void)c;
            return (Parts::template Read<C>(c, property, value) || ...) || (baseRead && baseRead(column, property, value));
        });
}

// The plain family's column classes in form texts.
void RegisterTreeListColumnKindClasses();
