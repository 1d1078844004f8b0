// XML export and its XSLT stylesheet.
#include "dbgrid/gridexportxml.h"

#include "platform/runtime/textcodec.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/numbers.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <cmath>
#include <functional>

namespace {

const QString crlf = QStringLiteral("\r\n");

bool keptAsIs(char32_t c)
{
    return c == U' ' || c == U'!' || (c >= U'*' && c <= U';') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')
           || c == U'_';
}

bool xmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

bool isXmlName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool start = c.isLetter() || c == QLatin1Char('_');
        if (i == 0 ? !start : !(start || c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return false;
    }
    // Names starting with "xml" in any case are reserved.
    return !name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

} // namespace

QString EncodeXMLText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const char32_t c = NextCodePoint(text, i);
        if (keptAsIs(c))
            out += QChar(char16_t(c));
        else
            out += QStringLiteral("&#%1;").arg(xmlChar(c) ? quint32(c) : 65533u);
    }
    return out;
}

QString FormatXMLDateTime(double value)
{
    if (value == -700000 || !std::isfinite(value))
        return {};
    const double day = Int(value);
    if (day == 0)
        return FormatDateTime(QStringLiteral("hh:nn:ss"), value);
    if (TimeOf(value) == 0)
        return FormatDateTime(QStringLiteral("yyyy-mm-dd"), value);
    return FormatDateTime(QStringLiteral("yyyy-mm-dd"), value) + QLatin1Char('T')
           + FormatDateTime(QStringLiteral("hh:nn:ss"), value);
}

QString XMLStylesheetName(const QString &xmlFileName)
{
    const QFileInfo info(xmlFileName);
    QString name = info.completeBaseName() + QStringLiteral(".xsl");
    for (QChar &c : name) {
        const ushort u = c.unicode();
        const bool ok = u == '-' || u == '.' || u == '_' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z')
                        || (u >= 'a' && u <= 'z');
        if (!ok)
            c = QLatin1Char('_');
    }
    return name;
}

// ---------------------------------------------------------------- document

void TuxDBGridExportXML::line(const QString &text) { write(QString(2 * m_level, QLatin1Char(' ')) + text + crlf); }

QString TuxDBGridExportXML::attributeName(const TuxDBTreeListColumn *column) const
{
    return m_names.value(column);
}

QString TuxDBGridExportXML::cellText(TuxTreeListNode *node, TuxDBTreeListColumn *column) const
{
    Variant value = cellValue(node, column);
    QString text;
    if (column->ConvertExportValue(value, false)) {
        text = value.isEmptyOrNull() ? QString()
               : value.type() == VarType::Date ? FormatXMLDateTime(value.toDate())
                                                : value.toString();
    } else if (node) {
        const Variant v = node->GetValue(column->GetIndex());
        text = v.type() == VarType::Date ? FormatXMLDateTime(v.toDate()) : node->GetString(column->GetIndex());
    } else if (TField *f = column->Field()) {
        const TFieldType t = f->DataType();
        const bool numeric = (t >= ftSmallint && t <= ftDateTime) || t == ftAutoInc;
        if (!numeric || f->OnGetText)
            text = f->DisplayText();
        else if (t == ftDate || t == ftTime || t == ftDateTime)
            text = f->IsNull() ? QString() : FormatXMLDateTime(f->Value().toDate());
        else
            text = f->Value().toString();
    }
    return EncodeXMLText(text);
}

