#pragma once
// The text of an Outlook message file (.msg, a compound file): subject,
// sender, recipients and plain-text body, read with libgsf.
#include <QString>

// The message's text, one part a line; false when the file is no readable
// message (not a compound file, or none of the parts is there).
bool ReadMsgText(const QString &messageFile, QString &text);

// Writes the message's text as UTF-8 into textFile; false when the message
// cannot be read or the text file cannot be written.
bool ConvertMsgFileToText(const QString &messageFile, const QString &textFile);
