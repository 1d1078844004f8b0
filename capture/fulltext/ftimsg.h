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
#include <QDateTime>
#include <QString>
#include <QStringList>

struct TMsgReadLimits
{
    qint64 ExtraBytes = 1048576;   // beyond twice the file's size
    int Milliseconds = 5000;
};

// One message as read: its 8-bit strings in the message's code page (3FFD,
// else 3FDE; Windows-1252 without one), UTF-16 strings as they are.
struct TMsgMessage
{
    QString Subject;
    QString SenderName;
    QString SenderAddress;
    QString DisplayTo;
    QString DisplayCc;
    QString Body;
    QStringList Recipients;        // display name, SMTP address and address of each recipient, non-empty ones
    QDateTime DeliveryTime;        // 0E06 in UTC; invalid when the message has none
    int CodePage = 0;              // 0 when the message names none
    int AttachmentCount = 0;       // attachment storages
    QStringList AttachmentNames;   // their long file names, else short ones, else display names
};

// False when the file is no readable message (no regular file, not a
// compound file, or none of subject, sender, recipients and body is there).
bool ReadMsgMessage(const QString &messageFile, TMsgMessage &message, const TMsgReadLimits &limits = {});

// The charset of a Windows code page ("windows-1251" for 1251, "UTF-8" for
// 65001, ...); empty for an unknown one.
QByteArray MsgCodePageCharset(int codePage);

// The message's text, one part a line; false when the file is no readable
// message (no regular file, not a compound file, or none of the parts is there).
bool ReadMsgText(const QString &messageFile, QString &text, const TMsgReadLimits &limits = {});

// Writes the message's text as UTF-8 into textFile; false when the message
// cannot be read or the text file cannot be written.
bool ConvertMsgFileToText(const QString &messageFile, const QString &textFile);
