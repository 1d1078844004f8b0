#pragma once
// The family Qt draws a font name in.
//
// Our fonts carry the classic names ("MS Sans Serif", "Tahoma"). On a desktop
// without such a family Qt asks fontconfig for its sorted list of fonts for
// the name and draws in the first family of it; that search costs about as
// much as loading the font itself, once per name and run. A font asked for by
// the family found draws the same pixels, characters the family lacks
// included (Qt takes those from fontconfig's list for the family found either
// way). So the family found is kept from one run to the next in the user's
// cache folder, beside a stamp of what fontconfig's answer depends on: Qt's
// and fontconfig's versions, the environment they read (language,
// fontconfig's own variables, the home and settings folders), each settings
// file and folder fontconfig read or reads when it is there, and each font
// folder it scanned. A change to any of them finds the families anew.
#include <QFont>
#include <QString>

// font with its family replaced by the one Qt draws it in: for measuring and
// drawing only. A font that describes itself (saved, exported, shown by its
// name) keeps its own family.
QFont FontForDrawing(const QFont &font);

// Puts the application font, which Qt's own widgets draw with, in the family
// Qt draws its name in, so that they spare Qt that search as well ("Sans
// Serif" is no font of its own: Qt tries it, then searches fontconfig's list
// for it). The fonts the style gives some classes of widgets stay as they are.
// Nothing without a GUI application, or when the name is the family.
void UseDrawingFamilyForApplicationFont();

// For tests: forget what this run knows and keep the families in file
// instead of the cache folder (an empty file: the cache folder again).
void SetFontFamilyStoreForTesting(const QString &file);
// How many names Qt was asked about in this run (not found in the store).
int FontFamiliesSearchedCount();
