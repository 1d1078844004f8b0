#pragma once
// The stop-word list and the list of indexed file extensions of the full-text
// index, both read from the common files folder on first use.
#include <QString>
#include <QStringList>

QString GetStopWordFileName();   // common files folder + "stopword.lst"
QString GetFtiExtFileName();     // common files folder + "ftiext.lst"

// (Re)load the lists. A missing file empties the list and writes a line to the
// error log.
void LoadStopWordList();
void LoadFtiExtList();
// The stop-word list derived from the administrator's text: each line
// trimmed, lower-cased, umlauts folded, cut to 30 characters; lines shorter
// than minLength or holding a character that is no word character (of the
// current rules) are dropped; the rest sorted, duplicates kept.
QStringList StopWordsFromText(const QString &text, int minLength);
// Frees both lists (program end); the next use loads them again.
void FreeFtiLists();

// True when the folded word is a stop word (case-insensitive); loads the list on first use.
bool IsStopWord(const QString &word);

// False for the internal-document marker; true when the file does not exist or
// its extension is not in the extension list.
bool IsNotIndexedFile(const QString &fileName);
