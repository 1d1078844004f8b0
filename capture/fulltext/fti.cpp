#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftilists.h"
#include "capture/fulltext/ftiwordtable.h"
#include "foundation/base/config.h"

#include <algorithm>


namespace {

constexpr int MaxWordLength = 30;
const char16_t GermanLetters[] = {196, 214, 220, 228, 246, 252, 223}; // Ä Ö Ü ä ö ü ß

// ANSI lower-casing: A-Z and Ä Ö Ü only.
inline QChar AnsiLower(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || u == 196 || u == 214 || u == 220)
        return QChar(char16_t(u + 32));
    return c;
}

} // namespace

void SetWordChars(TFtiWordRules &rules, bool ignoreDigits)
{
    rules.WordCharSet.reset();
    for (int c = 'A'; c <= 'Z'; ++c)
        rules.WordCharSet.set(c);
    for (int c = 'a'; c <= 'z'; ++c)
        rules.WordCharSet.set(c);
    for (char16_t c : GermanLetters)
        rules.WordCharSet.set(c);
    if (!ignoreDigits)
        for (int c = '0'; c <= '9'; ++c)
            rules.WordCharSet.set(c);
}

namespace {
std::bitset<256> ProgramWordChars; // empty until SetWordChars: no text yields a word
}

void SetWordChars(bool ignoreDigits)
{
    TFtiWordRules r;
    SetWordChars(r, ignoreDigits);
    ProgramWordChars = r.WordCharSet;
}

TFtiWordRules CurrentFtiWordRules()
{
    TFtiWordRules r;
    r.WordCharSet = ProgramWordChars;
    r.IgnoreLength = FtiCfg.IgnoreLength;
    r.IgnoreDigits = FtiCfg.IgnoreDigits;
    return r;
}

QString FoldUmlauts(const QString &text)
{
    QString s = text;
    s.replace(QChar(228), QLatin1String("ae"));
    s.replace(QChar(246), QLatin1String("oe"));
    s.replace(QChar(252), QLatin1String("ue"));
    s.replace(QChar(223), QLatin1String("ss"));
    return s;
}

bool HasNonWordChar(const TFtiWordRules &rules, const QString &word)
{
    for (QChar c : word) {
        const char16_t u = c.unicode();
        const bool letter = u >= 'a' && u <= 'z';
        const bool digit = u >= '0' && u <= '9';
        if (!letter && (rules.IgnoreDigits || !digit))
            return true;
    }
    return false;
}

bool IsIgnoredWord(const TFtiWordRules &rules, const QString &word)
{
    if (word.length() < rules.IgnoreLength)
        return true;
    if (HasNonWordChar(rules, word))
        return true;
    return IsStopWord(word);
}

bool AcceptWord(const TFtiWordRules &rules, QString &word)
{
    if (word.length() > MaxWordLength)
        word.truncate(MaxWordLength);
    if (word.length() < 2)
        return false;
    return !IsIgnoredWord(rules, word);
}

bool HasNonWordChar(const QString &word) { return HasNonWordChar(CurrentFtiWordRules(), word); }
bool IsIgnoredWord(const QString &word) { return IsIgnoredWord(CurrentFtiWordRules(), word); }
bool AcceptWord(QString &word) { return AcceptWord(CurrentFtiWordRules(), word); }

QStringList WordListWords(const QString &list)
{
    QStringList words;
    ForEachListWord(list, [&words](QStringView word) { words.append(word.toString()); });
    return words;
}

namespace {

// Calls take(folded) for every run of word characters of text at least
// IgnoreLength long, lower-cased and the umlauts folded (as FoldUmlauts does)
// and cut to MaxWordLength characters. The folded word lies in a buffer of
// the walk: it is valid during the call only.
template<typename Take>
void forEachFoldedRun(const TFtiWordRules &rules, const QString &text, const TFtiProgressStep &progress, Take &&take)
{
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    // The folded word is built in place: a word is cut to MaxWordLength
    // characters after folding, so no more of it is ever needed, and a word
    // seen before costs no allocation.
    char16_t run[MaxWordLength];
    while (i < n) {
        const char16_t u = p[i].unicode();
        // Below 256 the set is read without test()'s range check.
        if (u > 255 || !rules.WordCharSet[u]) {
            if (progress)
                progress();
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && p[i].unicode() <= 255 && rules.WordCharSet[p[i].unicode()]) {
            if (progress)
                progress();
            ++i;
        }
        const qsizetype len = i - start;
        if (len < rules.IgnoreLength)
            continue;
        qsizetype length = 0;
        const auto put = [&](char16_t c) {
            if (length < MaxWordLength)
                run[length++] = c;
        };
        for (qsizetype k = 0; k < len && length < MaxWordLength; ++k) {
            const char16_t c = AnsiLower(p[start + k]).unicode();
            switch (c) {
            case 228: put(u'a'); put(u'e'); break;
            case 246: put(u'o'); put(u'e'); break;
            case 252: put(u'u'); put(u'e'); break;
            case 223: put(u's'); put(u's'); break;
            default: put(c); break;
            }
        }
        take(QStringView(run, length));
    }
}

bool acceptFolded(const TFtiWordRules &rules, QStringView folded)
{
    QString word = QString::fromRawData(reinterpret_cast<const QChar *>(folded.utf16()), folded.size());
    return AcceptWord(rules, word);
}

} // namespace

void ExtractWords(const TFtiWordRules &rules, const QString &text, QString &list,
                  const TFtiProgressStep &progress)
{
    if (list.isEmpty())
        list = QStringLiteral(".");
    // The words already in the list, so that each candidate is looked up in
    // constant time instead of searching the whole list text.
    TFtiWordTable known;
    // About a new word in every ten characters of a short text: the table is
    // made once at its size instead of growing step by step.
    known.reserve(std::min<qsizetype>(text.size() / 10, 4096) + list.size() / 8);
    ForEachListWord(list, [&known](QStringView word) { known.add(word); });
    forEachFoldedRun(rules, text, progress, [&](QStringView folded) {
        if (known.contains(folded) || !acceptFolded(rules, folded))
            return;
        known.add(folded);
        list += folded;
        list += QLatin1Char('.');
    });
}

void ExtractWords(const TFtiWordRules &rules, const QString &text, TFtiWordSink &sink)
{
    forEachFoldedRun(rules, text, {}, [&](QStringView folded) {
        if (!sink.Seen(folded) && acceptFolded(rules, folded))
            sink.Add(folded);
    });
}

void ExtractWords(const QString &text, TFtiWordSink &sink)
{
    ExtractWords(CurrentFtiWordRules(), text, sink);
}

void ExtractWords(const QString &text, QString &list, const TFtiProgressStep &progress)
{
    ExtractWords(CurrentFtiWordRules(), text, list, progress);
}
