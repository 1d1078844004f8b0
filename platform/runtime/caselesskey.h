#pragma once
// A string as a hash key that compares without regard to case, hashed over
// its case-folded characters without making a folded copy: name tables of
// ini sections and components look names up often and spell them freely.
#include <QHash>
#include <QString>

struct TCaselessKey
{
    QString text;
    // Texts equal but for letter case are as long as each other. Compared
    // from the end: names of one table share long beginnings (the key paths
    // of a registry hive) and differ in their last characters.
    friend bool operator==(const TCaselessKey &a, const TCaselessKey &b)
    {
        const qsizetype n = a.text.size();
        if (n != b.text.size())
            return false;
        const QChar *x = a.text.constData(), *y = b.text.constData();
        for (qsizetype i = n - 1; i >= 0; --i) {
            const char16_t u = x[i].unicode(), v = y[i].unicode();
            if (u == v)
                continue;
            if (u >= 0x80 || v >= 0x80)
                return a.text.compare(b.text, Qt::CaseInsensitive) == 0;
            if ((u | 0x20) != (v | 0x20) || (u | 0x20) < u'a' || (u | 0x20) > u'z')
                return false;
        }
        return true;
    }
};

inline size_t qHash(const TCaselessKey &key, size_t seed = 0) noexcept
{
    size_t h = seed ^ 0x9e3779b97f4a7c15ull;
    for (const QChar c : key.text) {
        // Characters outside the basic plane fold as pairs: the whole text then.
        if (c.isSurrogate())
            return qHash(key.text.toCaseFolded(), seed);
        // ASCII, most names, folds to lower case without the table.
        const char16_t u = c.unicode();
        const char16_t folded = u < 0x80 ? (u >= u'A' && u <= u'Z' ? char16_t(u + 0x20) : u) : c.toCaseFolded().unicode();
        h = (h ^ folded) * 0x100000001b3ull;
    }
    // Names often differ only in their last digits: mix them into every bit.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}
