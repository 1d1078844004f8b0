#pragma once
// The SQL token reader shared by the whole program: splits a statement into
// words, quoted names, string literals, numbers, parameters, symbols, blanks and
// comments, each with its position in the text, so callers can find keywords
// outside quotes and comments and rewrite parts of a statement in place.
#include <QList>
#include <QString>

enum class TSqlTokenKind {
    Blank,       // spaces, tabs, line breaks
    Comment,     // -- to end of line, or /* ... */
    Word,        // identifier or keyword: letters, digits, _, $, #
    QuotedName,  // "name" (double quotes; "" inside stands for one quote)
    String,      // 'text' ('' inside stands for one apostrophe)
    Number,      // 12, 3.5, 1e10
    Param,       // :NAME or :"NAME" (only when parameters are checked)
    Symbol       // any other single character, or the pairs <= >= <> != || ::
};

struct TSqlToken
{
    TSqlTokenKind Kind = TSqlTokenKind::Symbol;
    int Pos = 0;        // offset in the statement
    int Length = 0;
    QString Text;       // the token exactly as written

    // Name of a word or quoted name, string value or parameter name without
    // quotes and with doubled quotes undone.
    QString value() const;
    bool isWord(const char *upperKeyword) const;   // a Word equal to the keyword, ignoring case
    bool isSymbol(QChar c) const { return Kind == TSqlTokenKind::Symbol && Text.size() == 1 && Text[0] == c; }
    bool isCode() const { return Kind != TSqlTokenKind::Blank && Kind != TSqlTokenKind::Comment; }
};

class TSqlTokenizer
{
public:
    // checkParams false: a colon is an ordinary symbol, never a parameter.
    static QList<TSqlToken> tokenize(const QString &sql, bool checkParams = true);
    // The tokens without blanks and comments.
    static QList<TSqlToken> codeTokens(const QString &sql, bool checkParams = true);
    // Quotes a name or a string value with the given quote character.
    static QString quote(const QString &text, QChar quoteChar);
    // How many statements were tokenized since the program started (every
    // thread): tests count how often one statement is read on its way.
    static qint64 tokenizedCount();
};

// The statement the tokens stand for, after a rewrite changed their texts (a
// rewrite may widen one token's text by a whole bracketed term): the texts
// joined, and each token's position and length set anew to its place in it.
QString joinSqlTokens(QList<TSqlToken> &tokens);

// How sqlQuoteName quotes: always, or only a name that is no plain identifier
// (letters, digits, _ and $, not starting with a digit).
enum class TQuoteName { Always, WhenNeeded };

// The one way a table or column name goes into a statement: in double quotes,
// doubled quotes inside.
QString sqlQuoteName(const QString &name, TQuoteName when = TQuoteName::Always);
