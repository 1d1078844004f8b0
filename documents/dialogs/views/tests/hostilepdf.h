#pragma once
// Generator of PDF files that are hard on a viewer, for the preview's tests:
// many pages, pages of absurd size, a page of very many strokes. All pages
// share one content stream, so even 200,000 pages make a file of some
// megabytes, written in one pass.
#include <QString>

struct THostilePdf
{
    int pages = 1;
    double width = 595, height = 842;   // points
    int strokes = 10;                   // lines drawn on each page
};

bool writeHostilePdf(const QString &fileName, const THostilePdf &pdf);
