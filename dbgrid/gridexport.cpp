// The export skeleton and the text format.
#include "dbgrid/gridexport.h"

#include "platform/runtime/textcodec.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/runtime/scopeguard.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

TuxDBGridExport::TuxDBGridExport(TCustomuxDBGrid *grid, const QString &fileName, bool saveAll)
    : m_grid(grid), m_fileName(fileName), m_saveAll(saveAll)
{
}

TuxDBGridExport::~TuxDBGridExport() = default;

QString TuxDBGridExport::GetColumnExportName(const TuxTreeListColumn *column)
{
    const QString name = column->Name();
    return name.isEmpty() ? QStringLiteral("Column%1").arg(column->GetIndex()) : name;
}

void TuxDBGridExport::write(const QByteArray &bytes)
{
    if (m_stream && m_stream->write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Die Datei '%1' kann nicht geschrieben werden: %2")
                              .arg(m_fileName, m_stream->errorString()));
}

void TuxDBGridExport::Export()
{
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Die Datei '%1' kann nicht angelegt werden: %2").arg(m_fileName, file.errorString()));
    m_stream = &file;
    {
        // Declared in this order so that a failure first lets go of the
        // stream and then drops the half-written file.
        const auto cancel = onScopeFailure([&file] { file.cancelWriting(); });
        const auto release = onScopeExit([this] { m_stream = nullptr; });
        DoExport();
    }
    if (!file.commit())
        throw EInOutError(QStringLiteral("Die Datei '%1' kann nicht geschrieben werden: %2").arg(m_fileName, file.errorString()));
    SyncFolderOf(m_fileName);   // the file synced itself before its rename
}

QList<TuxDBTreeListColumn *> TuxDBGridExport::visibleColumns() const
{
    QList<TuxDBTreeListColumn *> out;
    for (int i = 0; i < m_grid->GetVisibleColumnCount(); ++i)
        if (auto *c = dynamic_cast<TuxDBTreeListColumn *>(m_grid->GetColumn(m_grid->GetVisibleColumn(i))))
            out << c;
    return out;
}

QList<TuxDBTreeListColumn *> TuxDBGridExport::bandOrderColumns() const
{
    const QList<TuxDBTreeListColumn *> visible = visibleColumns();
    QList<TuxDBTreeListColumn *> out;
    for (int b = 0; b < m_grid->GetVisibleBandCount(); ++b)
        for (int r = 0; r < m_grid->GetBandRowCount(b); ++r)
            for (int p = 0; p < m_grid->GetRowColumnCount(b, r); ++p) {
                const int index = static_cast<const TCustomuxTreeList *>(m_grid)->GetColumnAt(b, r, p);
                auto *c = index >= 0 ? dynamic_cast<TuxDBTreeListColumn *>(m_grid->GetColumn(index)) : nullptr;
                if (c && visible.contains(c) && !out.contains(c))
                    out << c;
            }
    for (TuxDBTreeListColumn *c : visible)
        if (!out.contains(c))
            out << c;
    return out;
}

Variant TuxDBGridExport::cellValue(TuxTreeListNode *node, TuxDBTreeListColumn *column) const
{
    if (node)
        return node->GetValue(column->GetIndex());
    if (column->Field())
        return column->Field()->Value();
    return Variant(QString());
}

QString TuxDBGridExport::cellText(TuxTreeListNode *node, TuxDBTreeListColumn *column, bool html) const
{
    Variant value = cellValue(node, column);
    if (column->ConvertExportValue(value, html))
        return value.toString();
    if (node)
        return node->GetString(column->GetIndex());
    return column->Field() ? column->Field()->DisplayText() : QString();
}

QString TuxDBGridExport::groupText(TuxTreeListNode *node) const
{
    const TuxDBTreeListColumn *column = m_grid->GetGroupColumn(node->GetLevel());
    return column ? node->GetString(column->GetIndex()) : QString();
}

namespace {

void addTree(TuxTreeListNode *node, QList<TuxTreeListNode *> &out)
{
    out << node;
    for (int i = 0; i < node->GetCount(); ++i)
        addTree(node->GetItem(i), out);
}

} // namespace

QList<TuxTreeListNode *> TuxDBGridExport::exportNodes(bool all) const
{
    QList<TuxTreeListNode *> tree;
    for (TuxTreeListNode *root : m_grid->RootNodes())
        addTree(root, tree);
    if (all)
        return tree;
    // A selected node brings its ancestors and its descendants; the tree's own
    // order puts every node after its ancestors and keeps branches apart.
    QSet<const TuxTreeListNode *> wanted;
    for (int i = 0; i < m_grid->GetSelectedCount(); ++i) {
        TuxTreeListNode *node = m_grid->GetSelectedNode(i);
        if (!node)
            continue;
        QList<TuxTreeListNode *> below;
        addTree(node, below);
        for (const TuxTreeListNode *n : below)
            wanted.insert(n);
        for (const TuxTreeListNode *p = node->Parent(); p && !wanted.contains(p); p = p->Parent())
            wanted.insert(p);
    }
    QList<TuxTreeListNode *> out;
    for (TuxTreeListNode *n : tree)
        if (wanted.contains(n))
            out << n;
    return out;
}

