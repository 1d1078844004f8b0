// HTML export.
#include "dbgrid/gridexporthtml.h"
#include "dbgrid/dbcolumnkinds.h"

#include <QFont>

namespace {

QString alignmentWord(TAlignment a)
{
    switch (a) {
    case taRightJustify: return QStringLiteral("RIGHT");
    case taCenter: return QStringLiteral("CENTER");
    default: return QStringLiteral("LEFT");
    }
}

struct FontTags
{
    QString open, close;
};

FontTags fontTags(bool bold, bool italic, bool underline, bool strike)
{
    FontTags t;
    if (bold) t.open += QStringLiteral("<B>");
    if (italic) t.open += QStringLiteral("<I>");
    if (underline) t.open += QStringLiteral("<U>");
    if (strike) t.open += QStringLiteral("<STRIKE>");
    if (strike) t.close += QStringLiteral("</STRIKE>");
    if (underline) t.close += QStringLiteral("</U>");
    if (italic) t.close += QStringLiteral("</I>");
    if (bold) t.close += QStringLiteral("</B>");
    return t;
}

FontTags fontTags(const TFont &f)
{
    const TFontStyles s = f.Style();
    return fontTags(s & fsBold, s & fsItalic, s & fsUnderline, s & fsStrikeOut);
}

FontTags fontTags(const QFont &f) { return fontTags(f.bold(), f.italic(), f.underline(), f.strikeOut()); }

QString wrapped(const FontTags &tags, const QString &text) { return tags.open + EncodeHTMLText(text) + tags.close; }

} // namespace

QString EncodeHTMLText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const char32_t c = NextCodePoint(text, i);
        switch (c) {
        case U'&': out += QStringLiteral("&amp;"); continue;
        case U'<': out += QStringLiteral("&lt;"); continue;
        case U'>': out += QStringLiteral("&gt;"); continue;
        case U'"': out += QStringLiteral("&quot;"); continue;
        case U'\'': out += QStringLiteral("&#39;"); continue;
        default: break;
        }
        if (c == U'\t' || c == U'\r' || c == U'\n' || (c >= 0x20 && c < 0x7F))
            out += QChar(char16_t(c));
        else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0xFFFE || c == 0xFFFF)
            out += QStringLiteral("&#65533;");
        else
            out += QStringLiteral("&#%1;").arg(quint32(c));
    }
    return out;
}

QString HTMLColor(TColor color)
{
    if (color == clNone)
        return QStringLiteral("000000");
    const COLORREF rgb = ColorToRGB(color);
    return QStringLiteral("%1%2%3")
        .arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString TuxDBGridExportHTML::indentCell() const
{
    return QStringLiteral("<TD NOWRAP BGCOLOR=#%1 WIDTH=10></TD>").arg(HTMLColor(m_grid->GroupNodeColor()));
}

QString TuxDBGridExportHTML::groupWideCell() const
{
    return m_groupCount > 0 ? QStringLiteral("<TD NOWRAP WIDTH=10 COLSPAN=%1></TD>").arg(m_groupCount) : QString();
}

void TuxDBGridExportHTML::BeginExport()
{
    m_groupCount = m_grid->GetGroupColumnCount();
    m_columns = bandOrderColumns();
    const TFont &font = m_grid->Font(), &band = m_grid->BandFont(), &header = m_grid->HeaderFont();
    auto style = [](const QString &cls, const TFont &f, TColor color) {
        return QStringLiteral(".%1{font-family: %2; font-size: %3pt; color: #%4}")
            .arg(cls, EncodeHTMLText(f.Name()))
            .arg(f.Size())
            .arg(HTMLColor(color));
    };
    line(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">"));
    line(QStringLiteral("<HTML>"));
    line(QStringLiteral("<HEAD>"));
    line(QStringLiteral("<TITLE>") + EncodeHTMLText(m_grid->ControlName) + QStringLiteral("</TITLE> "));
    line(QStringLiteral("<STYLE>"));
    line(QStringLiteral("<!--"));
    line(style(QStringLiteral("Band"), band, band.Color()));
    line(style(QStringLiteral("Header"), header, header.Color()));
    line(style(QStringLiteral("Footer"), font, font.Color()));
    line(style(QStringLiteral("RowFooter"), font, m_grid->RowFooterTextColor()));
    line(style(QStringLiteral("Group"), font, m_grid->GroupNodeTextColor()));
    line(QStringLiteral("-->"));
    line(QStringLiteral("</STYLE>"));
    line(QStringLiteral("</HEAD> "));
    line(QStringLiteral("<BODY BGCOLOR=#C0C0C0>"));
    if (m_grid->BorderStyle() == bsSingle)
        line(QStringLiteral("<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=1 BGCOLOR=#C0C0C0><TR><TD>"));
    // The grid has no 3-D look of its own: with grid lines the cells stand apart.
    const QString attributes = m_grid->ShowGrid() ? QStringLiteral("BORDER=0 CELLSPACING=1 CELLPADDING=2")
                                                  : QStringLiteral("BORDER=0 CELLSPACING=0 CELLPADDING=2");
    line(QStringLiteral("<TABLE %1 BGCOLOR=#C0C0C0>").arg(attributes));
}

