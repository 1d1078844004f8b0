// Spreadsheet export (BIFF4 worksheet).
#include "dbgrid/gridexportxls.h"

#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/runtime/textcodec.h"

#include <QFont>
#include <QtEndian>
#include <cmath>

namespace {

enum : quint16 {
    idBOF = 0x0409, idCODEPAGE = 0x0042, idGUTS = 0x0080, idPALETTE = 0x0092, idFONT = 0x0231, idXF = 0x0443,
    idCOLINFO = 0x007D, idDIMENSIONS = 0x0200, idLABEL = 0x0204, idBLANK = 0x0201, idNUMBER = 0x0203,
    idRK = 0x027E, idFORMULA = 0x0406, idEOF = 0x000A
};

enum : int { xfIndent = 23, xfHeader = 22, xfFormula = 24, xfFooterBlank = 25, xfBand = 26, xfRowFooter = 27,
             xfRowFooterBlank = 28, xfFirstColumn = 29 };

class Bytes
{
public:
    QByteArray data;
    Bytes &u8(int v) { data.append(char(v & 0xFF)); return *this; }
    Bytes &u16(int v) { u8(v); u8(v >> 8); return *this; }
    Bytes &u32(quint32 v) { u16(int(v & 0xFFFF)); u16(int(v >> 16)); return *this; }
    Bytes &hex(const char *h) { data.append(QByteArray::fromHex(h)); return *this; }
    Bytes &f64(double v)
    {
        char b[8];
        qToLittleEndian(v, b);
        data.append(b, 8);
        return *this;
    }
};

QByteArray rgb(TColor color)
{
    if (color == clNone)
        return QByteArray(4, 0);
    const COLORREF c = ColorToRGB(color);
    QByteArray out(4, 0);
    out[0] = char(c & 0xFF);
    out[1] = char((c >> 8) & 0xFF);
    out[2] = char((c >> 16) & 0xFF);
    return out;
}

int fontOptions(bool bold, bool italic, bool underline, bool strike)
{
    return (bold ? 0x01 : 0) | (italic ? 0x02 : 0) | (underline ? 0x04 : 0) | (strike ? 0x08 : 0);
}

// The text with every character Windows-1252 cannot hold written as "?" (a
// character beyond U+FFFF, two UTF-16 units, as one).
QString windows1252Text(const QString &text, bool &changed)
{
    changed = false;
    const QString back = DecodeWindows1252(EncodeWindows1252(text));
    if (back == text)
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const int from = i;
        const char32_t c = NextCodePoint(text, i);
        const QString one = text.mid(from, i - from + 1);
        if (c != 0xFFFD && DecodeWindows1252(EncodeWindows1252(one)) == one) {
            out += one;
        } else {
            out += u'?';
            changed = true;
        }
    }
    return out;
}

} // namespace

bool FitsRK(qint64 value) { return value >= -(qint64(1) << 29) && value < (qint64(1) << 29); }

TXlsCellRecord XlsCellRecordFor(TFieldType type)
{
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: return xcrInteger;
    case ftFloat: case ftCurrency: case ftBCD: return xcrNumber;
    default: return xcrLabel;
    }
}

void TuxDBGridExportExcel::record(quint16 id, const QByteArray &data)
{
    Bytes b;
    b.u16(id).u16(int(data.size()));
    b.data.append(data);
    write(b.data);
}

void TuxDBGridExportExcel::blank(int row, int col, int xf) { record(idBLANK, Bytes().u16(row).u16(col).u16(xf).data); }

void TuxDBGridExportExcel::label(int row, int col, int xf, const QString &text)
{
    bool changed = false;
    const QString cut = windows1252Text(text, changed).left(255);
    if (changed)
        ++m_replacedCells;
    const QByteArray bytes = EncodeWindows1252(cut);
    Bytes b;
    b.u16(row).u16(col).u16(xf).u16(int(bytes.size()));
    b.data.append(bytes);
    record(idLABEL, b.data);
}

void TuxDBGridExportExcel::number(int row, int col, int xf, double value)
{
    record(idNUMBER, Bytes().u16(row).u16(col).u16(xf).f64(value).data);
}

void TuxDBGridExportExcel::integer(int row, int col, int xf, qint64 value)
{
    if (!FitsRK(value)) {
        number(row, col, xf, double(value));
        return;
    }
    record(idRK, Bytes().u16(row).u16(col).u16(xf).u32(quint32(value * 4 + 2)).data);
}

