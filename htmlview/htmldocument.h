#pragma once
// The document model of the HTML viewer: the block protocol every block
// implements, the cell (an ordered list of blocks, also used for table cells)
// and the section list (the cell of the whole document with its settings).
//
// Y values are document coordinates (0 at the top, before scrolling); X values
// are pixels of the paint surface. Every character a block holds has a document
// position (its index over all blocks) and a source position (byte in the file).
#include "htmlview/htmlfonts.h"
#include "htmlview/htmlforms.h"
#include "htmlview/htmlsupport.h"
#include "htmlview/imagecache.h"
#include "platform/runtime/exception.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TCell;
class TFloatingObj;

// An error of one block's layout (a table with too many columns): the block is
// dropped and the message reported after the layout.
class EProcessError : public Exception
{
public:
    using Exception::Exception;
};

class TImageObj;
class TSectionList;

// The indent manager of a cell: list levels and floats (see IndentManagerBasic),
// plus the placing of floating images.
class IndentManager : public IndentManagerBasic
{
public:
    void PlaceFloat(int Y, TFloatingObj *Image);
};

// Where a document position lies on the screen.
struct TCaretInfo {
    int X = 0;
    int Y = 0;          // top of the line
    int Height = 0;     // line height
    bool InText = false;
    TCell *Cell = nullptr;
};

class TSectionBase
{
public:
    explicit TSectionBase(TSectionList *List) : ParentSectionList(List) {}
    virtual ~TSectionBase() = default;
    TSectionBase(const TSectionBase &) = delete;
    TSectionBase &operator=(const TSectionBase &) = delete;

    TSectionList *ParentSectionList;
    int SectionHeight = 0;
    int DrawHeight = 0;
    int YValue = 0;
    int StartCurs = 0;
    int Len = 0;          // document positions the block holds

    virtual void CopySelection(QString &Out) { (void)Out; }
    virtual int LayOut(THtmlMetrics &Metrics, int Y, int &Curs, int &MaxWidth, IndentManager &IMgr);
    virtual int Paint(QPainter &Canvas, const QRect &Clip, IndentManager &IMgr, int X, int Y);
    virtual bool HitLink(int X, int Y, TUrlTarget &Url) { (void)X, (void)Y, (void)Url; return false; }
    virtual bool HitImage(int X, int Y, int &IX, int &IY, TImageObj *&Obj) { (void)X, (void)Y, (void)IX, (void)IY, (void)Obj; return false; }
    virtual int CursorAtPoint(THtmlMetrics &Metrics, int X, int Y, TCaretInfo &Caret) { (void)Metrics, (void)X, (void)Y, (void)Caret; return -1; }
    virtual int FindText(int From, const QString &Text, bool MatchCase) { (void)From, (void)Text, (void)MatchCase; return -1; }
    virtual int DocToSourcePos(int DocPos) { (void)DocPos; return -1; }
    virtual int SourceToDocPos(int SourcePos, bool Prev) { (void)SourcePos, (void)Prev; return -1; }
    virtual bool CursorToPoint(THtmlMetrics &Metrics, int Cursor, int &X, int &Y) { (void)Metrics, (void)Cursor, (void)X, (void)Y; return false; }
    virtual bool CharAt(int Pos, char16_t &Ch) { (void)Pos, (void)Ch; return false; }
    virtual void RefreshFonts() { ParentChanged(); }
    virtual void ParentChanged() {}
    virtual void WidthRange(THtmlMetrics &Metrics, int &Min, int &Max) { (void)Metrics; Min = Max = 0; }
    // Moves a laid-out block down by dY pixels and on by dCurs document
    // positions, as a layout there would have placed it.
    virtual void MoveBy(int dY, int dCurs)
    {
        YValue += dY;
        StartCurs += dCurs;
    }
};

class TCell
{
public:
    explicit TCell(TSectionList *List) : MasterList(List) {}
    virtual ~TCell() = default;

    TSectionList *MasterList;
    std::vector<std::unique_ptr<TSectionBase>> Blocks;
    int YValue = 0;
    int StartCurs = 0;
    int Len = 0;
    IndentManager IMgr;
    bool HasBackground = false;
    quint32 BkColor = 0;

    int Count() const { return int(Blocks.size()); }
    TSectionBase *Block(int i) const { return Blocks[size_t(i)].get(); }
    // Appends a block; a text section is finished and told its section list.
    void AddBlock(std::unique_ptr<TSectionBase> Block);

