#pragma once
// Rich text in RTF: the text of internal documents (RTFTEXT). A document is a
// list of paragraphs of runs of equally formatted characters, with what the
// text editor formats: font, size, bold, italic, underline and colour of the
// characters; alignment, indents and bullets of the paragraphs.
//
// ReadRtf reads any RTF (ours, WordPad's, Word's, LibreOffice's): code pages
// (\ansicpg and the fonts' character sets), font and colour tables, \uN with
// its \ucN replacement, tables as tab-separated lines; destinations it does
// not know (pictures, objects, headers, style sheets, \* groups) are skipped.
// It never throws and stays linear in the input: groups nested deeper than
// RtfMaxGroupDepth are skipped, \bin skips at most the rest of the input,
// numbers are clamped. Text that is not RTF is read as lines of plain text.
// WriteRtf writes 7-bit RTF (code page 1252, \'hh and \uN escapes) that
// ReadRtf, word processors and unrtf read back.
#include <QByteArray>
#include <QList>
#include <QString>

constexpr int RtfMaxGroupDepth = 500;

struct TRtfCharFormat
{
    QString FontName;   // empty: the document's default font
    int HalfPoints = 24;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool HasColor = false;   // false: the automatic text colour
    quint32 Color = 0;       // 0xRRGGBB
    bool operator==(const TRtfCharFormat &) const = default;
};

enum class TRtfAlignment { Left, Right, Center, Justify };

struct TRtfParagraphFormat
{
    TRtfAlignment Alignment = TRtfAlignment::Left;
    int LeftIndent = 0;    // twips (1/20 point)
    int RightIndent = 0;
    int FirstIndent = 0;   // relative to the left indent
    bool Bullet = false;
    bool operator==(const TRtfParagraphFormat &) const = default;
};

struct TRtfRun
{
    QString Text;   // tabs as '\t', line breaks inside a paragraph as U+2028
    TRtfCharFormat Format;
    bool operator==(const TRtfRun &) const = default;
};

struct TRtfParagraph
{
    TRtfParagraphFormat Format;
    QList<TRtfRun> Runs;
    QString Text() const;
    bool operator==(const TRtfParagraph &) const = default;
};

struct TRtfDocument
{
    QList<TRtfParagraph> Paragraphs;
    // The paragraphs' text, one line each.
    QString PlainText() const;
    // Appends text in the given format to the last paragraph (a new one when
    // there is none); '\n' starts a new paragraph with paragraphFormat.
    void AddText(const QString &text, const TRtfCharFormat &format = {}, const TRtfParagraphFormat &paragraphFormat = {});
    bool operator==(const TRtfDocument &) const = default;
};

// True when the bytes start with "{\rtf" (after blanks).
bool IsRtfText(const QByteArray &bytes);
bool IsRtfText(const QString &text);

TRtfDocument ReadRtf(const QByteArray &bytes);
// A text field's value: characters beyond 7 bits stand for themselves.
TRtfDocument ReadRtf(const QString &text);
QString RtfToPlainText(const QByteArray &bytes);
QString RtfToPlainText(const QString &text);

QByteArray WriteRtf(const TRtfDocument &document, const QString &defaultFont = QStringLiteral("Arial"));
