#pragma once
// A string as a hash key that compares without regard to case, hashed over
// its case-folded characters without making a folded copy: name tables of
// ini sections and components look names up often and spell them freely.
#include <QHash>
#include <QString>
#include <QSysInfo>
#include <algorithm>
#include <cstring>

// Whether two texts are equal but for letter case, as Qt compares them
// without regard to case. Texts equal but for letter case are as long as
// each other. Compared from the end: names of one table share long
// beginnings (the key paths of a registry hive) and differ in their last
// characters; ASCII letters are compared in place, anything beyond ASCII by
// Qt. Most names are spelt alike, which is looked at first.
inline bool CaselessEqual(QStringView a, QStringView b) noexcept
{
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    if (a == b)
        return true;
    const QChar *x = a.data(), *y = b.data();
    for (qsizetype i = n - 1; i >= 0; --i) {
        const char16_t u = x[i].unicode(), v = y[i].unicode();
        if (u == v)
            continue;
        if (u >= 0x80 || v >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if ((u | 0x20) != (v | 0x20) || (u | 0x20) < u'a' || (u | 0x20) > u'z')
            return false;
    }
    return true;
}

struct TCaselessKey
{
    QString text;
    friend bool operator==(const TCaselessKey &a, const TCaselessKey &b) { return CaselessEqual(a.text, b.text); }
};

namespace caselesskey {

// A character folded as the hash folds it; false for half of a pair outside
// the basic plane.
inline bool foldedUnit(char16_t u, quint64 &folded) noexcept
{
    if (u < 0x80) {
        folded = u >= u'A' && u <= u'Z' ? char16_t(u + 0x20) : u;
        return true;
    }
    if (QChar::isSurrogate(u))
        return false;
    folded = QChar(u).toCaseFolded().unicode();
    return true;
}

} // namespace caselesskey

inline size_t qHash(const TCaselessKey &key, size_t seed = 0) noexcept
{
    // Four characters a step, as one word of their folded codes: the keys
    // are long (the key paths of a registry hive, looked up by the hundred
    // at a start), most of them ASCII, which folds all four at once.
    const char16_t *p = reinterpret_cast<const char16_t *>(key.text.constData());
    const qsizetype n = key.text.size();
    quint64 h = seed ^ 0x9e3779b97f4a7c15ull;
    for (qsizetype i = 0; i < n; i += 4) {
        const qsizetype count = std::min<qsizetype>(4, n - i);
        quint64 word = 0;
        if (count == 4 && QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            std::memcpy(&word, p + i, sizeof word);   // the first character in the lowest lane
        } else {
            for (qsizetype k = 0; k < count; ++k)
                word |= quint64(p[i + k]) << (16 * k);
        }
        if ((word & 0xff80ff80ff80ff80ull) == 0) {
            // ASCII: a lane from 'A' to 'Z' gets its 0x20.
            const quint64 fromA = word + 0x003f003f003f003full, pastZ = word + 0x0025002500250025ull;
            word |= (fromA & ~pastZ & 0x0080008000800080ull) >> 2;
        } else {
            word = 0;
            for (qsizetype k = 0; k < count; ++k) {
                quint64 folded = 0;
                // Characters outside the basic plane fold as pairs: the whole text then.
                if (!caselesskey::foldedUnit(p[i + k], folded))
                    return qHash(key.text.toCaseFolded(), seed);
                word |= folded << (16 * k);
            }
        }
        h = (h ^ word) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    // Names often differ only in their last digits: mix them into every bit.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return size_t(h);
}
