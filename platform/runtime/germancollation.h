#pragma once
// Texts in German dictionary order ("aktennotiz", "Ärger", "Brief", "Zahl",
// "zettel"): the order of the databases' collation GERMAN and of every list
// the program sorts by text. Texts the collation ranks equal fall back to
// their code units, so that the order is total.
#include <QCollatorSortKey>
#include <QString>

// -1, 0 or 1.
int compareGerman(const QString &a, const QString &b);

// A text with its collation key made once: sorting many texts compares the
// keys instead of collating the texts again in every comparison.
class GermanSortKey
{
public:
    explicit GermanSortKey(const QString &text);
    // As compareGerman(text, other's text).
    int compare(const GermanSortKey &other) const;

private:
    QString m_text;
    QCollatorSortKey m_key;
};
