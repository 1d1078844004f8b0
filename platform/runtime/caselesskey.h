#pragma once
// A string as a hash key that compares without regard to case, hashed over
// its case-folded characters without making a folded copy: name tables of
// ini sections and components look names up often and spell them freely.
#include <QHash>
#include <QString>

struct TCaselessKey
{
    QString text;
    friend bool operator==(const TCaselessKey &a, const TCaselessKey &b)
    {
        return a.text == b.text || a.text.compare(b.text, Qt::CaseInsensitive) == 0;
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