qint64 TuxDBGridExportExcel::countRows(bool all, bool walk) const
{
    qint64 rows = (m_grid->ShowBands() ? 1 : 0) + (m_grid->ShowHeader() ? 1 : 0) + (m_grid->ShowSummaryFooter() ? 1 : 0);
    TDataSource *source = m_grid->GetDataSource();
    TDataSet *ds = source ? source->DataSet() : nullptr;
    if (!ds)
        return rows;
    if (!walk) {
        for (TuxTreeListNode *node : exportNodes(all))
            rows += 1 + m_grid->GetRowFooterCount(node);
    } else {
        rows += all ? ds->RecordCount() : m_grid->GetSelectedCount();
    }
    return rows;
}

void TuxDBGridExportExcel::Export()
{
    m_replacedCells = 0;
    if (m_grid) {
        const bool all = m_saveAll || m_grid->GetSelectedCount() == 0;
        const bool walk = m_grid->IsBufferMode() || (m_grid->IsPartialLoadMode() && all);
        const qint64 rows = countRows(all, walk);
        if (rows > MaxRows)
            throw EConvertError(QStringLiteral("Eine Tabelle fasst höchstens %1 Zeilen; der Export hätte %2. "
                                               "Die Datei '%3' wurde nicht geschrieben.")
                                    .arg(MaxRows)
                                    .arg(rows)
                                    .arg(m_fileName));
    }
    TuxDBGridExport::Export();
}

void TuxDBGridExportExcel::BeginExport()
{
    m_groupCount = m_grid->GetGroupColumnCount();
    m_columns = bandOrderColumns().mid(0, 256);
    m_headerRows = 0;

    record(idBOF, QByteArray::fromHex("000010000000"));
    record(idCODEPAGE, Bytes().u16(1252).data);
    record(idGUTS, QByteArray(8, 0));
    const TFont &font = m_grid->Font(), &header = m_grid->HeaderFont(), &band = m_grid->BandFont();
    QByteArray palette = Bytes().u16(13).data;
    for (TColor c : {header.Color(), m_grid->HeaderColor(), m_grid->GroupNodeTextColor(), m_grid->GroupNodeColor(),
                     font.Color(), m_grid->Color(), TColor(clWindowFrame), TColor(clWindow), band.Color(),
                     m_grid->BandColor(), m_grid->RowFooterTextColor(), m_grid->RowFooterColor(), m_grid->GridLineColor()})
        palette += rgb(c);
    record(idPALETTE, palette);

    auto fontRecord = [&](int heightTwips, int options, int colour, const QString &name) {
        const QByteArray n = EncodeWindows1252(name.left(255));
        Bytes b;
        b.u16(heightTwips).u16(options).u16(colour).u8(int(n.size()));
        b.data.append(n);
        record(idFONT, b.data);
    };
    auto tfont = [&](const TFont &f, int colour) {
        const TFontStyles s = f.Style();
        fontRecord(f.Size() * 20, fontOptions(s & fsBold, s & fsItalic, s & fsUnderline, s & fsStrikeOut), colour, f.Name());
    };
    for (int i = 0; i < 4; ++i)
        fontRecord(200, 0, 0x7FFF, QStringLiteral("Arial"));
    tfont(font, 12);
    tfont(header, 8);
    tfont(font, 10);
    tfont(band, 16);
    tfont(font, 18);
    for (const TuxDBTreeListColumn *c : m_columns) {
        const QFont f = c->Font();
        const int size = f.pointSize() > 0 ? f.pointSize() : font.Size();
        fontRecord(size * 20, fontOptions(f.bold(), f.italic(), f.underline(), f.strikeOut()), 12, f.family());
    }

    const char *fixed[] = {
        "0000F5FF200000CE00000000", "0100F5FF20F400CE00000000", "0100F5FF20F400CE00000000",
        "0200F5FF20F400CE00000000", "0200F5FF20F400CE00000000",
    };
    for (const char *x : fixed)
        record(idXF, QByteArray::fromHex(x));
    for (int i = 0; i < 10; ++i)
        record(idXF, QByteArray::fromHex("0000F5FF20F400CE00000000"));
    for (const char *x : {"00000100200000CE00000000", "0121F5FF20F800CE00000000", "011FF5FF20F800CE00000000",
                          "0120F5FF20F800CE00000000", "011EF5FF20F800CE00000000", "010DF5FF20F800CE00000000"})
        record(idXF, QByteArray::fromHex(x));
    const QByteArray border = m_grid->ShowGrid() ? QByteArray::fromHex("A1A1A1A1") : QByteArray(4, 0);
    const QByteArray dataCell = QByteArray::fromHex("0500010021784103") + border;
    record(idXF, dataCell);
    for (const char *x : {"0600010022784102 71717171", "070001002178C102 00000000", "0500010022 78C102B9B9B9B9",
                          "0500010022 78C102B900B900", "0800010022 784102717171 00", "0900010021 78C102B9B9B9B9",
                          "0900010021 78C102B900B900"})
        record(idXF, QByteArray::fromHex(QByteArray(x).replace(' ', "")));
    for (int i = 0; i < m_columns.size(); ++i) {
        QByteArray xf = dataCell;
        const int fontIndex = 10 + i;
        xf[0] = char(fontIndex <= 255 ? fontIndex : 5);
        const TAlignment a = m_columns[i]->Alignment();
        xf[4] = char(a == taRightJustify ? 0x23 : a == taCenter ? 0x22 : 0x21);
        record(idXF, xf);
    }

    for (int j = 0; j < m_groupCount; ++j)
        record(idCOLINFO, Bytes().u16(j).u16(j).u16(400).u16(0x0F).u16(0).u16(0).data);
    for (int i = 0; i < m_columns.size(); ++i) {
        const qint64 width = std::clamp<qint64>(qint64(m_columns[i]->Width()) * 36, 0, 65535);
        const int col = m_groupCount + i;
        record(idCOLINFO, Bytes().u16(col).u16(col).u16(int(width)).u16(0x0F).u16(0).u16(0).data);
    }
    record(idDIMENSIONS, QByteArray::fromHex("0000FFFF0000FF000000"));
}

