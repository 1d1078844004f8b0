#pragma once
// Word extraction of the full-text index. Every text that reaches the index
// (indexable fields, file texts, side files, the full-text search box) is turned
// into words by these rules, so a searched word meets the stored word.
//
// A word list is one text that starts with "." and holds each word once followed
// by ".", in the order the words were first found: ".haus.garten.".
#include <QString>
#include <QStringList>
#include <bitset>
#include <functional>

class TField;

// The rules ExtractWords applies. The program's rules are the word characters
// set by SetWordChars and the full-text settings (FtiCfg) of the moment.
struct TFtiWordRules
{
    std::bitset<256> WordCharSet;   // empty until SetWordChars is called
    int IgnoreLength = 4;
    bool IgnoreDigits = true;
};

// Rebuilds the word characters: A-Z, a-z, Ä Ö Ü ä ö ü ß, and 0-9 unless ignoreDigits.
void SetWordChars(TFtiWordRules &rules, bool ignoreDigits);
// The same for the program's word characters (called whenever admin.ini is applied).
void SetWordChars(bool ignoreDigits);

// The program's rules: its word characters with the current full-text settings.
TFtiWordRules CurrentFtiWordRules();

using TFtiProgressStep = std::function<void()>;

// Appends the new words of text to list (a word list, "." when empty). With a
// progress step it is called once per character of text. Runs in time linear in
// the lengths of text and list.
void ExtractWords(const QString &text, QString &list, const TFtiProgressStep &progress = {});
void ExtractWords(const TFtiWordRules &rules, const QString &text, QString &list,
                  const TFtiProgressStep &progress = {});

// Takes the words of texts one by one instead of as a word list (the
// writer of a full build looks each word up as it is found).
class TFtiWordSink
{
public:
    virtual ~TFtiWordSink() = default;
    // A folded word of the text; true when the sink holds it already (it
    // may take it then), and nothing more is done with it.
    virtual bool Seen(QStringView word) = 0;
    // A word the sink has not seen and the rules accept. The view is valid
    // during the call only.
    virtual void Add(QStringView word) = 0;
};

// The words of text as ExtractWords finds them, handed to the sink: each
// word not Seen there and accepted by the rules is Added.
void ExtractWords(const QString &text, TFtiWordSink &sink);
void ExtractWords(const TFtiWordRules &rules, const QString &text, TFtiWordSink &sink);

// ä -> ae, ö -> oe, ü -> ue, ß -> ss (case-sensitive, in this order).
QString FoldUmlauts(const QString &text);

// Cuts word to 30 characters; false when it is shorter than 2 or ignored.
bool AcceptWord(QString &word);
bool AcceptWord(const TFtiWordRules &rules, QString &word);

// Shorter than the minimum length, a character outside the word range, or a stop word.
bool IsIgnoredWord(const QString &word);
bool IsIgnoredWord(const TFtiWordRules &rules, const QString &word);

// With digits ignored: any character outside a-z; else any outside 0-9 and a-z.
bool HasNonWordChar(const QString &word);
bool HasNonWordChar(const TFtiWordRules &rules, const QString &word);

// The words of a word list, in order.
QStringList WordListWords(const QString &list);
// Calls take(word) for each word of a word list (".haus.garten."), in order;
// the views point into list.
template<typename Take>
void ForEachListWord(QStringView list, Take &&take)
{
    qsizetype start = 1;
    for (qsizetype i = 1; i < list.size(); ++i) {
        if (list[i] != u'.')
            continue;
        if (i > start)
            take(list.mid(start, i - start));
        start = i + 1;
    }
}
