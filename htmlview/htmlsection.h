#pragma once
// Text sections: one paragraph of flowing text with its font runs and images,
// its line breaking, painting and hit testing; the preformatted line and the
// list items.
#include "htmlview/htmldocument.h"
#include "htmlview/htmlimage.h"

#include <QByteArray>
#include <memory>
#include <vector>

// Characters of the text buffer with a meaning of their own.
constexpr char16_t FormPlaceholder = 2;
constexpr char16_t ImagePlaceholder = 4;
constexpr char16_t NoBreakMarker = 5;
constexpr char16_t NoBreakFormPlaceholder = 6;
constexpr char16_t NoBreakImagePlaceholder = 7;
constexpr char16_t NoBreakSpace = 160;

struct LineRec {
    int Start = 0;        // text index of the first character
    int SpaceBefore = 0;
    int SpaceAfter = 0;
    int LineHt = 0;
    int DrawHeight = 0;
    int Ln = 0;           // characters
    int Descent = 0;
    int LineIndent = 0;   // X of the first character
    int DrawX = 0, DrawY = 0;
    int FloatTop = 0;     // document Y of the line's top, for floats that started it
    std::vector<TImageObj *> StartFloats, LaterFloats;
};

struct IndexObj {
    int Pos;
    int Index;
};

enum TListType : int { ltNone = 0, ltOrdered = 1, ltBulleted = 2, ltDefinition = 3 };

// What the parser hands to a new section.
struct TSectionStyle {
    uchar Style = 0;       // THtmlFontStyle bits OR-ed into every font change
    int SScript = 0;       // 0 none, 1 sub, 2 super
};

class TSection : public TSectionBase
{
public:
    TSection(TCell *Cell, int Level, const TMyFont &Font, const TUrlTarget *Url, int Justify,
             const TSectionStyle &Style = {});
    ~TSection() override;

    // ---- filling ----
    void AppendToken(const TokenObj &T);
    void AppendChar(char16_t Ch, int SourcePos);
    void SetRunFont(const TMyFont &Font, const TSectionStyle &Style);
    // Start (a link target given) or end (null) of a link run.
    void SetRunLink(const TMyFont &Font, const TSectionStyle &Style, const TUrlTarget *Target);
    TImageObj *AppendImage(const TAttributeList &Attributes, TCell *Cell, int TagPos, bool NoBreak);
    // The control of an INPUT, SELECT or TEXTAREA tag, registered with Form. A
    // hidden input takes no place in the text; an image input is an image.
    TFormControlObj *AppendControl(Symb Sy, const TAttributeList &Attributes, int TagPos, ThtmlForm *Form,
                                   bool NoBreak);
    int EnsureLine(int TagPos);
    void ReadClear(const TAttributeList &Attributes);
    virtual void Finish();

    // ---- the block protocol ----
    void CopySelection(QString &Out) override;
    int LayOut(THtmlMetrics &Metrics, int Y, int &Curs, int &MaxWidth, IndentManager &IMgr) override;
    int Paint(QPainter &Canvas, const QRect &Clip, IndentManager &IMgr, int X, int Y) override;
    bool HitLink(int X, int Y, TUrlTarget &Url) override;
    bool HitImage(int X, int Y, int &IX, int &IY, TImageObj *&Obj) override;
    int CursorAtPoint(THtmlMetrics &Metrics, int X, int Y, TCaretInfo &Caret) override;
    int FindText(int From, const QString &Text, bool MatchCase) override;
    int DocToSourcePos(int DocPos) override;
    int SourceToDocPos(int SourcePos, bool Prev) override;
    bool CursorToPoint(THtmlMetrics &Metrics, int Cursor, int &X, int &Y) override;
    bool CharAt(int Pos, char16_t &Ch) override;
    void RefreshFonts() override;
    void ParentChanged() override;
    void WidthRange(THtmlMetrics &Metrics, int &Min, int &Max) override;
    void MoveBy(int dY, int dCurs) override;

    QString Buff;                    // UTF-16: a character outside the BMP takes two units
    std::vector<int> SIndexList;     // source positions while filling
    std::vector<IndexObj> Index;     // built when finished
    TFontList Fonts;
    std::vector<std::unique_ptr<TImageObj>> Images;
    std::vector<TFormControlObj *> FormControls; // owned by their forms
    std::vector<LineRec> Lines;
    int ListLevel = 0;
    int IndentStep = 35;             // 15 for an item outside any list
    TMyFont FirstFont;
    TListType ListType = ltNone;
    int Justify = 1;
    int ClearAttr = 0;               // 0 none, 1 left, 2 right, 3 both
    int FirstLineIndent = 0;
    TCell *OwnerCell;
    bool Finished = false;

    int Leng() const { return int(Buff.size()); }
    char16_t Unit(int I) const { return Buff.at(I).unicode(); }
    // I moved back to the start of its character when it points at the second
    // half of a surrogate pair.
    int CharStart(int I) const
    {
        return I > 0 && I < Leng() && Buff.at(I).isLowSurrogate() && Buff.at(I - 1).isHighSurrogate() ? I - 1 : I;
    }
    int Indent() const { return ListLevel * IndentStep; }
    TImageObj *ImageAt(int Index) const;
    TFormControlObj *ControlAt(int Index) const;

protected:
    virtual int AvailableWidth(IndentManager &IMgr, int Y) const;
    virtual void PaintListMark(QPainter &Canvas, const LineRec &Line, int X, int Y);
    void AppendRaw(const char16_t *Text, const int *Positions, int Count);
    int ClearSpace(IndentManager &IMgr, int Y) const;
    int PieceWidth(THtmlMetrics &Metrics, int From, int To);
    int FindCountThatFits(THtmlMetrics &Metrics, int Width, int Start, int Y, IndentManager &IMgr, LineRec &Line);
    void FinishLine(THtmlMetrics &Metrics, LineRec &Line, int &Y, IndentManager &IMgr);
    int NextSpecial(int From, int To) const;
    int SourcePosOf(int TextIndex) const;
};

// One line of preformatted text (or of a plain text file): no folding of spaces
// and no wrapping.
class TPreFormated : public TSection
{
public:
    using TSection::TSection;
    void WidthRange(THtmlMetrics &Metrics, int &Min, int &Max) override;
    int LayOut(THtmlMetrics &Metrics, int Y, int &Curs, int &MaxWidth, IndentManager &IMgr) override;
    void AppendPre(const TokenObj &T);

protected:
    int AvailableWidth(IndentManager &IMgr, int Y) const override;
};

class TUListItem : public TSection
{
public:
    TUListItem(TCell *Cell, int Level, const TMyFont &Font, const TUrlTarget *Url, bool Plain, int Step = 35);
    bool Plain;

protected:
    void PaintListMark(QPainter &Canvas, const LineRec &Line, int X, int Y) override;
};

class TOListItem : public TSection
{
public:
    TOListItem(TCell *Cell, int Level, const TMyFont &Font, const TUrlTarget *Url, int Number, char Type);
    int ItemNumber;
    char NumType;

protected:
    void PaintListMark(QPainter &Canvas, const LineRec &Line, int X, int Y) override;
};

class TDListItem : public TSection
{
public:
    TDListItem(TCell *Cell, int Level, const TMyFont &Font, const TUrlTarget *Url);
};

// The text an ordered item shows for its number: "A" and "a" letters (beyond
// 26 stays Z), "I" and "i" roman numerals up to 20, any other type decimal; a
// number below 1 shows in decimal.
QByteArray ListNumberText(int Number, char Type);
