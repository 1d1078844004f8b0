#pragma once
// Token kinds of the HTML tokenizer and the codes of attribute names.

// Start symbols of the tags in table order (1..66); the first 49 have an end
// symbol, EndSym(start). Besides the tags: text, a single control character, an
// unknown tag, the end of input and, inside TEXTAREA and SCRIPT, a line end.
enum Symb : int {
    NoSy = 0,
    HtmlSy, TitleSy, BodySy, HeadSy, BSy, ISy, HeadingSy, EmSy, StrongSy, USy, CiteSy, VarSy, TTSy, CodeSy, KbdSy, SampSy,
    OLSy, ULSy, DirSy, MenuSy, DLSy, ASy, AddressSy, BlockQuoteSy, PreSy, CenterSy, TableSy, TDSy, THSy, CaptionSy, FormSy, TextAreaSy,
    SelectSy, OptionSy, FontSy, SubSy, SupSy, BigSy, SmallSy, PSy, MapSy, FrameSetSy, NoFramesSy, ScriptSy, DivSy, SSy, StrikeSy, TRSy, NoBrSy,
    LISy, BRSy, HRSy, DDSy, DTSy, ImageSy, BaseSy, ButtonSy, InputSy, SelectedSy, BaseFontSy, AreaSy, FrameSy, BgSoundSy, WrapSy, MetaSy, WbrSy,
    TextSy = 200, OtherChar, CommandSy, EofSy, EolSy,
};

constexpr int TagCount = 66;
constexpr int TagsWithEnd = 49;
constexpr int EndSymOffset = 100;

constexpr Symb EndSym(Symb start) { return Symb(start + EndSymOffset); }
constexpr bool IsEndSym(int sym) { return sym > EndSymOffset && sym <= EndSymOffset + TagsWithEnd; }

// Attribute name codes.
enum AttrSymb : int {
    HrefSy = 62, NameSy, SrcSy, AltSy, AlignSy, TextAttrSy, BGColorSy, LinkSy, BackgroundSy, ColSpanSy, RowSpanSy,
    BorderSy, CellPaddingSy, CellSpacingSy, VAlignSy, WidthSy, StartSy, ValueSy, TypeSy, CheckBoxSy, RadioSy,
    MethodSy, ActionSy, CheckedSy, SizeSy, MaxLengthSy, ColsSy, RowsSy, MultipleSy, SelectedAttrSy, FaceSy,
    ColorSy, TranspSy, ClearSy, IsMapSy, BorderColorSy, UseMapSy,
    ShapeSy = 136, CoordsSy, NoHrefSy, HeightSy, PlainSy,
    TargetSy = 145, NoResizeSy, ScrollingSy, HSpaceSy, LanguageSy, FrameBorderSy, MarginWidthSy, MarginHeightSy,
    LoopSy, OnClickSy, WrapAttrSy, NoShadeSy, HttpEqSy, ContentSy, EncTypeSy, VLinkSy, OLinkSy, ActiveSy,
    VSpaceSy, NoWrapSy,
    UnknownAttrSy = 255,
};

// Horizontal alignment of floats, rules and cells (left is 1, right 3).
enum JustifyType : int { NoJustify = 0, Left = 1, Centered = 2, Right = 3, FullJustify = 4 };
