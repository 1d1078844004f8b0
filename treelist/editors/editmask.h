#pragma once
// Edit masks: the picture language of the mask editor and the date and time
// editors, and the pure text operations the mask editor performs on its
// fixed-length text (typing, deleting, pasting, caret moves, completeness).
//
// A mask has up to three fields separated by ";" (a ";" counts as separator only
// among the last four characters): the picture, the save-literals flag ("0" =
// literals are not part of the value) and the blank character (default "_").
// Mask positions are 1-based (characters of the mask string), text offsets are
// 0-based (characters of the shown text; directives take no offset).
#include <QChar>
#include <QString>

enum TMaskCharType {
    mcNone,            // beyond the mask
    mcLiteral,         // shown as is, skipped by the caret
    mcIntlLiteral,     // "/" and ":": the locale's date and time separator
    mcDirective,       // "!", ">", "<", "\": take no position
    mcMask,            // required position: "0", "A", "C", "L"
    mcMaskOpt,         // optional position: "9", "#", "a", "c", "l"
    mcFieldSeparator,  // ";" among the last four characters
    mcField            // the character after a field separator
};

enum TMaskDirective : unsigned {
    mdReverseDir = 0x01,  // value aligned right
    mdUpperCase = 0x02,
    mdLowerCase = 0x04,
    mdLiteralChar = 0x08  // the position itself is a literal
};
using TMaskDirectives = unsigned;

// The separators that "/" and ":" stand for (the runtime's format settings).
QChar MaskDateSeparator();
QChar MaskTimeSeparator();

TMaskCharType MaskGetCharType(const QString &mask, int position);
TMaskDirectives MaskGetCurrentDirectives(const QString &mask, int position);
QChar MaskIntlLiteralToChar(QChar ch);
bool MaskGetMaskSave(const QString &mask);
QChar MaskGetMaskBlank(const QString &mask);

// Number of text positions of the picture (the fixed length of the text).
int MaskTextLength(const QString &mask);
// Number of text positions before the mask position.
int MaskOffsetToOffset(const QString &mask, int position);
// Mask position of a text offset, -1 beyond the end.
int MaskOffsetOfTextOffset(const QString &mask, int offset);
bool MaskIsLiteralChar(const QString &mask, int offset);
// The character shown at a literal text offset (locale separators resolved).
QChar MaskLiteralAt(const QString &mask, int offset);

QString MaskDoFormatText(const QString &mask, const QString &value, QChar blank);
QString MaskPadInputLiterals(const QString &mask, const QString &value, QChar blank);
QString MaskPadSubField(const QString &mask, const QString &value, int start, int stop, int length,
                        QChar blank);

// The characters of the positions of a shown text, blanks turned into spaces and
// trailing spaces (leading ones in reverse direction) removed.
QString MaskRawValue(const QString &mask, const QString &text);
// The value of a shown text: literals and trailing blanks (leading ones in
// reverse direction) removed, blanks turned into spaces, then, when the mask
// saves its literals, laid into the picture again with " " as blank.
QString MaskTextToValue(const QString &mask, const QString &text);
// The text a value shows: MaskPadInputLiterals when literals are saved, else
// MaskDoFormatText, both with the mask's blank character.
QString MaskValueToText(const QString &mask, const QString &value);
// The text with every position blank (literals shown).
QString MaskEmptyText(const QString &mask);

// Whether a typed character fits the text offset; `converted` receives it in
// the case in force there.
bool MaskCharIsValid(const QString &mask, int offset, QChar ch, QChar *converted = nullptr);

// Caret moves over positions. Next: the following position, the end when nothing
// follows, the same offset when only literals follow. Previous: the position
// before, the first position when only literals precede.
int MaskNextPosition(const QString &mask, int offset);
int MaskPrevPosition(const QString &mask, int offset);
int MaskFirstPosition(const QString &mask);
// First position at or after the offset (the end when none).
int MaskPositionAtOrAfter(const QString &mask, int offset);

// First required offset that is not filled: it holds the blank (unless
// ignoreBlank) or a space (unless its mask character is "C"); -1 when complete.
int MaskFindIncomplete(const QString &mask, const QString &text, QChar blank, bool ignoreBlank);

// Text and selection of a mask editor. The caret is shown as a one-position
// selection [caret, caret + 1); at the end nothing is selected.
struct TuxMaskText
{
    QString text;
    int selStart = 0;
    int selEnd = 0;
};

// Puts the caret on an offset as a one-position selection (the end: nothing
// selected).
void MaskSetCaret(const QString &mask, TuxMaskText &t, int offset);
// Turns an empty selection into the one-position selection of its offset.
void MaskCheckCursor(const QString &mask, TuxMaskText &t);
// Typing one character. Answers false when the character was rejected (the
// caller beeps); typing the next literal jumps behind it and answers true.
bool MaskTypeChar(const QString &mask, TuxMaskText &t, QChar ch);
// Delete (backspace false) or Backspace. Answers whether the text changed.
bool MaskDeleteKey(const QString &mask, TuxMaskText &t, bool backspace);
// Blanks every position of the selection; the caret goes to its first position.
void MaskClearSelection(const QString &mask, TuxMaskText &t);
// Lays clipboard text in at the selection start (the selection blanked first).
void MaskPaste(const QString &mask, TuxMaskText &t, const QString &clip);
