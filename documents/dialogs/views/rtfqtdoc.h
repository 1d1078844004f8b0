#pragma once
// Between our RTF paragraphs (foundation/base/rtftext.h) and Qt's rich-text
// document: fonts, sizes, bold, italic, underline and colours of the runs;
// alignment, indents (twips to pixels: 1 point = 4/3 pixels) and bullets of
// the paragraphs. Consecutive bullet paragraphs form one list.
#include "foundation/base/rtftext.h"

class QTextDocument;

// Replaces the document's content.
void RtfToTextDocument(const TRtfDocument &rtf, QTextDocument &document);
TRtfDocument TextDocumentToRtf(const QTextDocument &document);

// Twips and the editor's pixels.
int TwipsToPixels(int twips);
int PixelsToTwips(double pixels);
