#pragma once
// Field mappings of a record import ("*.map"): one line per mapped field,
// destination name, "=", source name ("NAME=TITEL").
#include <QByteArray>
#include <QString>
#include <QStringList>

// The "destination=source" lines of a mapping file's bytes (UTF-8, else
// Windows-1252): blanks around both names dropped; lines without "=" or
// without a destination left out; a later line for the same destination
// (without regard to case) does not replace the first.
QStringList ReadFieldMappings(const QByteArray &bytes);
// The source mapped to the destination (without regard to case), empty when none.
QString MappedSource(const QStringList &mappings, const QString &destination);
// The file's bytes for the lines, one per line.
QByteArray WriteFieldMappings(const QStringList &mappings);
