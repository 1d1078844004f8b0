#pragma once
// The row identities a lazy cursor holds, without a text per row where the
// identity is a whole number (a rowid, a key of one integer column: the
// text "I" and the number, as EncodeKeyTuple writes it).
//
// TKeyChunk: a run of identities in the result's order, each with the values
// the result is ordered by. Whole numbers are kept as 8 bytes each and turned
// into their text when asked for; other identities keep their text. The
// order values of all rows lie in one array, orderCount values a row.
//
// TKeyPositions: the place of each identity of the chunks, by number in a
// hash of integers, by text for the others.
#include "platform/runtime/variant.h"

#include <QHash>
#include <QList>
#include <QString>
#include <vector>

// The number of an identity that is one whole number, written as
// EncodeKeyTuple writes it ("I-12", not "I+12" or "I012"); false for any
// other identity, so that the number's text is the identity again.
bool identityNumber(const QString &id, qint64 &number);
// The identity of a whole number: EncodeKeyTuple({Variant(number)}).
QString numberIdentity(qint64 number);

// One identity with its order values (an anchor, a row placed by a search).
struct TKeyEntry
{
    QList<Variant> order;
    QString id;
};

class TKeyChunk
{
public:
    explicit TKeyChunk(int orderCount = 0) : m_orderCount(orderCount) {}

    int size() const { return m_texts ? int(m_textIds.size()) : int(m_numbers.size()); }
    bool empty() const { return size() == 0; }
    int orderCount() const { return m_orderCount; }
    void reserve(int rows);
    void clear();

    // A row: its order values (orderCount of them) and its identity.
    void append(const QList<Variant> &order, const QString &id);
    void append(const TKeyEntry &entry) { append(entry.order, entry.id); }
    // A row read value by value: first its orderCount order values, then
    // its identity.
    void appendOrderValue(Variant value) { m_order.push_back(std::move(value)); }
    void appendNumberId(qint64 number);
    void appendTextId(const QString &id);
    // The rows of other, after these.
    void append(const TKeyChunk &other);
    void reverse();
    // The first count rows stay.
    void truncate(int count);

    QString id(int i) const;
    // The identity's number; false when the chunk keeps texts.
    bool numberAt(int i, qint64 &number) const;
    bool keepsNumbers() const { return !m_texts; }
    QList<Variant> order(int i) const;
    const Variant &orderValue(int i, int k) const { return m_order[size_t(i) * size_t(m_orderCount) + size_t(k)]; }
    TKeyEntry entry(int i) const { return TKeyEntry{order(i), id(i)}; }
    TKeyEntry front() const { return entry(0); }
    TKeyEntry back() const { return entry(size() - 1); }
    // The place of the identity in the chunk, -1 when it is not there.
    int find(const QString &id) const;
    bool isId(int i, const QString &id) const;

private:
    void keepTexts();              // an identity that is no whole number came: all become texts

    int m_orderCount;
    bool m_texts = false;
    std::vector<qint64> m_numbers;
    std::vector<QString> m_textIds;
    std::vector<Variant> m_order;
};

class TKeyPositions
{
public:
    bool isEmpty() const { return m_numbers.isEmpty() && m_texts.isEmpty(); }
    int size() const { return int(m_numbers.size() + m_texts.size()); }
    void clear();
    // -1 when the identity has no place.
    int find(const QString &id) const;
    void insert(const QString &id, int pos);
    // The rows of a chunk starting at first.
    void insertChunk(const TKeyChunk &chunk, int first);
    // Forgets the chunk's identities that still have their places in it.
    void eraseChunk(const TKeyChunk &chunk, int first);

private:
    QHash<qint64, int> m_numbers;
    QHash<QString, int> m_texts;
};
