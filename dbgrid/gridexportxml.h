#pragma once
// XML export: the bands, the columns and the records (flat or nested in
// groups) as an XML document with an inline document type definition, and
// beside it an XSLT 1.0 stylesheet that renders the document as HTML tables.
#include "dbgrid/gridexport.h"

#include <QHash>

// Every character but blank, "!", "*" to ";", ASCII letters and "_" as a
// numeric reference by code point; characters XML cannot hold as &#65533;.
QString EncodeXMLText(const QString &text);
// -700000 gives an empty text; a pure time "hh:nn:ss", a pure date
// "yyyy-mm-dd", else both joined by "T".
QString FormatXMLDateTime(double value);
// The stylesheet's file name (without folder) for an XML file name: the
// extension ".xsl", every character but "-", ".", digits, ASCII letters and
// "_" replaced by "_".
QString XMLStylesheetName(const QString &xmlFileName);

class TuxDBGridExportXML : public TuxDBGridExport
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
    void line(const QString &text);
    void closeGroup();
    QString cellText(TuxTreeListNode *node, TuxDBTreeListColumn *column) const;
    // The attribute name of a column: its export name when that is an XML
    // name not yet taken, else "Column" plus its index.
    QString attributeName(const TuxDBTreeListColumn *column) const;
    void writeStylesheet(const QString &fileName);

    int m_level = 0;
    int m_openGroups = 0;
    int m_groupCount = 0;
    QList<TuxDBTreeListColumn *> m_columns;   // visible, in band order
    QHash<const TuxDBTreeListColumn *, QString> m_names;
};

void ExportGridToXML(TCustomuxDBGrid *grid, const QString &fileName, bool saveAll);
