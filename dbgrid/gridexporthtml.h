#pragma once
// HTML export: one HTML 3.2 page with a style sheet from the grid's fonts and
// colours and one table laid out like the grid (bands, headers, group rows
// with indent cells, row footers, the summary footer). Every text is escaped
// and characters beyond ASCII are written as numeric references.
#include "dbgrid/gridexport.h"

#include "platform/widgets/graphics.h"

// "&", "<", ">", '"' and "'" as entities, non-ASCII as numeric references,
// control characters other than tab, CR and LF as &#65533;.
QString EncodeHTMLText(const QString &text);
// Six upper-case hex digits red, green, blue; clNone gives "000000".
QString HTMLColor(TColor color);

class TuxDBGridExportHTML : public TuxDBGridExport
{
public:
    using TuxDBGridExport::TuxDBGridExport;

protected:
    void BeginExport() override;
    void EndExport() override;
    void WriteHeader() override;
    void WriteFooter() override;
    void WriteNode(TuxTreeListNode *node) override;

private:
    void line(const QString &text) { write(text + QStringLiteral("\r\n")); }
    QString indentCell() const;
    QString groupWideCell() const;

    int m_groupCount = 0;
    QList<TuxDBTreeListColumn *> m_columns;   // visible, in band order
};

void ExportGridToHTML(TCustomuxDBGrid *grid, const QString &fileName, bool saveAll);