void TuxDBGridExportHTML::WriteHeader()
{
    if (m_grid->ShowBands()) {
        QString row = QStringLiteral("<TR VALIGN=\"TOP\" class=\"Band\" BGCOLOR=#%1>").arg(HTMLColor(m_grid->BandColor()))
                      + groupWideCell();
        const int height = m_grid->GetBandPanelHeight(m_grid->GetBandPanelRowCount());
        const FontTags tags = fontTags(m_grid->BandFont());
        for (int b = 0; b < m_grid->GetVisibleBandCount(); ++b) {
            int span = 0;
            for (int r = 0; r < m_grid->GetBandRowCount(b); ++r)
                span += m_grid->GetRowColumnCount(b, r);
            const QString caption = m_grid->GetVisibleBandCaption(b);
            row += QStringLiteral("<TD NOWRAP COLSPAN=%1 ALIGN=\"%2\" HEIGHT=%3>")
                       .arg(span)
                       .arg(alignmentWord(m_grid->GetVisibleBandAlignment(b)))
                       .arg(height)
                   + (caption.isEmpty() ? QStringLiteral("&nbsp;") : wrapped(tags, caption)) + QStringLiteral("</TD>");
        }
        write(row);
        line(QStringLiteral("</TR>"));
    }
    if (m_grid->ShowHeader()) {
        QString row = QStringLiteral("<TR VALIGN=\"TOP\" class=\"Header\" BGCOLOR=#%1>").arg(HTMLColor(m_grid->HeaderColor()))
                      + groupWideCell();
        const FontTags tags = fontTags(m_grid->HeaderFont());
        for (const TuxDBTreeListColumn *c : m_columns) {
            const QString caption = c->DisableCaption() ? QString() : c->Caption();
            row += QStringLiteral("<TD NOWRAP WIDTH=%1 ALIGN=\"%2\">").arg(c->Width()).arg(alignmentWord(c->HeaderAlignment()))
                   + (caption.isEmpty() ? QStringLiteral("&nbsp;") : wrapped(tags, caption)) + QStringLiteral("</TD>");
        }
        write(row);
        line(QStringLiteral("</TR>"));
    }
}

