#pragma once
// The text of an Outlook message file (.msg, a compound file): subject,
// sender, recipients and plain-text body, read with libgsf.
//
// A message is a file someone else wrote: its streams may share sector
// chains (a thousand recipients naming the body's chain), so the reading is
// bounded. A stream whose size and first bytes equal those of one read
// before is taken from that one instead of being read again, and all the
// reading of a message stops at a budget of bytes (twice the file's size
// and a megabyte: more than any message whose streams have chains of their
// own needs) and of time; what was read until then is the message's text.
#include <QString>

struct TMsgReadLimits
{
    qint64 ExtraBytes = 1048576;   // beyond twice the file's size
    int Milliseconds = 5000;
};

// The message's text, one part a line; false when the file is no readable
// message (no regular file, not a compound file, or none of the parts is there).
bool ReadMsgText(const QString &messageFile, QString &text, const TMsgReadLimits &limits = {});

// Writes the message's text as UTF-8 into textFile; false when the message
// cannot be read or the text file cannot be written.
bool ConvertMsgFileToText(const QString &messageFile, const QString &textFile);
