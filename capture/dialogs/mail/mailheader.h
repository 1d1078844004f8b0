#pragma once
// The header of a mail document's ".txt" or ".htm" file: the lines before
// the dotted separator line that ends it.
#include <QString>

// The line of 33 blanks and full stops that ends the header.
QString MailHeaderSeparator();

// The four header values of a mail document's file text: the lines up to the
// dotted separator (or the end); in an HTML file the lines are split at
// "<br>" and entities are decoded; folded lines are joined; encoded words are
// decoded. A later line of a kind replaces an earlier one.
struct TMailHeaderValues
{
    QString From;
    QString To;
    QString Subject;
    QString Date;
};
TMailHeaderValues ReadMailHeaderValues(const QString &fileText, bool html);