void TuxDBGridExportHTML::WriteNode(TuxTreeListNode *node)
{
    const TFont &font = m_grid->Font();
    if (node && m_grid->IsGroupNode(node)) {
        const int level = node->GetLevel();
        QString row = QStringLiteral("<TR class=\"Group\" BGCOLOR=#%1>").arg(HTMLColor(m_grid->GroupNodeColor()));
        for (int i = 0; i < level; ++i)
            row += indentCell();
        const QString text = groupText(node);
        row += QStringLiteral("<TD NOWRAP ALIGN=\"LEFT\" COLSPAN=%1>").arg(m_columns.size() + m_groupCount - level)
               + (text.isEmpty() ? QStringLiteral("&nbsp;") : wrapped(fontTags(font), text)) + QStringLiteral("</TD>");
        write(row);
        line(QStringLiteral("</TR>"));
    } else {
        QString row = QStringLiteral("<TR>");
        for (int i = 0; i < m_groupCount; ++i)
            row += indentCell();
        for (TuxDBTreeListColumn *c : m_columns) {
            const QFont cf = c->Font();
            // A link column's cell that holds an address is written as a link, already escaped.
            Variant link = cellValue(node, c);
            const bool isLink = dynamic_cast<TuxDBTreeListHyperLinkColumn *>(c) && c->ConvertExportValue(link, true);
            const QString text = isLink ? link.toString() : cellText(node, c, true);
            row += QStringLiteral("<TD NOWRAP ALIGN=\"%1\" BGCOLOR=#%2>").arg(alignmentWord(c->Alignment()), HTMLColor(c->Color()))
                   + QStringLiteral("<FONT STYLE=\"font-family: %1; font-size: %2pt; color: #%3\">")
                         .arg(EncodeHTMLText(cf.family()))
                         .arg(cf.pointSize() > 0 ? cf.pointSize() : font.Size())
                         .arg(HTMLColor(font.Color()))
                   + (text.isEmpty() ? QStringLiteral("&nbsp;")
                      : isLink      ? fontTags(cf).open + text + fontTags(cf).close
                                    : wrapped(fontTags(cf), text))
                   + QStringLiteral("</FONT></TD>");
        }
        write(row);
        line(QStringLiteral("</TR>"));
    }
    if (!node)
        return;
    for (int f = 0; f < m_grid->GetRowFooterCount(node); ++f) {
        const int level = m_grid->GetRowFooterLevel(node, f);
        QString row = QStringLiteral("<TR class=\"RowFooter\" BGCOLOR=#%1>").arg(HTMLColor(m_grid->RowFooterColor()));
        for (int i = 0; i <= level; ++i)
            row += indentCell();
        bool first = true;
        for (TuxDBTreeListColumn *c : m_columns) {
            row += QStringLiteral("<TD NOWRAP ALIGN=\"%1\"").arg(alignmentWord(c->Alignment()));
            if (first)
                row += QStringLiteral(" COLSPAN=%1").arg(m_groupCount - level);
            first = false;
            const bool exists = m_grid->IsExistRowFooterCell(node, c->GetIndex(), f);
            const QString text = exists ? m_grid->GetFooterCellText(node, c->GetIndex(), f) : QString();
            row += QLatin1Char('>') + (text.isEmpty() ? QStringLiteral("&nbsp;") : wrapped(fontTags(font), text))
                   + QStringLiteral("</TD>");
        }
        write(row);
        line(QStringLiteral("</TR>"));
    }
}

void TuxDBGridExportHTML::WriteFooter()
{
    if (!m_grid->ShowSummaryFooter() || m_grid->IsBufferMode())
        return;
    QString row = QStringLiteral("<TR class=\"Footer\" BGCOLOR=#%1>").arg(HTMLColor(m_grid->HeaderColor())) + groupWideCell();
    for (TuxDBTreeListColumn *c : m_columns) {
        const QString text = m_grid->GetFooterCellText(nullptr, c->GetIndex(), -1);
        row += QStringLiteral("<TD NOWRAP ALIGN=\"%1\">").arg(alignmentWord(c->Alignment()))
               + (text.isEmpty() ? QString() : wrapped(fontTags(c->Font()), text)) + QStringLiteral("</TD>");
    }
    write(row);
    line(QStringLiteral("</TR>"));
}

void TuxDBGridExportHTML::EndExport()
{
    line(QStringLiteral("</TABLE>"));
    if (m_grid->BorderStyle() == bsSingle)
        line(QStringLiteral("</TD></TR></TABLE>"));
    line(QStringLiteral("</BODY>"));
    line(QStringLiteral("</HTML>"));
}

void ExportGridToHTML(TCustomuxDBGrid *grid, const QString &fileName, bool saveAll)
{
    TuxDBGridExportHTML exporter(grid, fileName, saveAll);
    exporter.Export();
}
