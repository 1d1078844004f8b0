#pragma once
// Exporting a grid to a file: the skeleton every format shares (which
// records, in which order, walking the dataset or the grid's nodes) and the
// text format. The target is written to a temporary file beside it and put in
// place only when the export succeeded; a failed export leaves it untouched.
#include "dbgrid/dbgrid.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class QSaveFile;

class TuxDBGridExport
{
public:
    TuxDBGridExport(TCustomuxDBGrid *grid, const QString &fileName, bool saveAll);
    virtual ~TuxDBGridExport();
    TuxDBGridExport(const TuxDBGridExport &) = delete;
    TuxDBGridExport &operator=(const TuxDBGridExport &) = delete;

    // Writes the file; raises EInOutError when it cannot be written.
    virtual void Export();

    // The column's component name, else "Column" and its index.
    static QString GetColumnExportName(const TuxTreeListColumn *column);

protected:
    virtual void BeginExport() {}
    virtual void EndExport() {}
    virtual void WriteHeader() {}
    virtual void WriteFooter() {}
    // One row; node is null when the row is the dataset's current record.
    virtual void WriteNode(TuxTreeListNode *node) {}
    virtual void DoExport();

    void write(const QByteArray &bytes);
    void write(const QString &text) { write(text.toUtf8()); }

    // The visible columns in visible order.
    QList<TuxDBTreeListColumn *> visibleColumns() const;
    // The visible columns in band order: bands, their rows, each row's columns.
    QList<TuxDBTreeListColumn *> bandOrderColumns() const;
    // The cell's value: the node's, else the current record's field value,
    // else an empty text.
    Variant cellValue(TuxTreeListNode *node, TuxDBTreeListColumn *column) const;
    // The cell's text: the column's export conversion when it takes the value
    // (html selects its HTML target), else the node's or the field's text.
    QString cellText(TuxTreeListNode *node, TuxDBTreeListColumn *column, bool html = false) const;
    // A group node's text: its value of the grouped column of its level.
    QString groupText(TuxTreeListNode *node) const;
    // The nodes written in node mode, in tree order.
    QList<TuxTreeListNode *> exportNodes(bool all) const;

    TCustomuxDBGrid *m_grid;
    QString m_fileName;
    bool m_saveAll;
    int m_rowCounter = 0;
    QSaveFile *m_stream = nullptr;   // during Export
};

class TuxDBGridExportText : public TuxDBGridExport
{
public:
    TuxDBGridExportText(TCustomuxDBGrid *grid, const QString &fileName, bool saveAll, const QString &separator,
                        const QString &beginString, const QString &endString);

protected:
    void WriteHeader() override;
    void WriteNode(TuxTreeListNode *node) override;

private:
    // A cell with the separator, a double quote, CR or LF is enclosed in
    // double quotes with its own quotes doubled.
    QString field(const QString &text, bool enclose) const;
    QString m_separator, m_begin, m_end;
};

// A text cell a spreadsheet program would take for a formula (its first
// character after tabs and CRs is =, +, - or @) with an apostrophe in front;
// other texts as they are. Numbers of numeric columns are never changed.
QString NeutralizeFormulaText(const QString &text);
// The column shows a field of a numeric type.
bool IsNumericExportColumn(const TuxDBTreeListColumn *column);

// The code point of text at i; a surrogate pair is read whole (i moves to its
// second half), a lone surrogate reads as U+FFFD. For the escaping writers.
char32_t NextCodePoint(const QString &text, int &i);

void ExportGridToText(TCustomuxDBGrid *grid, const QString &fileName, bool saveAll, const QString &separator,
                      const QString &beginString, const QString &endString);
