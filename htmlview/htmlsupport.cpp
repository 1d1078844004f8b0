#include "htmlview/htmlsupport.h"

#include <QPolygon>
#include <algorithm>

int SmallerOf(int A, int B) { return A < B ? A : B; }
int LargerOf(int A, int B) { return A > B ? A : B; }

QByteArray TrimSpaces(const QByteArray &S)
{
    qsizetype a = 0, b = S.size();
    while (a < b && uchar(S[a]) <= 32)
        ++a;
    while (b > a && uchar(S[b - 1]) <= 32)
        --b;
    return S.mid(a, b - a);
}

QString TrimSpaces(const QString &S)
{
    qsizetype a = 0, b = S.size();
    while (a < b && S[a].unicode() <= 32)
        ++a;
    while (b > a && S[b - 1].unicode() <= 32)
        --b;
    return S.mid(a, b - a);
}

static int HexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

QString UrlToFilePath(const QString &Name)
{
    QString s = Name;
    // The search restarts at the front after every replacement, so an escape that
    // decodes to "%" followed by two hex digits is decoded once more.
    for (;;) {
        const qsizetype i = s.indexOf(QLatin1Char('%'));
        if (i < 1 || i + 2 >= s.size())
            break;
        const int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
        if (hi < 0 || lo < 0)
            break;
        s.replace(i, 3, QChar(hi * 16 + lo));
    }
    if (s.contains(QLatin1Char('/'))) {
        // "file:///home/x" and "file://" + "/home/x" both keep the root slash.
        const qsizetype i = s.toLower().indexOf(QLatin1String("file://"));
        if (i >= 0)
            s.remove(i, 7);
    }
    return s;
}

QString ServerUrlToFilePath(const QString &Name, const QString &Root)
{
    QString s = UrlToFilePath(Name);
    if (!s.isEmpty() && s.startsWith(QLatin1Char('/'))) {
        QString root = Root;
        while (root.endsWith(QLatin1Char('/')))
            root.chop(1);
        s = root + s;
    }
    return s;
}

void WriteStreamLine(QIODevice &Stream, const char *Buffer, int Count)
{
    if (Count > 0)
        Stream.write(Buffer, Count);
    Stream.write("\r\n", 2);
}

// ---------------------------------------------------------------------------

TAttribute::TAttribute(int symbol, const QByteArray &text, int value)
    : Which(symbol), Value(value), Name(text)
{
}

bool TAttributeList::FindSymbol(int Sym, TAttribute *&T) const
{
    for (const auto &a : *this)
        if (a->Which == Sym) {
            T = a.get();
            return true;
        }
    return false;
}

TokenObj::TokenObj() { I.resize(size_t(m_capacity)); }

void TokenObj::AppendToken(const TokenObj &T)
{
    const int L = int(S.size());
    const int n = int(T.S.size());
    S.append(T.S);
    if (L + n > m_capacity) {
        m_capacity = L + n + 50;
        I.resize(size_t(m_capacity));
    }
    std::copy(T.I.begin(), T.I.begin() + n, I.begin() + L);
}

void TUrlTarget::SetLink(const QByteArray *url, const QByteArray *target)
{
    if (url)
        Url = *url;
    if (target)
        Target = *target;
}

void TUrlTarget::ClearLink()
{
    Url.clear();
    Target.clear();
}

// ---------------------------------------------------------------------------

