#pragma once
// TCompactTexts: the cell texts of a record node in one block of memory
// instead of a QStringList of one string per column: a text of characters
// up to U+00FF takes one byte a character, others two, and each text is led
// by its length (one byte up to 127 characters). A grid in load-all mode keeps
// the texts of every record, so a million records with a dozen columns save
// about a kilobyte each. Reading a text makes a QString of it.
#include <QString>
#include <QStringList>

class TCompactTexts
{
public:
    TCompactTexts() = default;
    TCompactTexts(const TCompactTexts &) = delete;
    TCompactTexts &operator=(const TCompactTexts &) = delete;
    ~TCompactTexts() { clear(); }

    bool isEmpty() const { return m_block == nullptr; }
    // The number of texts held (empty texts at the end are not held).
    int count() const;
    // The text of index; an empty text for an index not held.
    QString at(int index) const;
    QStringList toList() const;
    // Holds these texts instead of the ones held (trailing empty ones dropped).
    void assign(const QStringList &texts);
    void set(int index, const QString &text);
    void clear();

private:
    unsigned char *m_block = nullptr;
};
