#pragma once
// Drawing lists written by an outside drawing-list database (".tks"): records
// of 1,024 characters each, line breaks inside a record not counted as record
// characters, each starting with the marker "MOC"; the values stand in fixed
// columns.
#include <QList>
#include <QString>
#include <QStringList>

struct TDrawingListColumn
{
    const char *field;   // the field of the converted table
    int first, last;     // character positions, the first character is 1
    int size;            // the width of the table's string field, 0 for the date
};

// The columns in the order of the converted table's fields.
const QList<TDrawingListColumn> &DrawingListColumns();

class TDrawingListReader
{
public:
    static constexpr int RecordLength = 1024;

    explicit TDrawingListReader(QString text) : m_text(std::move(text)) {}

    bool AtEnd() const { return m_pos >= m_text.size(); }
    // The next record: up to RecordLength + shift characters, carriage returns
    // and line feeds dropped but counted; then, while the marker "MOC" stands
    // at the 2nd to 10th character, the first character is dropped. A shift
    // that would read nothing counts as 0.
    QString NextRecord(int shift = 0);

private:
    QString m_text;
    qsizetype m_pos = 0;
};

// The "field=value" lines of a record, each value cut off at the right of its
// blanks; the file name behind "(PFAD)".
QStringList DrawingListFieldValues(const QString &record);