static int ReadInt(const QByteArray &s, bool *ok = nullptr)
{
    bool good = false;
    const int v = s.toInt(&good);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

void TMapItem::AddShape(const TAttributeList &Attributes)
{
    enum { Rect, Circle, Poly } shape = Rect;
    QByteArray href, target;
    std::vector<int> nums;
    for (const auto &a : Attributes) {
        switch (a->Which) {
        case HrefSy: href = a->Name; break;
        case NoHrefSy: href.clear(); break;
        case TargetSy: target = a->Name; break;
        case ShapeSy: {
            const QByteArray k = a->Name.toLower().left(4);
            if (k == "circ")
                shape = Circle;
            else if (k == "poly")
                shape = Poly;
            break;
        }
        case CoordsSy: {
            nums.clear();
            QByteArray s = TrimSpaces(a->Name);
            while (!s.isEmpty() && nums.size() < 301) {
                qsizetype end = 0;
                while (end < s.size() && s[end] != ',' && s[end] != ' ')
                    ++end;
                const QByteArray token = s.left(qMin<qsizetype>(end, 20));
                while (end < s.size() && (s[end] == ',' || s[end] == ' '))
                    ++end;
                s.remove(0, end);
                nums.push_back(ReadInt(token));
            }
            break;
        }
        default: break;
        }
    }
    QRegion region;
    const size_t n = nums.size();
    if (shape == Rect && n >= 4)
        region = QRegion(QRect(QPoint(nums[0], nums[1]), QPoint(nums[2], nums[3])).normalized());
    else if (shape == Circle && n >= 3) {
        const int x = nums[0], y = nums[1], r = nums[2];
        region = QRegion(QRect(x - r, y - r, 2 * r + 1, 2 * r + 1), QRegion::Ellipse);
    } else if (shape == Poly && n >= 6) {
        QPolygon poly;
        for (size_t i = 0; i + 1 < n; i += 2)
            poly << QPoint(nums[i], nums[i + 1]);
        region = QRegion(poly, Qt::WindingFill);
    } else
        return;
    m_areas.push_back({href, region, target});
}

bool TMapItem::LinkAtPoint(int X, int Y, std::unique_ptr<TUrlTarget> &UrlTarget) const
{
    for (const Area &a : m_areas) {
        if (!a.region.contains(QPoint(X, Y)))
            continue;
        if (a.href.isEmpty())
            return false;
        UrlTarget = std::make_unique<TUrlTarget>();
        UrlTarget->Url = a.href;
        UrlTarget->Target = a.target;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------

int ListIndent = 35;

static constexpr int OpenBottom = OpenIndentBottom;

void IndentManagerBasic::ClearRecords()
{
    LeftIndents.Clear();
    RightIndents.Clear();
}

void IndentManagerBasic::StartBlock(int Lf, int Rt)
{
    LeftEdge = Lf;
    RightEdge = Rt;
    CurrentLevel = 0;
}

int IndentManagerBasic::LeftEdgeAt(int Y) const
{
    int x = 0;
    for (const auto &r : LeftIndents)
        if (r->YT <= Y && Y < r->YB && r->X > x)
            x = r->X;
    return x + LeftEdge;
}

int IndentManagerBasic::RightEdgeAt(int Y) const
{
    int x = 0;
    for (const auto &r : RightIndents)
        if (r->YT <= Y && Y < r->YB && r->X < x)
            x = r->X;
    return x + RightEdge;
}

void IndentManagerBasic::AddFloat(int Y, int Width, JustifyType Justify, int Height)
{
    if (Justify == Left)
        LeftIndents.Add(std::make_unique<IndentRec>(IndentRec{LeftEdgeAt(Y) + Width - LeftEdge, Y, Y + Height, 0}));
    else if (Justify == Right)
        RightIndents.Add(std::make_unique<IndentRec>(IndentRec{RightEdgeAt(Y) - RightEdge - Width, Y, Y + Height, 0}));
}

int IndentManagerBasic::FloatsBottom() const
{
    int b = 0;
    for (const auto *list : {&LeftIndents, &RightIndents})
        for (const auto &r : *list)
            if (r->Lev == 0 && r->YB > b)
                b = r->YB;
    return b;
}

void IndentManagerBasic::ClearBelowFloats(int &CL, int &CR) const
{
    int l = -1, r = -1;
    for (const auto &x : LeftIndents)
        if (x->Lev == 0 && x->YB > l)
            l = x->YB;
    for (const auto &x : RightIndents)
        if (x->Lev == 0 && x->YB > r)
            r = x->YB;
    CL = l + 1;
    CR = r + 1;
}

int IndentManagerBasic::BelowWiderFloatsY() const
{
    int offset = 0;
    for (const auto &r : LeftIndents)
        if (r->Lev == CurrentLevel)
            offset = r->X;
    int y = 0;
    for (const auto &r : LeftIndents)
        if (r->X > offset && r->YB > y)
            y = r->YB;
    return y + 1;
}

void IndentManagerBasic::CloseLevelsAbove(int Y, int Level)
{
    for (const auto &r : LeftIndents)
        if (r->Lev > Level) {
            r->Lev = 0;
            r->YB = Y - 1;
        }
}

void IndentManagerBasic::SetListLevel(int Y, int Level)
{
    if (Level > CurrentLevel) {
        for (int L = CurrentLevel + 1; L <= Level; ++L)
            LeftIndents.Add(std::make_unique<IndentRec>(IndentRec{LeftEdgeAt(Y) + ListIndent - LeftEdge, Y, OpenBottom, L}));
    } else if (Level < CurrentLevel && CurrentLevel > 0)
        CloseLevelsAbove(Y, Level);
    CurrentLevel = Level;
}

void IndentManagerBasic::SetDefListLevel(int Y, int Level)
{
    if (Level == CurrentLevel + 1) {
        LeftIndents.Add(std::make_unique<IndentRec>(IndentRec{LeftEdgeAt(Y) - LeftEdge + 15, Y, OpenBottom, Level}));
        CurrentLevel = Level;
    } else if (CurrentLevel == Level + 1 && CurrentLevel > 0) {
        CloseLevelsAbove(Y, Level);
        CurrentLevel = Level;
    }
}
