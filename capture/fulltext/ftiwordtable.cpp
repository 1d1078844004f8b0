#include "capture/fulltext/ftiwordtable.h"

#include <algorithm>
#include <cstring>

quint32 TFtiWordTable::hashOf(QStringView word)
{
    // Four characters at a time, each step mixed by a multiplication: words
    // are short, and the table needs no protection against chosen keys (it
    // lives for one build or one document).
    const char16_t *p = word.utf16();
    qsizetype n = word.size();
    quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(n);
    for (; n >= 4; p += 4, n -= 4) {
        quint64 v;
        std::memcpy(&v, p, sizeof v);
        h = (h ^ v) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    if (n > 0) {
        quint64 v = 0;
        std::memcpy(&v, p, size_t(n) * sizeof(char16_t));
        h = (h ^ v) * 0x94D049BB133111EBull;
        h ^= h >> 29;
    }
    return quint32(h ^ (h >> 32));
}

const TFtiWordTable::TSlot *TFtiWordTable::find(QStringView word, quint32 hash) const
{
    if (m_slots.empty() || word.isEmpty() || word.size() > MaxLength)
        return nullptr;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const TSlot &slot = m_slots[i];
        if (slot.Length == 0)
            return nullptr;
        if (slot.Hash == hash && slot.Length == quint16(word.size()) && holds(slot, word))
            return &slot;
    }
}

bool TFtiWordTable::holds(const TSlot &slot, QStringView word) const
{
    const char16_t *w = word.utf16();
    if (slot.Offset == InSlot) {
        for (qsizetype k = 0; k < word.size(); ++k)
            if (w[k] != char16_t(uchar(slot.Short[k])))
                return false;
        return true;
    }
    return std::memcmp(m_chars.data() + slot.Offset, w, size_t(word.size()) * sizeof(char16_t)) == 0;
}

int TFtiWordTable::value(QStringView word) const
{
    const TSlot *slot = find(word, hashOf(word));
    return slot ? slot->Id : 0;
}

void TFtiWordTable::put(QStringView word, quint32 hash, int id)
{
    if (size_t(m_count + 1) * 2 > m_slots.size())
        grow();
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i].Length != 0)
        i = (i + 1) & mask;
    TSlot &slot = m_slots[i];
    slot.Hash = hash;
    slot.Id = id;
    slot.Length = quint16(word.size());
    slot.Mark = 0;
    const bool latin1 = std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    if (word.size() <= ShortLength && latin1) {
        slot.Offset = InSlot;
        for (qsizetype k = 0; k < word.size(); ++k)
            slot.Short[k] = char(uchar(word[k].unicode()));
    } else {
        slot.Offset = quint32(m_chars.size());
        m_chars.insert(m_chars.end(), word.utf16(), word.utf16() + word.size());
    }
    ++m_count;
}

int TFtiWordTable::markedValue(QStringView word, quint16 mark, bool &firstTime)
{
    TSlot *slot = const_cast<TSlot *>(find(word, hashOf(word)));
    if (!slot) {
        firstTime = false;
        return 0;
    }
    firstTime = slot->Mark != mark;
    slot->Mark = mark;
    return slot->Id;
}

void TFtiWordTable::clearMarks()
{
    for (TSlot &slot : m_slots)
        slot.Mark = 0;
}

void TFtiWordTable::insert(QStringView word, int id)
{
    if (word.isEmpty() || word.size() > MaxLength)
        return;
    const quint32 hash = hashOf(word);
    if (const TSlot *slot = find(word, hash))
        const_cast<TSlot *>(slot)->Id = id;
    else
        put(word, hash, id);
}

bool TFtiWordTable::add(QStringView word, int id)
{
    if (word.isEmpty() || word.size() > MaxLength)
        return false;
    const quint32 hash = hashOf(word);
    if (find(word, hash))
        return false;
    put(word, hash, id);
    return true;
}

void TFtiWordTable::grow()
{
    std::vector<TSlot> old;
    old.swap(m_slots);
    m_slots.assign(std::max<size_t>(64, old.size() * 2), TSlot());
    const size_t mask = m_slots.size() - 1;
    for (const TSlot &slot : old) {
        if (slot.Length == 0)
            continue;
        size_t i = slot.Hash & mask;
        while (m_slots[i].Length != 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

void TFtiWordTable::reserve(qsizetype count, qsizetype length)
{
    size_t wanted = 64;
    while (wanted < size_t(count) * 2)
        wanted *= 2;
    if (wanted > m_slots.size()) {
        // A table in use doubles until it is large enough (its words move along).
        if (!m_slots.empty() || m_count > 0) {
            while (m_slots.size() < wanted)
                grow();
        } else {
            m_slots.assign(wanted, TSlot());
        }
    }
    // Words of a few characters lie in their slots.
    if (length > ShortLength)
        m_chars.reserve(size_t(count * length));
}

void TFtiWordTable::clear()
{
    m_slots.clear();
    m_chars.clear();
    m_count = 0;
}
