#pragma once
// Blocks without text: the gap of a paragraph, the gaps around a heading and the
// horizontal rule. Their heights follow the document's default font size.
#include "htmlview/htmldocument.h"

class TParagraphSpace : public TSectionBase
{
public:
    explicit TParagraphSpace(TSectionList *List) : TSectionBase(List) {}
    void ParentChanged() override;
    void CopySelection(QString &Out) override;
};

class THeadingSpace : public TSectionBase
{
public:
    THeadingSpace(TSectionList *List, int Level) : TSectionBase(List), HeadingSize(Level) {}
    int HeadingSize;
    void ParentChanged() override;
    void CopySelection(QString &Out) override;
};

class THorzLine : public TSectionBase
{
public:
    THorzLine(TSectionList *List, const TAttributeList &Attributes);
    int VSize = 2;            // thickness
    int HWidth = -1;          // -1: not given
    bool PercentWidth = false;
    int Align = 2;            // 1 left, 2 centre, 3 right
    bool HasColor = false;
    quint32 Color = 0;
    bool NoShade = false;
    // The rule's extent at the last paint, for tests: left, top, right (exclusive).
    QRect LastRule;
    int EdgeLeft = 0, EdgeRight = 0; // the cell's edges at the rule, from layout

    void ParentChanged() override;
    void CopySelection(QString &Out) override;
    int LayOut(THtmlMetrics &Metrics, int Y, int &Curs, int &MaxWidth, IndentManager &IMgr) override;
    int Paint(QPainter &Canvas, const QRect &Clip, IndentManager &IMgr, int X, int Y) override;
    // The rule's horizontal extent between the edges L and R.
    void RuleExtent(int L, int R, int &X1, int &X2) const;
};