void TuxDBGridExportXML::BeginExport()
{
    m_level = 0;
    m_openGroups = 0;
    m_groupCount = m_grid->GetGroupColumnCount();
    m_columns = bandOrderColumns();
    m_names.clear();
    QSet<QString> taken;
    for (int i = 0; i < m_grid->GetColumnCount(); ++i) {
        const auto *c = dynamic_cast<const TuxDBTreeListColumn *>(m_grid->GetColumn(i));
        if (!c || !m_columns.contains(const_cast<TuxDBTreeListColumn *>(c)))
            continue;
        QString name = GetColumnExportName(c);
        if (!isXmlName(name) || taken.contains(name))
            name = QStringLiteral("Column%1").arg(c->GetIndex());
        taken.insert(name);
        m_names.insert(c, name);
    }

    line(QStringLiteral("<?xml version = \"1.0\" ?>"));
    const QString xsl = XMLStylesheetName(m_fileName);
    writeStylesheet(QFileInfo(m_fileName).absoluteDir().filePath(xsl));
    line(QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"%1\"?>").arg(xsl));
    line(QStringLiteral("<!DOCTYPE GRID ["));
    line(m_groupCount == 0 ? QStringLiteral("  <!ELEMENT GRID (BANDS, COLUMNS, ROWS*)>")
                           : QStringLiteral("  <!ELEMENT GRID (BANDS, COLUMNS, GROUP*)>"));
    for (const char *text : {"  <!ATTLIST GRID ExportVersion CDATA #REQUIRED>", "  <!ELEMENT BANDS (BAND*)>",
                             "  <!ELEMENT BAND EMPTY>", "  <!ATTLIST BAND Index CDATA #REQUIRED>",
                             "  <!ATTLIST BAND Caption CDATA #IMPLIED>", "  <!ELEMENT COLUMNS (COLUMN*)>",
                             "  <!ELEMENT COLUMN EMPTY>", "  <!ATTLIST COLUMN Name CDATA #REQUIRED>",
                             "  <!ATTLIST COLUMN Caption CDATA #IMPLIED>", "  <!ATTLIST COLUMN Index CDATA #REQUIRED>",
                             "  <!ATTLIST COLUMN BandIndex CDATA #REQUIRED>",
                             "  <!ATTLIST COLUMN RowIndex CDATA #REQUIRED>",
                             "  <!ATTLIST COLUMN ColIndex CDATA #REQUIRED>", "  <!ATTLIST COLUMN Width CDATA #IMPLIED>",
                             "  <!ELEMENT GROUP (GROUP*, ROW*)>", "  <!ATTLIST GROUP GroupText CDATA #IMPLIED>",
                             "  <!ELEMENT ROWS (ROW*)>", "  <!ELEMENT ROW EMPTY>"})
        line(QString::fromLatin1(text));
    for (int i = 0; i < m_grid->GetColumnCount(); ++i) {
        const auto *c = dynamic_cast<const TuxDBTreeListColumn *>(m_grid->GetColumn(i));
        if (c && m_names.contains(c))
            line(QStringLiteral("  <!ATTLIST ROW %1 CDATA #IMPLIED>").arg(m_names.value(c)));
    }
    line(QStringLiteral("]>"));
    line(QStringLiteral("<GRID ExportVersion=\"1.0\">"));
}

void TuxDBGridExportXML::WriteHeader()
{
    m_level = 1;
    line(QStringLiteral("<BANDS>"));
    ++m_level;
    for (int i = 0; i < m_grid->GetBandCount(); ++i)
        line(QStringLiteral("<BAND Index=\"%1\" Caption=\"%2\"></BAND>").arg(i).arg(EncodeXMLText(m_grid->GetBandCaption(i))));
    --m_level;
    line(QStringLiteral("</BANDS>"));
    line(QStringLiteral("<COLUMNS>"));
    ++m_level;
    for (const TuxDBTreeListColumn *c : m_columns)
        line(QStringLiteral("<COLUMN Name=\"%1\" Caption=\"%2\" ")
                 .arg(attributeName(c), c->DisableCaption() ? QString() : EncodeXMLText(c->Caption()))
             + QStringLiteral("Index=\"%1\" BandIndex=\"%2\" RowIndex=\"%3\" ColIndex=\"%4\" Width=\"%5\"></COLUMN>")
                   .arg(c->GetIndex())
                   .arg(c->BandIndex())
                   .arg(c->RowIndex())
                   .arg(c->ColIndex())
                   .arg(c->Width()));
    --m_level;
    line(QStringLiteral("</COLUMNS>"));
    if (m_groupCount == 0)
        line(QStringLiteral("<ROWS>"));
    else
        m_level = 0;
}

void TuxDBGridExportXML::closeGroup()
{
    line(QStringLiteral("</GROUP>"));
    --m_level;
    --m_openGroups;
}

void TuxDBGridExportXML::WriteNode(TuxTreeListNode *node)
{
    if (node && m_grid->IsGroupNode(node)) {
        while (node->GetLevel() < m_openGroups)
            closeGroup();
        ++m_level;
        line(QStringLiteral("<GROUP GroupText=\"%1\">").arg(EncodeXMLText(groupText(node))));
        ++m_openGroups;
        return;
    }
    ++m_level;
    QString row = QStringLiteral("<ROW");
    for (TuxDBTreeListColumn *c : m_columns)
        row += QStringLiteral(" %1=\"%2\"").arg(attributeName(c), cellText(node, c));
    line(row + QStringLiteral("></ROW>"));
    --m_level;
}

void TuxDBGridExportXML::WriteFooter()
{
    if (m_groupCount > 0) {
        while (m_openGroups > 0)
            closeGroup();
    } else {
        line(QStringLiteral("</ROWS>"));
    }
    m_level = 0;
}

void TuxDBGridExportXML::EndExport() { line(QStringLiteral("</GRID>")); }

// ---------------------------------------------------------------- stylesheet

