#pragma once
// Spreadsheet export: one worksheet as a plain sequence of BIFF4 records
// with the grid's fonts, colours, column widths, group rows, row footers and
// the summary footer as formulas. Texts are Windows-1252 (a CODEPAGE record
// says so): a character outside it is written as "?" and the cells so changed
// are counted. More rows than the 14-bit row references hold are refused
// before the target is touched.
#include "dbgrid/gridexport.h"

// The 30-bit integers an RK record holds.
bool FitsRK(qint64 value);

// How a cell of a field of the type is written when its column does not
// convert the value itself: integers as RK, fractions as NUMBER, the rest
// (byte fields too: their bytes are no number) as the cell's text.
enum TXlsCellRecord { xcrInteger, xcrNumber, xcrLabel };
TXlsCellRecord XlsCellRecordFor(TFieldType type);

class TuxDBGridExportExcel : public TuxDBGridExport
{
public:
    using TuxDBGridExport::TuxDBGridExport;
    static constexpr int MaxRows = 16384;

    void Export() override;
    // Cells of the last export with a character written as "?".
    int ReplacedCells() const { return m_replacedCells; }

protected:
    void BeginExport() override;
    void EndExport() override;
    void WriteHeader() override;
    void WriteFooter() override;
    void WriteNode(TuxTreeListNode *node) override;

private:
    void record(quint16 id, const QByteArray &data);
    void blank(int row, int col, int xf);
    void label(int row, int col, int xf, const QString &text);
    void number(int row, int col, int xf, double value);
    void integer(int row, int col, int xf, qint64 value);
    void cell(TuxTreeListNode *node, TuxDBTreeListColumn *column, int col, int xf);
    // Rows the export will write (headers, rows, row footers, footer).
    qint64 countRows(bool all, bool walk) const;

    int m_replacedCells = 0;
    int m_groupCount = 0;
    int m_headerRows = 0;
    QList<TuxDBTreeListColumn *> m_columns;   // exported, at most 256
};

// Returns the number of cells with a character written as "?".
int ExportGridToXLS(TCustomuxDBGrid *grid, const QString &fileName, bool saveAll);
// The one message about them (cells > 0).
QString ReplacedCellsMessage(int cells);
