#pragma once
// TMatch: whether a text, or any line of some text files, contains a wildcard
// pattern ("*" any run of characters, "?" any one character).
#include "capture/tools/brkapart.h"

#include <QString>

class TMatch
{
public:
    TMatch();

    bool CaseSensitive = false;   // without it a-z and A-Z are alike
    bool SourceIsFile = false;    // Source names files, separated by ";"

    // The pattern as given; it is held with "*" before and after it, so the
    // match tests whether the source contains it.
    QString Pattern() const;
    void SetPattern(const QString &value);
    QString Source() const;
    void SetSource(const QString &value);
    // The files to read, as they are (a name may hold a ";").
    void SetSourceFiles(const QStringList &files);

    // True when the source text, or with SourceIsFile any line (its first 255
    // characters) of any listed file, matches. A file that cannot be opened
    // raises EInOutError.
    bool Execute();

    // The whole of text against pattern.
    static bool MatchWildcard(QStringView text, QStringView pattern, bool caseSensitive);

private:
    QString m_pattern = QStringLiteral("**");
    QString m_source;
    TBrkApart m_files;
};