    int LayOut(THtmlMetrics &Metrics, int Y, int &Curs, int &MaxWidth, int Width);
    int Paint(QPainter &Canvas, const QRect &Clip, int X, int Y, int Width);
    void WidthRange(THtmlMetrics &Metrics, int &Min, int &Max);
    bool HitLink(int X, int Y, TUrlTarget &Url);
    bool HitImage(int X, int Y, int &IX, int &IY, TImageObj *&Obj);
    int CursorAtPoint(THtmlMetrics &Metrics, int X, int Y, TCaretInfo &Caret);
    int FindText(int From, const QString &Text, bool MatchCase);
    int DocToSourcePos(int DocPos);
    int SourceToDocPos(int SourcePos, bool Prev);
    bool CursorToPoint(THtmlMetrics &Metrics, int Cursor, int &X, int &Y);
    bool CharAt(int Pos, char16_t &Ch);
    void CopySelection(QString &Out);
    void RefreshFonts();
    // False when the cell holds nothing but empty text sections.
    bool HasContent() const;
    void MoveBy(int dY, int dCurs);
};

// The request of a picture by the host: returns a stream with the picture's
// data, PendingImageStream() for one that comes later, or null.
using TGetImageEvent = std::function<QIODevice *(const QString &Name)>;

class TSectionList : public TCell
{
public:
    TSectionList();
    ~TSectionList() override;

    // ---- defaults ----
    QString FontName = QStringLiteral("Times New Roman");
    QString PreFontName = QStringLiteral("Courier New");
    int DefFontSize = 12;
    int Charset = 0;
    quint32 FontColor = 0;               // black
    quint32 LinkColor = 0xFF0000;        // blue
    quint32 VisitedColor = 0x800080;     // purple
    quint32 HotSpotColor = 0xFF0000;
    bool HoverOn = false;
    bool LinkUnderline = true;
    bool ShowDummyCaret = false;
    bool ShowImages = true;
    quint32 Background = 0xFFFFFF;
    std::function<void(quint32)> OnBackgroundChange;

    // ---- state ----
    int YOff = 0;
    int SelB = 0, SelE = 0;
    QString BackgroundName;
    QImage BackgroundBitmap, BackgroundMask;
    bool BackgroundTried = false;
    TFreeList<TMapItem> MapList;
    std::vector<TFontObj *> LinkList;         // every link run
    std::vector<TImageObj *> AnimList;        // running animations
    std::vector<std::pair<QString, void *>> MissingImages;
    TFontObj *ActiveLink = nullptr;
    TImageObj *ActiveImage = nullptr;
    TGetImageEvent OnImageRequest;
    std::function<QString(const QString &)> ExpandName;
    // Messages collected during layout; reported once after it ends.
    QStringList LayoutErrors;
    std::function<void(const QString &)> OnLayoutError;
    // ---- forms ----
    TFreeList<ThtmlForm> HtmlFormList;
    std::vector<TFormControlObj *> FormControlList;  // every control, in document order
    QWidget *ControlParent = nullptr;                // the viewer; null without a window
    QPoint ControlOffset;                            // of the paint area in the parent
    std::function<void(ThtmlForm *, const QStringList &)> SubmitForm;
    std::function<void(TFormControlObj *, const QString &)> ObjectClick;
    std::function<void(TFormControlObj *)> ControlEnter;
    // Hides the controls the last paint did not place.
    void HideControls();
    int ClientHeight = 0;     // of the viewer, for percentage table heights
    int MarginHeight = 5;

    void Clear();
    void SetDefaults(const QString &Font, const QString &PreFont, bool HoverActive, quint32 Bk, quint32 Over,
                     quint32 Visited, quint32 Link, quint32 Text, int Size);
    void SetBackground(quint32 Colour);
    void SetBackgroundImage(const QString &Name);
    void SetYOffset(int Y);
    void ClearHover();
    // The picture of Name: from the cache, through OnImageRequest or from the
    // file. Null when there is none; Delayed when it comes later.
    TBitmapItem *GetImage(const QString &Name, TransparencyKind &Transparent, bool &Delayed, bool &FromCache);
    const QImage &GetBackgroundBitmap();
    int HeightBefore(int N) const;
    QString SelectionText();

    // Lays out the whole document; the messages of the layout are reported
    // through OnLayoutError, each once, after it.
    int DoLayout(THtmlMetrics &Metrics, int Width, int &MaxWidth);
    int DoPaint(QPainter &Canvas, const QRect &Clip, int X, int Y, int Width);
};
