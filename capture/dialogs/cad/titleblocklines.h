#pragma once
// The line work of the title blocks, apart from the database: a template's
// bytes as lines (with the encoding and line break they came in, CR LF and LF
// read alike) and back, and the placeholder lines of the two formats.
//   DXF: a line beginning with "*DTM_" stands for the value of the field
//        named by the rest of the line.
//   CDL: a line holding "TEXT" and "*DTM_" has four leading fields, a length
//        field (5 + the field name's length), the text "*DTM_<name>" and the
//        rest, each separated by a comma.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

enum class TTitleBlockFormat { Dxf, Cdl };

struct TTitleBlockText
{
    QStringList Lines;
    bool Utf8 = false;                  // else Windows-1252
    bool ByteOrderMark = false;
    QByteArray LineBreak = "\r\n";      // the template's first line break
};

// The lines of a template. An ASCII-only template is UTF-8 when it is a DXF of
// AutoCAD 2007 or later ($ACADVER AC1021 and above), else Windows-1252.
TTitleBlockText ReadTitleBlockText(const QByteArray &bytes, TTitleBlockFormat format);
// The lines in the template's encoding, each followed by its line break. A
// character Windows-1252 lacks becomes "\U+XXXX" in a DXF, "?" in a CDL file.
QByteArray WriteTitleBlockText(const TTitleBlockText &text, TTitleBlockFormat format);

// A field's value as text (line breaks of a memo are turned into blanks by
// the line functions).
using TTitleBlockValue = std::function<QString(const QString &fieldName)>;

// The output line of one DXF template line.
QString DxfTitleBlockLine(const QString &line, const TTitleBlockValue &value);

struct TCdlLine
{
    QString Line;
    bool FormatError = false;   // "Fehler im CDL-Format [ValCode>0]" is due
};
// The output line of one CDL template line. A length field that is no number
// uses the digits before the bad character (and reports the error); a length
// below 5, a placeholder reaching past the line or fewer than five commas
// leave the line as it is (and report the error).
TCdlLine CdlTitleBlockLine(const QString &line, const TTitleBlockValue &value);

// text with every line break (CR LF, CR, LF) as one blank.
QString TitleBlockSingleLine(QString text);
