#pragma once
// TFtiWordTable: words and a number for each, for the hot loops of the index
// (the words of a document while they are extracted, the numbers of the new
// words of a build). The characters of all words lie one after the other in
// one buffer and the table holds only their places, hashes and numbers, so an
// added word costs no allocation of its own and a look-up touches about two
// places in memory (QHash<QString, int> reaches a word through a node and the
// string's own block).
#include <QStringView>
#include <QtGlobal>
#include <vector>

class TFtiWordTable
{
public:
    // The number of the word; 0 when the table does not hold it.
    int value(QStringView word) const;
    bool contains(QStringView word) const { return find(word, hashOf(word)) != nullptr; }
    // Adds the word with its number (not 0), or gives a word held already
    // the new number.
    void insert(QStringView word, int id);
    // Adds the word unless the table holds it; true when it was added.
    bool add(QStringView word, int id = 1);
    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    void clear();
    // Room for count words of about length characters each without growing.
    void reserve(qsizetype count, qsizetype length = 8);

private:
    struct TSlot
    {
        quint32 Hash = 0;
        qint32 Id = 0;
        quint32 Offset = 0;   // in m_chars
        quint32 Length = 0;   // 0: empty slot (no word is empty)
    };
    static quint32 hashOf(QStringView word);
    const TSlot *find(QStringView word, quint32 hash) const;
    void put(QStringView word, quint32 hash, int id);
    void grow();

    std::vector<TSlot> m_slots;   // a power of two of them, at most half used
    std::vector<char16_t> m_chars;
    qsizetype m_count = 0;
};
