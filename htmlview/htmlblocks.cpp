#include "htmlview/htmlblocks.h"

#include "htmlview/htmlvocabulary.h"

#include <QPainter>

namespace {

int Scaled(const TSectionList *List, int Nominal)
{
    const int def = List ? List->DefFontSize : 12;
    return int((qint64(Nominal) * def + 6) / 12);
}

bool Inside(const TSectionBase &b)
{
    const TSectionList *l = b.ParentSectionList;
    return l && l->SelB < l->SelE && b.StartCurs >= l->SelB && b.StartCurs < l->SelE;
}

} // namespace

void TParagraphSpace::ParentChanged() { SectionHeight = Scaled(ParentSectionList, 14); }

void TParagraphSpace::CopySelection(QString &Out)
{
    if (Inside(*this))
        Out += "\r\n";
}

void THeadingSpace::ParentChanged()
{
    static const int Heights[7] = {8, 16, 12, 10, 8, 6, 4};
    SectionHeight = Scaled(ParentSectionList, Heights[qBound(0, HeadingSize, 6)]);
}

void THeadingSpace::CopySelection(QString &Out)
{
    if (Inside(*this))
        Out += "\r\n";
}

THorzLine::THorzLine(TSectionList *List, const TAttributeList &Attributes) : TSectionBase(List)
{
    for (const auto &a : Attributes) {
        switch (a->Which) {
        case AlignSy: {
            const QByteArray v = a->Name.toLower().left(10);
            if (v == "left")
                Align = 1;
            else if (v == "right")
                Align = 3;
            break;
        }
        case WidthSy:
            if (a->Name.contains('%')) {
                PercentWidth = true;
                if (a->Value > 0 && a->Value <= 100)
                    HWidth = a->Value;
            } else if (a->Value > 0)
                HWidth = a->Value;
            break;
        case SizeSy:
            if (a->Value >= 1 && a->Value <= 20)
                VSize = a->Value;
            break;
        case ColorSy: {
            TColor c;
            if (ReadColor(a->Name, c)) {
                HasColor = true;
                Color = c;
            }
            break;
        }
        case NoShadeSy: NoShade = true; break;
        default: break;
        }
    }
}

void THorzLine::ParentChanged() { SectionHeight = Scaled(ParentSectionList, 20) + VSize - 2; }

void THorzLine::CopySelection(QString &Out)
{
    if (Inside(*this))
        Out += "\r\n";
}

void THorzLine::RuleExtent(int L, int R, int &X1, int &X2) const
{
    if (HWidth < 0) {
        X1 = L + 10;
        X2 = R - 10;
        return;
    }
    const int w = PercentWidth ? int(qint64(R - L) * HWidth / 100) : HWidth;
    X1 = Align == 1 ? L : Align == 3 ? R - w : L + (R - L - w) / 2;
    X2 = X1 + w;
}

int THorzLine::LayOut(THtmlMetrics &Metrics, int Y, int &Curs, int &MaxWidth, IndentManager &IMgr)
{
    EdgeLeft = IMgr.LeftEdgeAt(Y) - IMgr.LeftEdge;
    EdgeRight = IMgr.RightEdgeAt(Y) - IMgr.LeftEdge;
    return TSectionBase::LayOut(Metrics, Y, Curs, MaxWidth, IMgr);
}

int THorzLine::Paint(QPainter &Canvas, const QRect &Clip, IndentManager &, int X, int Y)
{
    if (Y + SectionHeight < Clip.top() || Y > Clip.bottom())
        return Y + SectionHeight;
    const int L = X + EdgeLeft, R = X + EdgeRight;
    int x1, x2;
    RuleExtent(L, R, x1, x2);
    const int top = Y + (SectionHeight - VSize) / 2;
    LastRule = QRect(x1, top, x2 - x1, VSize);
    if (HasColor) {
        Canvas.fillRect(LastRule, QColor(ColorToRgb(Color)));
        return Y + SectionHeight;
    }
    const quint32 bk = ParentSectionList ? ParentSectionList->Background : 0xFFFFFF;
    QColor dark(128, 128, 128), light = bk == 0xFFFFFF ? QColor(192, 192, 192) : QColor(255, 255, 255);
    if (NoShade)
        dark = light = Qt::black;
    const int bottom = top + VSize - 1;
    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing, false);
    Canvas.fillRect(QRect(x1, top, x2 - x1, 1), dark);
    Canvas.fillRect(QRect(x1, top, 1, VSize), dark);
    Canvas.fillRect(QRect(x1 + 1, bottom, x2 - x1 - 1, 1), light);
    Canvas.fillRect(QRect(x2 - 1, top + 1, 1, VSize - 1), light);
    Canvas.restore();
    return Y + SectionHeight;
}
