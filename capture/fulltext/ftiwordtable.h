#pragma once
// TFtiWordTable: words and a number for each, for the hot loops of the index
// (the words of a document while they are extracted, the numbers of the new
// words of a build). The characters of all words lie one after the other in
// one buffer (or, short ones, in their slots) and the table holds their
// places, hashes and numbers, so an added word costs no allocation of its own
// and a look-up touches one or two places in memory (QHash<QString, int>
// reaches a word through a node and the string's own block).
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

    // Marks (not 0) tell which words were met in the current piece of work
    // (the document being read) without a table of its own: the number of
    // the word, 0 when the table does not hold it; a held word gets the mark,
    // and firstTime tells whether it bore another one before. Words added
    // carry none; clearMarks takes every mark away (before a mark is used
    // again).
    int markedValue(QStringView word, quint16 mark, bool &firstTime);
    void clearMarks();
    // Longer words are neither held nor found.
    static constexpr qsizetype MaxLength = 0xFFFF;

private:
    // A short word of Latin-1 characters (most words of the index) lies in
    // its slot: a look-up reads one place in memory, not two.
    static constexpr int ShortLength = 16;
    static constexpr quint32 InSlot = 0xFFFFFFFF;
    struct alignas(32) TSlot
    {
        quint32 Hash = 0;
        qint32 Id = 0;
        quint16 Length = 0;   // 0: empty slot (no word is empty)
        quint16 Mark = 0;
        quint32 Offset = 0;   // in m_chars; InSlot: the characters are in Short
        char Short[ShortLength] = {};
    };
    static quint32 hashOf(QStringView word);
    bool holds(const TSlot &slot, QStringView word) const;
    const TSlot *find(QStringView word, quint32 hash) const;
    void put(QStringView word, quint32 hash, int id);
    void grow();

    std::vector<TSlot> m_slots;   // a power of two of them, at most half used
    std::vector<char16_t> m_chars;
    qsizetype m_count = 0;
};
