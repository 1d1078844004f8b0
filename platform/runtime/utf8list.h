#pragma once
// Many short texts as UTF-8 in one buffer: each text followed by '\n' (also
// the last), with where each one ends. A hundred thousand file names read
// from a database, looked for on the disk and put on the clipboard go through
// it without a string or byte array of their own each.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TUtf8List
{
public:
    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    void reserve(qsizetype items, qsizetype bytes);
    void clear();

    void append(QByteArrayView text);
    // All items of other after these.
    void append(const TUtf8List &other);
    // Keeps the items whose place keep marks, in their order, in the same
    // buffer (keep has one mark per item).
    void keepOnly(const std::vector<bool> &keep);
    void append(const QString &text) { append(QByteArrayView(text.toUtf8())); }
    // The text of item i, without its '\n'.
    QByteArrayView at(qsizetype i) const
    {
        const qsizetype from = i == 0 ? 0 : m_ends[size_t(i - 1)] + 1;
        return QByteArrayView(m_bytes.constData() + from, m_ends[size_t(i)] - from);
    }
    // As a string, a leading byte-order mark kept.
    QString string(qsizetype i) const;
    QStringList strings() const;

    // All items, each followed by '\n'.
    const QByteArray &bytes() const { return m_bytes; }
    // Where each item's '\n' is in bytes().
    const std::vector<qsizetype> &ends() const { return m_ends; }

    static TUtf8List fromStrings(const QStringList &texts);

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_ends;
};

// Marks which items of a list to keep: keep holds one mark per item, each
// set on entry; the sieve clears those of the items it drops. Many items are
// judged at once so (a look-up of a hundred thousand names goes faster as a
// whole than one at a time).
using TUtf8ListSieve = std::function<void(const TUtf8List &items, std::vector<bool> &keep)>;

// The sieve that asks keep of each item on its own.
TUtf8ListSieve sieveOfEach(std::function<bool(QByteArrayView)> keep);
