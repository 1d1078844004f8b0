#pragma once
// Images of the document: inline or floating objects inside a text section, how
// they find their picture, how their size is decided and how they are painted.
#include "htmlview/htmldocument.h"

#include <QImage>
#include <memory>

// Alignment of a floating object.
enum TObjAlign : int { ATop = 0, AMiddle = 1, ABottom = 2, ALeft = 3, ARight = 4 };

class TFloatingObj
{
public:
    virtual ~TFloatingObj() = default;
    int Pos = 0;            // text index of the placeholder
    int ImageHeight = 0;    // laid out, + 2 with a link border
    int ImageWidth = 0;
    TObjAlign ObjAlign = ABottom;
    int Indent = 0;         // X offset given by float placement
    int HSpace = 0;
    int VSpace = 0;
    int FloatY = 0;         // document Y where float placement put it
    bool Floating() const { return ObjAlign == ALeft || ObjAlign == ARight; }
};

class TImageObj : public TFloatingObj
{
public:
    TImageObj(int Position, const TAttributeList &Attributes);
    ~TImageObj() override;

    QString Source;
    QString Alt;
    int SpecHeight = 0, SpecWidth = 0;
    bool PercentWidth = false;
    bool NoBorder = false;
    bool Transparent = false;
    bool IsMap = false;
    bool UsesMap = false;
    QString MapName;
    bool HoverAnimated = false;
    QImage Image;                           // a still picture ...
    std::unique_ptr<TGIFImage> Animation;   // ... or a private copy of an animation
    QImage Mask;
    TransparencyKind Transp = NotTransp;
    bool ImageKnown = false;
    bool HasLinkBorder = false;
    bool Fetched = false;
    bool Broken = false;
    bool Delayed = false;
    TCell *MyCell = nullptr;
    TSectionList *ParentSectionList = nullptr;
    bool Hovered = false;
    bool Drawn = false;
    int DrawX = 0, DrawY = 0;
    QString CacheKey;                       // the cache entry this image uses
    bool SourceIsFile = false;              // Source is a file path, not a URL
    TImageFormControlObj *FormControl = nullptr; // the image input it stands for

    // Fetches the picture when needed and decides the size.
    void LayOut(TSectionList *List, THtmlMetrics &Metrics, int AvailableWidth, TFontObj *Font);
    void Paint(QPainter &Canvas, int X, TFontObj *Font, int LineBaseline, int LineDescent, int TextHeight, int LineTop);
    void SetHover(bool Flag);
    bool IsPlaceholder() const;

private:
    void Fetch(TSectionList *List);
};

// The size of the ALT text box of a placeholder in the font "Arial" 8 points.
QSize AltTextSize(const QString &Alt);