void TuxDBGridExport::DoExport()
{
    TDataSource *source = m_grid ? m_grid->GetDataSource() : nullptr;
    TDataSet *ds = source ? source->DataSet() : nullptr;
    if (!ds)
        return;
    const bool all = m_saveAll || m_grid->GetSelectedCount() == 0;
    const bool walk = m_grid->IsBufferMode() || (m_grid->IsPartialLoadMode() && all);
    TBookmark bookmark;
    int topIndex = 0;
    if (walk) {
        ds->DisableControls();
        bookmark = ds->GetBookmark();
        topIndex = m_grid->GetTopIndex();
    }
    auto restore = [&] {
        if (!walk)
            return;
        if (!bookmark.isEmpty() && ds->BookmarkValid(bookmark))
            ds->GotoBookmark(bookmark);
        ds->EnableControls();
        m_grid->SetTopIndex(topIndex);
    };
    BeginExport();
    m_rowCounter = 0;
    {
        // A failed export still ends and puts the dataset back; an ending that
        // fails after a complete export leaves the dataset where it is, so
        // these guards watch for failures only and success ends below.
        const auto restoreOnFailure = onScopeFailure(restore);
        const auto endOnFailure = onScopeFailure([this] { EndExport(); });
        WriteHeader();
        if (!walk) {
            for (TuxTreeListNode *node : exportNodes(all)) {
                WriteNode(node);
                ++m_rowCounter;
            }
        } else if (all) {
            ds->First();
            while (!ds->Eof()) {
                WriteNode(nullptr);
                ++m_rowCounter;
                ds->Next();
            }
        } else {
            for (int i = 0; i < m_grid->GetSelectedCount(); ++i) {
                ds->GotoBookmark(m_grid->GetSelectedBookmark(i));
                WriteNode(nullptr);
                ++m_rowCounter;
            }
        }
        WriteFooter();
    }
    EndExport();
    restore();
}

// ---------------------------------------------------------------- text

TuxDBGridExportText::TuxDBGridExportText(TCustomuxDBGrid *grid, const QString &fileName, bool saveAll,
                                         const QString &separator, const QString &beginString,
                                         const QString &endString)
    : TuxDBGridExport(grid, fileName, saveAll), m_separator(separator), m_begin(beginString), m_end(endString)
{
}

QString TuxDBGridExportText::field(const QString &text, bool enclose) const
{
    const bool quoted = enclose && m_begin == QLatin1String("\"") && m_end == QLatin1String("\"");
    const bool special = (!m_separator.isEmpty() && text.contains(m_separator)) || text.contains(QLatin1Char('"'))
                         || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    QString out = text;
    if (special || quoted)
        out = QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    if (enclose && !quoted)
        out = m_begin + out + m_end;
    return out;
}

QString NeutralizeFormulaText(const QString &text)
{
    // A spreadsheet program opening the file takes a cell that begins with
    // one of these (a tab or CR in front makes no difference to it) for a
    // formula and runs it; the apostrophe makes it plain text there.
    for (const QChar c : text) {
        if (c == u'\t' || c == u'\r')
            continue;
        if (c == u'=' || c == u'+' || c == u'-' || c == u'@')
            return u'\'' + text;
        break;
    }
    return text;
}

bool IsNumericExportColumn(const TuxDBTreeListColumn *column)
{
    const TField *f = column->Field();
    if (!f)
        return false;
    switch (f->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
    case ftFloat: case ftCurrency: case ftBCD:
        return true;
    default:
        return false;
    }
}

void TuxDBGridExportText::WriteHeader()
{
    QStringList captions;
    for (TuxDBTreeListColumn *c : visibleColumns())
        captions << field(c->DisableCaption() ? QString() : NeutralizeFormulaText(c->Caption()), false);
    write(captions.join(m_separator) + QLatin1String("\r\n\r\n"));
}

void TuxDBGridExportText::WriteNode(TuxTreeListNode *node)
{
    if (node && m_grid->IsGroupNode(node)) {
        const TuxDBTreeListColumn *group = m_grid->GetGroupColumn(node->GetLevel());
        const QString text = groupText(node);
        write(field(group && IsNumericExportColumn(group) ? text : NeutralizeFormulaText(text), false)
              + QLatin1String("\r\n"));
        return;
    }
    QStringList cells;
    for (TuxDBTreeListColumn *c : visibleColumns()) {
        const QString text = cellText(node, c);
        cells << field(IsNumericExportColumn(c) ? text : NeutralizeFormulaText(text), true);
    }
    write(cells.join(m_separator) + QLatin1String("\r\n"));
}

void ExportGridToText(TCustomuxDBGrid *grid, const QString &fileName, bool saveAll, const QString &separator,
                      const QString &beginString, const QString &endString)
{
    TuxDBGridExportText exporter(grid, fileName, saveAll, separator, beginString, endString);
    exporter.Export();
}

char32_t NextCodePoint(const QString &text, int &i)
{
    const char32_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        ++i;
        return QChar::surrogateToUcs4(text[i - 1], text[i]);
    }
    return QChar::isSurrogate(c) ? char32_t(0xFFFD) : c;
}