void TuxDBGridExportXML::writeStylesheet(const QString &fileName)
{
    QStringList lines;
    const TFont &font = m_grid->Font();
    const QString fontStyle = QStringLiteral("font:%1pt %2").arg(font.Size()).arg(EncodeXMLText(font.Name()));
    lines << QStringLiteral("<?xml version=\"1.0\"?>")
          << QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">")
          << QStringLiteral("  <xsl:template match=\"/\">") << QStringLiteral("    <HTML>")
          << QStringLiteral("      <BODY>");
    auto recordTable = [&](int indent, bool flat) {
        const QString I(indent, QLatin1Char(' '));
        lines << I + QStringLiteral("<TABLE style=\"%1\" border=\"1\" CELLSPACING=\"0\" CELLPADDING=\"1\" BGCOLOR=\"#FFFFFF\">").arg(fontStyle)
              << I + QStringLiteral("  <THEAD style=\"font:bold; background-color:#C0C0C0\">")
              << I + QStringLiteral("    <TR valign=\"top\">")
              << I + QStringLiteral("      <xsl:for-each select=\"/GRID/COLUMNS/COLUMN\">")
              << I + QStringLiteral("        <TD align=\"left\">")
              << I + QStringLiteral("          <xsl:attribute name=\"width\"><xsl:value-of select=\"@Width\"/></xsl:attribute>")
              << I + QStringLiteral("          <xsl:value-of select=\"@Caption\"/>") << I + QStringLiteral("        </TD>")
              << I + QStringLiteral("      </xsl:for-each>") << I + QStringLiteral("    </TR>")
              << I + QStringLiteral("  </THEAD>")
              << I + (flat ? QStringLiteral("  <xsl:for-each select=\"GRID/ROWS/ROW\">")
                           : QStringLiteral("  <xsl:for-each select=\"ROW\">"))
              << I + QStringLiteral("  <TR valign=\"top\">");
        for (const TuxDBTreeListColumn *c : m_columns)
            lines << I + QStringLiteral("    <TD align=\"left\">")
                  << I + QStringLiteral("      <xsl:value-of select=\"@%1\"/>").arg(attributeName(c))
                  << I + QStringLiteral("      <xsl:if test=\"@%1[.='']\">&#160;</xsl:if>").arg(attributeName(c))
                  << I + QStringLiteral("    </TD>");
        lines << I + QStringLiteral("  </TR>") << I + QStringLiteral("  </xsl:for-each>") << I + QStringLiteral("</TABLE>");
    };
    std::function<void(int)> groupBlock = [&](int depth) {
        const QString J(8 + 2 * depth, QLatin1Char(' '));
        lines << J + QStringLiteral("<xsl:for-each select=\"%1\">").arg(depth == 0 ? QStringLiteral("/GRID/GROUP") : QStringLiteral("GROUP"))
              << J + QStringLiteral("  <TABLE style=\"%1\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"1\" BGCOLOR=\"#C0C0C0\">").arg(fontStyle)
              << J + QStringLiteral("    <TR valign=\"top\">")
              << J + QStringLiteral("      <TD align=\"left\" width=\"20\">&#160;</TD><TD align=\"left\" width=\"100\">")
              << J + QStringLiteral("        &#160;<xsl:value-of select=\"@GroupText\"/>") << J + QStringLiteral("      </TD>")
              << J + QStringLiteral("    </TR>") << J + QStringLiteral("    <TR valign=\"top\">")
              << J + QStringLiteral("      <TD align=\"left\" width=\"20\">&#160;</TD><TD align=\"left\" width=\"100\">");
        if (depth + 1 < m_groupCount)
            groupBlock(depth + 1);
        else
            recordTable(8 + 2 * m_groupCount, false);
        lines << J + QStringLiteral("      </TD>") << J + QStringLiteral("    </TR>") << J + QStringLiteral("  </TABLE>")
              << J + QStringLiteral("</xsl:for-each>");
    };
    if (m_groupCount == 0)
        recordTable(8, true);
    else
        groupBlock(0);
    lines << QStringLiteral("      </BODY>") << QStringLiteral("    </HTML>") << QStringLiteral("  </xsl:template>")
          << QStringLiteral("</xsl:stylesheet>");

    QSaveFile file(fileName);
    const QByteArray bytes = (lines.join(crlf) + crlf).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EInOutError(QStringLiteral("Die Datei '%1' kann nicht geschrieben werden: %2").arg(fileName, file.errorString()));
    SyncFolderOf(fileName);   // the file synced itself before its rename
}

void ExportGridToXML(TCustomuxDBGrid *grid, const QString &fileName, bool saveAll)
{
    TuxDBGridExportXML exporter(grid, fileName, saveAll);
    exporter.Export();
}
