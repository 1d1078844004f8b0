#pragma once
// Small drawing helpers of the HTML viewer.
#include <QColor>
#include <QFont>
#include <QString>

class QPainter;

// Draws S word-wrapped in the box (X1, Y1)-(X2, Y2) with the painter's font; a
// word wider than the box stands on its own line, clipped.
void WrapTextInRect(QPainter &Canvas, int X1, int Y1, int X2, int Y2, QString S);
// Pixel width of the first Count characters of S in the font.
int TextExtentWidth(const QFont &Font, const QString &S, int Count);
// A one-pixel 3-D frame; Background is the document's background colour.
void Draw3DFrame(QPainter &Canvas, const QColor &Background, int X1, int Y1, int X2, int Y2, bool Raised);
