#pragma once
// The files the plot routine of the route information writes beside a
// drawing, read apart from the database:
//   index file (".idx"): text lines, each trimmed; "TEXT=<text>" gives words,
//     "ATTRIB=<tag>" followed by "VALUE=<value>" gives words and, with tag
//     and value not empty, the value of the field named by the tag; every
//     other line ("!...", ">BLOCKNAME=", "LAYER=", a lone "VALUE=") is skipped;
//   message file (".autoplot"): an ini file whose section "Files" lists the
//     plotted sheets, one name=file line each.
#include "platform/runtime/stringlist.h"
#include <QByteArray>
#include <QString>
#include <QStringList>

// Clears values, fills it from the lines and adds the words to words (a
// word list, "." when empty).
void ParseDrawingIndexLines(const QStringList &lines, TStringList &values, QString &words);
// The same for a file; raises EInOutError when it cannot be read.
void ReadDrawingIndexFile(const QString &fileName, TStringList &values, QString &words);

// The sheets of a message file's text: of every value of [Files] the file
// name without folder ("/" or "\") and extension; empty names left out.
QStringList ParseRouteMessageFile(const QByteArray &bytes);
// The same for a file; raises EInOutError when it cannot be read.
QStringList ReadRouteMessageFile(const QString &fileName);
