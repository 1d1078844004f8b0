#include "capture/fulltext/ftilists.h"
#include "capture/fulltext/fti.h"
#include "foundation/base/globals.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

#include <QSet>
#include <algorithm>
#include <optional>

namespace {

// Both lists compare case-insensitively: they hold their entries lower-cased.
std::optional<QSet<QString>> StopWordList;
std::optional<QSet<QString>> FtiExtList;

bool LoadList(std::optional<QSet<QString>> &list, const QString &fileName)
{
    list.emplace();
    if (!FileExists(fileName))
        return false;
    const QString text = ReadTextFile(fileName);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        const QString entry = line.trimmed().toString().toLower();
        if (!entry.isEmpty())
            list->insert(entry);
    }
    return true;
}

} // namespace

QString GetStopWordFileName() { return CommonFilesPath() + QStringLiteral("stopword.lst"); }
QString GetFtiExtFileName() { return CommonFilesPath() + QStringLiteral("ftiext.lst"); }

void LoadStopWordList()
{
    const QString fileName = GetStopWordFileName();
    if (!LoadList(StopWordList, fileName))
        WriteErrorLog(QStringLiteral("Volltextindex: Datei \"%1\" nicht gefunden.").arg(fileName));
}

void LoadFtiExtList()
{
    const QString fileName = GetFtiExtFileName();
    if (!LoadList(FtiExtList, fileName))
        WriteErrorLog(QStringLiteral("Volltextindex: Datei \"%1\" nicht gefunden. Dokumentdateien werden nicht indiziert.")
                          .arg(fileName));
}

QStringList StopWordsFromText(const QString &text, int minLength)
{
    QStringList words;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        const QString word = FoldUmlauts(line.trimmed().toString().toLower()).left(30);
        if (word.size() >= minLength && !word.isEmpty() && !HasNonWordChar(word))
            words << word;
    }
    std::sort(words.begin(), words.end());
    return words;
}

void FreeFtiLists()
{
    StopWordList.reset();
    FtiExtList.reset();
}

bool IsStopWord(const QString &word)
{
    if (!StopWordList)
        LoadStopWordList();
    if (StopWordList->isEmpty())
        return false;
    // The words of the index are lower-case already: no copy for them.
    for (const QChar c : word)
        if (c.toLower() != c)
            return StopWordList->contains(word.toLower());
    return StopWordList->contains(word);
}

bool IsNotIndexedFile(const QString &fileName)
{
    if (fileName == QLatin1String("(internes Dokument)"))
        return false;
    if (!FileExists(fileName))
        return true;
    if (!FtiExtList)
        LoadFtiExtList();
    return !FtiExtList->contains(ExtractFileExt(fileName).toLower());
}
