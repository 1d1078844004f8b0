#pragma once
// Fonts of the HTML viewer's document model and the narrow interface through
// which layout measures text, so that layout runs without a window.
#include "htmlview/htmlsupport.h"

#include <QByteArray>
#include <QFont>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class TSection;
class TSectionList;

enum THtmlFontStyle : uchar { hfsBold = 1, hfsItalic = 2, hfsUnderline = 4, hfsStrikeOut = 8 };

// A font of the document: the platform's description plus the nominal size (the
// size at a default size of 12) and the fixed-pitch flag.
class TMyFont
{
public:
    QString Name = QStringLiteral("Times New Roman");
    int Size = 12;            // points
    int NominalSize = 12;
    uchar Style = 0;          // THtmlFontStyle bits
    quint32 Color = 0;        // colour word, red in the low byte
    bool Fixed = false;
    int Charset = 0;
    // Set by a FONT tag: the colour and the face are the run's own and stay
    // when the document's defaults are applied again.
    bool OwnColor = false;
    bool OwnName = false;

    // Nominal size and the real size DefFontSize x Size / 12.
    void SetNominalSize(int DefFontSize, int NominalPoints);
    QFont ToQFont() const;    // pixel size for 96 dots per inch
    bool operator==(const TMyFont &o) const;
};

// Text measures of one font.
struct THtmlFontInfo {
    int LineHeight = 0; // text height plus external leading
    int TextHeight = 0;
    int Descent = 0;
    int Overhang = 0;
};

// What layout needs of a font: its measures and the width of text in it
// (UTF-16; a surrogate pair is one character).
class THtmlMetrics
{
public:
    virtual ~THtmlMetrics() = default;
    virtual THtmlFontInfo Info(const TMyFont &Font) = 0;
    virtual int TextWidth(const TMyFont &Font, const QChar *Text, int Count) = 0;
};

// The screen's measures through Qt, cached per font.
class TQtHtmlMetrics : public THtmlMetrics
{
public:
    THtmlFontInfo Info(const TMyFont &Font) override;
    int TextWidth(const TMyFont &Font, const QChar *Text, int Count) override;

private:
    struct Entry;
    Entry &Of(const TMyFont &Font);
    std::map<QString, std::unique_ptr<Entry>> m_cache;
    Entry *m_last = nullptr;
    QString m_lastName;
    int m_lastSize = 0;
    uchar m_lastStyle = 0;
};

// The process's metrics for painting and for viewers.
THtmlMetrics &ScreenMetrics();

// One font run of a text section.
class TFontObj
{
public:
    TFontObj(TSection *Section, const TMyFont &Font, int Pos);
    TSection *Section;
    bool Visited = false;
    bool Hover = false;
    int Pos;                  // first text index of the run
    TMyFont TheFont;
    int SScript = 0;          // 0 none, 1 subscript, 2 superscript
    TUrlTarget UrlTarget;     // empty URL: no link

    void SetVisited(bool Flag);
    void SetHover(bool Flag);
    // Re-derives name, size and colour from the document's defaults; a colour
    // or face of the run's own (a FONT tag's) stays.
    void Refresh();
    quint32 LinkColor() const;
};

// The runs of one section, ordered by start index.
class TFontList : public TFreeList<TFontObj>
{
public:
    // The run that holds text index Index.
    TFontObj *GetFontObjAt(int Index) const;
    // Characters from Index to the start of the next run (or to the end: 9999).
    int GetFontCountAt(int Index, int Leng) const;
};
