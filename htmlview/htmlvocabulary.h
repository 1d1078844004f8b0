#pragma once
// The viewer's vocabulary: tag names, attribute names, character entity names
// and colour names, and the colour-value reader.
#include "htmlview/htmlsymbols.h"
#include "htmlview/screenpalette.h"

#include <QByteArray>
#include <QString>

// The start symbol of an upper-cased tag name; NoSy when unknown.
Symb TagSymbolOf(const QByteArray &UpperName);
// The code of an upper-cased attribute name; UnknownAttrSy when unknown.
int AttributeSymbolOf(const QByteArray &UpperName);
// The character of an entity name (case-sensitive); -1 when unknown. "hellip"
// gives 46 and counts three times (EntityRepeat).
int EntityCharOf(const QByteArray &Name);
int EntityRepeat(const QByteArray &Name);
// A UTF-16 code unit in the document's code page (Windows-1252); "?" when the
// code page has no such character.
uchar CodePageCharOf(quint16 Unit);
// Text of the code page as Unicode; code 160 and the layout's marker codes
// below 32 come out as they are.
QString CodePageToString(const char *Text, int Count);

// A colour name of the 16 or a hexadecimal RRGGBB value ("#" optional, padded on
// the right with "0"), as a colour word. False when the value is neither.
bool ReadColor(const QByteArray &Value, TColor &Colour);
