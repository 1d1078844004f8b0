#include "platform/runtime/germancollation.h"

#include <QCollator>

namespace {

// One collator per thread: a collator is not safe to share between threads.
const QCollator &collator()
{
    thread_local const QCollator german(QLocale(QLocale::German, QLocale::Germany));
    return german;
}

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int compareCodeUnits(const QString &a, const QString &b) { return sign(a.compare(b, Qt::CaseSensitive)); }

} // namespace

int compareGerman(const QString &a, const QString &b)
{
    if (const int r = sign(collator().compare(a, b)))
        return r;
    return compareCodeUnits(a, b);
}

GermanSortKey::GermanSortKey(const QString &text) : m_text(text), m_key(collator().sortKey(text)) {}

int GermanSortKey::compare(const GermanSortKey &other) const
{
    if (const int r = sign(m_key.compare(other.m_key)))
        return r;
    return compareCodeUnits(m_text, other.m_text);
}