void TuxDBGridExportExcel::WriteHeader()
{
    const int G = m_groupCount;
    if (m_grid->ShowBands()) {
        for (int j = 0; j < G + m_columns.size(); ++j)
            blank(m_rowCounter, j, xfIndent);
        int before = 0;
        for (int b = 0; b < m_grid->GetVisibleBandCount(); ++b) {
            label(m_rowCounter, G + before, xfBand, m_grid->GetVisibleBandCaption(b));
            for (int r = 0; r < m_grid->GetBandRowCount(b); ++r)
                before += m_grid->GetRowColumnCount(b, r);
        }
        ++m_rowCounter;
        ++m_headerRows;
    }
    if (m_grid->ShowHeader()) {
        for (int j = 0; j < G; ++j)
            blank(m_rowCounter, j, xfIndent);
        for (int i = 0; i < m_columns.size(); ++i)
            label(m_rowCounter, G + i, xfHeader, m_columns[i]->DisableCaption() ? QString() : m_columns[i]->Caption());
        ++m_rowCounter;
        ++m_headerRows;
    }
}

void TuxDBGridExportExcel::cell(TuxTreeListNode *node, TuxDBTreeListColumn *column, int col, int xf)
{
    const int row = m_rowCounter;
    TField *field = column->Field();
    if (column->FieldName().isEmpty() || !field) {
        label(row, col, xf, QString());
        return;
    }
    Variant value = node ? node->GetValue(column->GetIndex()) : field->Value();
    if (column->ConvertExportValue(value, false)) {
        switch (value.type()) {
        case VarType::Integer: case VarType::Null: case VarType::Empty: integer(row, col, xf, value.toInt64()); return;
        case VarType::Float: number(row, col, xf, value.toDouble()); return;
        default: label(row, col, xf, value.toString()); return;
        }
    }
    switch (XlsCellRecordFor(field->DataType())) {
    case xcrInteger: {
        const double d = value.isEmptyOrNull() ? 0 : value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9.2e18)
            integer(row, col, xf, qint64(d));
        else
            number(row, col, xf, std::isfinite(d) ? d : 0);
        return;
    }
    case xcrNumber:
        number(row, col, xf, value.isEmptyOrNull() ? 0 : value.toDouble());
        return;
    case xcrLabel:
        label(row, col, xf, node ? node->GetString(column->GetIndex()) : field->DisplayText());
        return;
    }
}

