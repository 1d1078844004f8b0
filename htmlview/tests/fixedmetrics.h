#pragma once
// Text measures for layout tests: every character (a surrogate pair is one) of a font of S points is S / 2
// pixels wide, a line is S + 2 pixels high with a descent of S / 4.
#include "htmlview/htmldocument.h"
#include "htmlview/htmlparser.h"

class TFixedMetrics : public THtmlMetrics
{
public:
    THtmlFontInfo Info(const TMyFont &Font) override
    {
        THtmlFontInfo i;
        i.LineHeight = Font.Size + 2;
        i.TextHeight = Font.Size + 2;
        i.Descent = Font.Size / 4;
        return i;
    }
    int TextWidth(const TMyFont &Font, const QChar *Text, int Count) override
    {
        int chars = 0;
        for (int i = 0; i < Count; ++i)
            chars += Text[i].isLowSurrogate() ? 0 : 1; // a surrogate pair is one character
        return chars * (Font.Size / 2);
    }
};

// A document parsed from HTML and laid out at a width with the fixed measures.
struct TLaidOut {
    TSectionList List;
    TAnchorList Anchors;
    TParseResult Result;
    TFixedMetrics Metrics;
    int MaxWidth = 0;
    int Height = 0;

    explicit TLaidOut(const QByteArray &Html, int Width = 600)
    {
        Result = ParseHtmlBuffer(List, Anchors, Html);
        Height = List.DoLayout(Metrics, Width, MaxWidth);
    }
    void Relayout(int Width) { Height = List.DoLayout(Metrics, Width, MaxWidth); }
};
