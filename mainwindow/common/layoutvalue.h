#pragma once
// The values of layout files: one comma list per component (class name, type,
// left, top, width, height, caption, table, field, lookup table, lookup field,
// transparent) and the section's designed resolution. Lengths are scaled by
// the screen's pixels per inch over the designed ones (default 100). Only the
// runtime is used here, so the reader can be fuzzed by itself.
#include <QString>
#include <QList>
#include <QStringList>
#include <utility>

class TCustomIniFile;

struct TQvLayCompo
{
    QString ClassName;
    int Type = 501;
    int Left = 0, Top = 0, Width = 0, Height = 0;   // scaled
    QString LeftText, TopText, WidthText, HeightText;
    QString Caption, Table, Field, LookupTable, LookupField;
    bool Transparent = false;
};

// What the following reads of a file use (set by ReadLayoutOptions).
struct TLayoutOptions
{
    bool LabelAutoSize = false;
    int DesignedPixelsPerInch = 100;
    int ScreenPixelsPerInch = 96;
};
extern TLayoutOptions LayoutOptions;

// LabelAutoSize and the section's designed pixels per inch (a missing or
// unusable value gives 100) for the reads that follow.
void ReadLayoutOptionsFor(const TCustomIniFile &ini, const QString &section, int screenPixelsPerInch);
// value * screen ppi / designed ppi, rounded.
int ScaleLayoutLength(int value);
void ParseLayoutValue(TQvLayCompo &entry, const QString &value);
// Items joined as a comma list (items with blanks, commas, quotes or control
// characters in double quotes, inner quotes doubled).
QString BuildLayoutValue(const QStringList &items);
// The value with some of its items (by number from 0) replaced and every
// other item kept as it was written, blanks and quotes included; items beyond
// the value's end are added (empty ones between them).
QString ReplaceLayoutItems(const QString &value, const QList<std::pair<int, QString>> &items);

