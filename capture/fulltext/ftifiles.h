#pragma once
// The words of document files for the full-text index: a side file of ready
// words (the document's name + ".qvfti") or the file's text, converted first
// by the helper programs the system offers (PDF, Word, Excel) or, for Outlook
// messages, by the compound-file reader (ftimsg.h), and read as
// UTF-8 when the bytes are valid UTF-8, else as Windows-1252.
#include <QByteArray>
#include <QString>

// Merges the side file fileName + ".qvfti" into the word list: the side
// file's words come first, the list's words follow when they are not among
// them. The side file is deleted afterwards when [FullTextIndex]
// DeleteQvftiFile is on. Raises EInOutError when it cannot be read; one that
// is no regular file is logged and left alone.
void ReadQvftiFile(const QString &fileName, QString &list);

// Adds the words of a document file to the word list. Only a regular file is
// read: a FIFO, device or folder is logged and adds nothing (the record keeps
// its own words). At most [FullTextIndex] MaxFileSize megabytes are read (the
// whole file as large as it was when opened below 1). Raises EInOutError when
// the file cannot be read; a conversion that fails falls back to the raw
// bytes and is logged. Safe on any thread: the update thread calls it.
void ExtractFileText(const QString &fileName, QString &list);

// TempPath + "~" + the file's name with the extension ".tmp", made unique.
QString MakeOfficeTempName(const QString &fileName);

