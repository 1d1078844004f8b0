#pragma once
// Small shared objects of the HTML viewer: owning lists, parsed attributes, token
// buffers with source positions, link targets, client-side image maps, the indent
// manager for floats and lists, and text and path helpers.
#include "htmlview/htmlsymbols.h"

#include <QByteArray>
#include <QIODevice>
#include <QRegion>
#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

// A list that owns its items and frees them on Clear and destruction.
template <class T>
class TFreeList
{
public:
    int Count() const { return int(m_items.size()); }
    T *operator[](int i) const { return m_items[size_t(i)].get(); }
    T *Add(std::unique_ptr<T> item)
    {
        m_items.push_back(std::move(item));
        return m_items.back().get();
    }
    void Clear() { m_items.clear(); }
    template <class Pred>
    void RemoveIf(Pred pred)
    {
        m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [&](const std::unique_ptr<T> &p) { return pred(*p); }),
                      m_items.end());
    }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

int SmallerOf(int A, int B);
int LargerOf(int A, int B);
// S without leading and trailing characters of code 32 or less.
QByteArray TrimSpaces(const QByteArray &S);
QString TrimSpaces(const QString &S);

// "%xx" escapes decoded (from the second character on) and a "file://" prefix
// removed. Paths keep "/" as their separator.
QString UrlToFilePath(const QString &Name);
// As UrlToFilePath; a result that begins with "/" gets Root in front.
QString ServerUrlToFilePath(const QString &Name, const QString &Root);
// Count bytes of Buffer, then CR LF.
void WriteStreamLine(QIODevice &Stream, const char *Buffer, int Count);

// One attribute of the tag being parsed.
class TAttribute
{
public:
    TAttribute(int symbol, const QByteArray &text, int value);
    int Which;         // attribute code (AttrSymb)
    int Value;         // numeric reading of the value
    QByteArray Name;   // the value's text as UTF-8, at most 255 characters
};

class TAttributeList : public TFreeList<TAttribute>
{
public:
    // The first attribute with the code, or null.
    bool FindSymbol(int Sym, TAttribute *&T) const;
};

// Text (UTF-16) with the source position of every unit.
class TokenObj
{
public:
    TokenObj();
    void AppendChar(char16_t Ch, int Pos)
    {
        S.append(QChar(Ch));
        if (S.size() > m_capacity) {
            m_capacity += 50;
            I.resize(size_t(m_capacity));
        }
        I[size_t(S.size() - 1)] = Pos;
    }
    // Count units whose source positions run on from FirstPos.
    void AppendRun(const char16_t *Text, int Count, int FirstPos)
    {
        const int L = int(S.size());
        S.append(reinterpret_cast<const QChar *>(Text), Count);
        if (L + Count > m_capacity) {
            m_capacity = L + Count + 50;
            I.resize(size_t(m_capacity));
        }
        for (int k = 0; k < Count; ++k)
            I[size_t(L + k)] = FirstPos + k;
    }
    void AppendToken(const TokenObj &T);
    void ResetText() { S.resize(0); } // keeps the capacity
    int Leng() const { return int(S.size()); }
    int Capacity() const { return m_capacity; }
    int Position(int i) const { return I[size_t(i)]; } // 0-based character index

    QString S;
    std::vector<int> I;

private:
    int m_capacity = 300;
};

class TUrlTarget
{
public:
    void SetLink(const QByteArray *Url, const QByteArray *Target);
    void ClearLink();
    QByteArray Url;
    QByteArray Target;
};

// One client-side image map.
class TMapItem
{
public:
    void AddShape(const TAttributeList &Attributes);
    // The link of the first area that holds the point, or false when that area has
    // no link or no area holds it.
    bool LinkAtPoint(int X, int Y, std::unique_ptr<TUrlTarget> &UrlTarget) const;
    int AreaCount() const { return int(m_areas.size()); }
    const QRegion &AreaRegion(int i) const { return m_areas[size_t(i)].region; }
    const QByteArray &AreaLink(int i) const { return m_areas[size_t(i)].href; }
    const QByteArray &AreaTargetName(int i) const { return m_areas[size_t(i)].target; }

    QByteArray MapIdent;

private:
    struct Area {
        QByteArray href;
        QRegion region;
        QByteArray target;
    };
    std::vector<Area> m_areas;
};

struct IndentRec {
    int X;     // offset from the block edge
    int YT;    // top
    int YB;    // bottom (exclusive)
    int Lev;   // 0 for a float, else the list level
};

// The layout's list indent in pixels.
extern int ListIndent;
// The bottom of a list level's indent that has not ended yet.
constexpr int OpenIndentBottom = 9999999;

class IndentManagerBasic
{
public:
    virtual ~IndentManagerBasic() = default;
    void ClearRecords();
    void StartBlock(int Lf, int Rt);
    // Only Left and Right add a record.
    void AddFloat(int Y, int Width, JustifyType Justify, int Height);
    int LeftEdgeAt(int Y) const;
    int RightEdgeAt(int Y) const;
    int FloatsBottom() const;
    void ClearBelowFloats(int &CL, int &CR) const;
    int BelowWiderFloatsY() const;
    void SetListLevel(int Y, int Level);
    void SetDefListLevel(int Y, int Level);

    int LayoutWidth = 0;
    int DrawClipWidth = 0;
    TFreeList<IndentRec> LeftIndents;
    TFreeList<IndentRec> RightIndents;
    int CurrentLevel = 0;
    int LeftEdge = 0;
    int RightEdge = 0;

private:
    void CloseLevelsAbove(int Y, int Level);
};