void TuxDBGridExportExcel::WriteNode(TuxTreeListNode *node)
{
    const int G = m_groupCount;
    if (G > 0 && node) {
        const int level = node->GetLevel();
        for (int j = 0; j < G; ++j) {
            const TuxDBTreeListColumn *gc = m_grid->GetGroupColumn(j);
            if (j == level && gc)
                label(m_rowCounter, j, xfIndent, node->GetString(gc->GetIndex()));
            else
                blank(m_rowCounter, j, xfIndent);
        }
    }
    if (node && node->HasChildren()) {
        for (int i = 0; i < m_columns.size(); ++i)
            blank(m_rowCounter, G + i, xfIndent);
    } else {
        for (int i = 0; i < m_columns.size(); ++i)
            cell(node, m_columns[i], G + i, xfFirstColumn + i);
    }
    if (!node)
        return;
    for (int f = 0; f < m_grid->GetRowFooterCount(node); ++f) {
        ++m_rowCounter;
        const int L = m_grid->GetRowFooterLevel(node, f);
        for (int j = 0; j <= L; ++j)
            blank(m_rowCounter, j, xfIndent);
        for (int i = 0; i < m_columns.size(); ++i) {
            const int index = m_columns[i]->GetIndex();
            const int col = (i == 0 && G - L >= 2) ? L + 1 : G + i;
            if (!m_grid->IsExistRowFooterCell(node, index, f))
                blank(m_rowCounter, G + i, xfRowFooterBlank);
            else
                label(m_rowCounter, col, xfRowFooter, m_grid->GetFooterCellText(node, index, f));
        }
        for (int j = L + 2; j <= G && G - L - 1 > 0; ++j)
            blank(m_rowCounter, j, xfRowFooterBlank);
    }
}

void TuxDBGridExportExcel::WriteFooter()
{
    if (!m_grid->ShowSummaryFooter())
        return;
    const int G = m_groupCount;
    for (int j = 0; j < G; ++j)
        blank(m_rowCounter, j, xfFooterBlank);
    for (int i = 0; i < m_columns.size(); ++i) {
        const TuxDBTreeListColumn *c = m_columns[i];
        const TuxSummaryType kind = c->SummaryFooterType();
        int source = -1;
        if (kind == cstCount) {
            source = i;
        } else if (kind != cstNone) {
            // An empty footer field means the column's own field.
            const QString name = c->SummaryFooterField.isEmpty() ? c->FieldName() : c->SummaryFooterField;
            for (int s = 0; s < m_columns.size() && source < 0; ++s)
                if (m_columns[s]->FieldName().compare(name, Qt::CaseInsensitive) == 0)
                    source = s;
        }
        if (source < 0) {
            blank(m_rowCounter, G + i, xfFooterBlank);
            continue;
        }
        Bytes f;
        f.u8(0x25).u8(m_headerRows).u8(0xC0).u16(((m_rowCounter - 1) & 0x3FFF) | 0xC000).u8(G + source).u8(G + source);
        switch (kind) {
        case cstSum: f.hex("19100000"); break;
        case cstMin: f.hex("42010600"); break;
        case cstMax: f.hex("42010700"); break;
        case cstCount: f.hex("4201A900"); break;
        default: f.hex("42010500"); break;
        }
        Bytes r;
        r.u16(m_rowCounter).u16(G + i).u16(xfFormula).data.append(QByteArray(8, 0));
        r.u16(0x0003).u16(int(f.data.size()));
        r.data.append(f.data);
        record(idFORMULA, r.data);
    }
}

void TuxDBGridExportExcel::EndExport() { record(idEOF, QByteArray()); }

int ExportGridToXLS(TCustomuxDBGrid *grid, const QString &fileName, bool saveAll)
{
    TuxDBGridExportExcel exporter(grid, fileName, saveAll);
    exporter.Export();
    return exporter.ReplacedCells();
}

QString ReplacedCellsMessage(int cells)
{
    return cells == 1 ? QStringLiteral("Eine Zelle enthielt Zeichen, die eine Tabelle (Windows-1252) nicht speichern kann; "
                                       "sie wurden als \"?\" geschrieben.")
                      : QStringLiteral("%1 Zellen enthielten Zeichen, die eine Tabelle (Windows-1252) nicht speichern kann; "
                                       "sie wurden als \"?\" geschrieben.")
                            .arg(cells);
}
