// TDocGridPart (docgridpart.h): the document grid of the main window (columns
// from the field descriptions, styles, the header menu).
#include "mainwindow/window/docgridpart.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/docgridfree.h"
#include "mainwindow/common/optionen.h"
#include "mainwindow/common/treecomb.h"
#include "dbgrid/dbcolumnkinds.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvdbfields.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/widgets/action.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/wintypes.h"

#include <QFile>
#include <QFontMetrics>
#include <QEvent>
#include <QCursor>
#include <QImage>
#include <QScopeGuard>
#include <QTimer>
#include <functional>

namespace {

bool isSystemField(const QString &name)
{
    static const QStringList fields{QStringLiteral("FILENAME"), QStringLiteral("USERNAME"), QStringLiteral("CREATEDATE"),
                                    QStringLiteral("EDITDATE"),  QStringLiteral("DOCID"),    QStringLiteral("DOCTYPE"),
                                    QStringLiteral("FTIUPDATE")};
    return fields.contains(name);
}

} // namespace

void TDocGridPart::loadChoiceList(const QString &fieldName)
{
    // "<FIELD>.itm" beside the databases or in the common files folder (either
    // spelling); an unreadable file leaves the list empty.
    QString file = m_dm.LocateDescriptionFile(fieldName + QStringLiteral(".itm"));
    if (!FileExists(file))
        file = m_dm.LocateDescriptionFile(fieldName.toLower() + QStringLiteral(".itm"));
    QByteArray items;
    QFile in(file);
    if (in.open(QIODevice::ReadOnly))
        items = in.readAll();
    m_dm.FieldItemListNames.Append(fieldName);
    m_dm.FieldItemLists.push_back(items);
}

TDocGridPart::TDocGridPart(TFormMain &window) : m_window(window), m_dm(window.DM()) {}

TDocGridPart::~TDocGridPart() = default;

QWidget *TDocGridPart::CreateGrid(QWidget *parent)
{
    m_grid = new TuxDBGrid();
    m_grid->setParent(parent);
    m_grid->setObjectName(QStringLiteral("DokDBGrid"));
    m_grid->ControlName = QStringLiteral("DokDBGrid");
    m_grid->setStatusTip(QStringLiteral("Suchergebnis, Doppelklick öffnet das Dokument"));
    m_grid->SetKeyField(QStringLiteral("DOCID"));
    m_grid->SetDataSource(&m_dm.DokDataSource);
    m_grid->OnSelectedCountChange = [this](TCustomuxTreeList &) { m_window.Documents().DokDBGridSelectedCountChange(); };
    // A large result shows its first documents at once; the others are
    // loaded while the window stays free for input.
    m_grid->SetLoadInSlices(true);
    m_grid->OnLoadProgress = [this](TCustomuxDBGrid &, int loaded, int total, bool done) {
        m_window.Status().ShowLoadProgress(done ? 0 : total, loaded);
    };
    m_grid->OnDblClick = [this](TObject *) { m_window.ExecuteAction(QStringLiteral("ActDocOpen")); };
    // A header click sorts only while the grid holds every record; otherwise the user learns why not.
    m_grid->OnColumnClick = [this](TCustomuxTreeListControl &, TuxTreeListColumn *) {
        if (!m_grid->IsLoadAllMode())
            m_window.SetStatusText(SortingNeedsAllRecordsText());
    };
    // Enter on a row opens the document, as a double click does (not while a cell is edited).
    m_grid->OnKeyDown = [this](TCustomuxDBGrid &, Word &key, TShiftState shift) {
        const bool modifier = shift.Contains(ssShift) || shift.Contains(ssCtrl) || shift.Contains(ssAlt);
        if (key == VK_RETURN && !modifier && !m_grid->Options().contains(egoEditing)) {
            key = 0;
            m_window.ExecuteAction(QStringLiteral("ActDocOpen"));
        }
    };
    m_grid->OnMouseUp = [this](TObject *, TMouseButton button, TShiftState, int x, int y) {
        if (button == mbRight)
            headerMouseUp(x, y);
    };
    return m_grid;
}

QWidget *TDocGridPart::CreateLargeView(QWidget *parent)
{
    m_docGridFree = new TDocGridFree(parent);
    m_docGridFree->setStatusTip(QStringLiteral("Suchergebnis, Doppelklick öffnet das Dokument"));
    m_docGridFree->OnDblClick = [this] { m_window.ExecuteAction(QStringLiteral("ActDocOpen")); };
    m_docGridFree->hide();
    return m_docGridFree;
}

void TDocGridPart::CreateGridColumns()
{
    if (!m_dm.QvDBFields)
        m_dm.QvDBFields = std::make_unique<TQvDBFields>();
    TQvDBFields &descriptions = *m_dm.QvDBFields;
    descriptions.LoadFromFile(m_dm.FieldDescriptionFilePath());
    m_grid->BeginUpdate();
    // The nodes are built once the columns are there, not again for each
    // column bound to its field.
    m_grid->BeginGroupUpdate();
    const auto restore = qScopeGuard([this] {
        m_grid->EndGroupUpdate();
        m_grid->SetKeyField(QStringLiteral("DOCID"));
        m_grid->EndUpdate();
    });
    m_grid->DestroyColumns();
    // The choice lists of the pick-list fields are read afresh.
    m_dm.FieldItemListNames.Clear();
    m_dm.FieldItemLists.clear();
    m_window.Search().ClearSearchMenuFields();
    const auto lists = qScopeGuard([this] { m_window.Commands().UpdateMenuLists(); });
    for (int f = 0; f < m_dm.DokSQL.FieldCount(); ++f) {
        TField *field = m_dm.DokSQL.Fields(f);
        const QString name = field->FieldName().toUpper();
        TQvDBField *d = descriptions.GetDBField(name);
        if (!d) {
            writeErrorLogQuietly(QStringLiteral("Fehler: Für das Datenbankfeld \"") + name
                                 + QStringLiteral("\" wurde keine Feldbeschreibung gefunden. ")
                                 + QStringLiteral("Es wurde eine Feldbeschreibung mit Standardwerten erstellt."));
            descriptions.AddDBField(name, name, esEdit, 6, false, true);
            continue;
        }
        if (!d->Visible)
            continue;
        int style = d->EditStyle;
        if (name == QLatin1String("USERNAME") && style == esCheckBox)
            style = esEdit;
        if (!IsValidEditStyle(style)) {
            ShowErrorMessage(QStringLiteral("Unbekannter EditStyle, Datei: \"") + m_dm.FieldDescriptionFilePath()
                             + QLatin1Char('"'));
            m_window.Search().AddSearchMenuField(*d);
            continue;
        }
        if (style == esRichMemo || style == esOleContainer || style == esGraphic)
            continue;
        // The document type shows its picture beside its name.
        TuxDBTreeListColumn *column;
        if (name == QLatin1String("APPLNAME")) {
            auto *pictures = m_grid->CreateColumn<TuxDBTreeListImageColumn>();
            pictures->SetShowDescription(true);
            column = pictures;
        } else {
            column = m_grid->CreateColumn<TuxDBGridColumn>();
        }
        try {
            column->SetName(QStringLiteral("DocGridCol_") + name);
            column->SetFieldName(field->FieldName());
        } catch (const Exception &) {
            delete column;
            continue;
        }
        column->SetCaption(d->Caption);
        if (style >= esEditList && style <= esTreeListOnly && name != QLatin1String("USERNAME"))
            loadChoiceList(name);
        column->SetHeaderAlignment(taCenter);
        if (style <= esTreeListOnly && isSystemField(name))
            column->SetReadOnly(true);
        if (name == QLatin1String("NUMBER") && !AdminCfg.AllowEditDocNumber)
            column->SetReadOnly(true);
        // Check boxes are searched through the search panel only.
        if (style != esCheckBox)
            m_window.Search().AddSearchMenuField(*d);
    }
    LoadDocTypeImages();
}

void TDocGridPart::LoadDocTypeImages()
{
    auto *column = m_grid ? dynamic_cast<TuxDBTreeListImageColumn *>(m_grid->ColumnByFieldName(QStringLiteral("APPLNAME")))
                          : nullptr;
    if (!column)
        return;
    if (!m_imageListAppl)
        m_imageListAppl = std::make_unique<TImageList>(16, 16);
    TImageList &images = *m_imageListAppl;
    column->SetImages(nullptr);
    images.Clear();
    QStringList names, indexes;
    try {
        if (m_dm.ApplTable.Active()) {
            // Read beside the type table: moving the table itself would read
            // its commands, extensions and templates anew at every row. One
            // statement read forward: a dataset would learn the table's keys
            // and columns first. The order of the pictures does not matter,
            // each name keeps its own. Only the two columns are read where
            // the table has them (it has some forty, and the engine lays out
            // each one it is asked for); a table without one gives an empty
            // value for it as before.
            const bool both = m_dm.ApplTable.FindField(QStringLiteral("APPLNAME"))
                              && m_dm.ApplTable.FindField(QStringLiteral("APPLIMAGE"));
            TSqlResult appl = m_dm.DatabaseAppl.execute(both ? QStringLiteral("SELECT APPLNAME, APPLIMAGE FROM APPL")
                                                             : QStringLiteral("SELECT * FROM APPL"));
            while (appl.next()) {
                // A type without a readable picture keeps its place with an empty one.
                QImage image;
                if (const QByteArray bytes = appl.value(QStringLiteral("APPLIMAGE")).toBytes(); !bytes.isEmpty())
                    image.loadFromData(bytes);
                if (image.isNull()) {
                    image = QImage(16, 16, QImage::Format_ARGB32);
                    image.fill(Qt::transparent);
                }
                images.Add(image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32));
                names << appl.value(QStringLiteral("APPLNAME")).toString();
                indexes << QString::number(images.Count() - 1);
            }
        }
        column->SetDescriptions(names);
        column->SetValues(names);
        column->SetImageIndexes(indexes);
        // Pictures in the graphic table only; the plain table shows the names.
        column->SetImages(m_gridStyle == 2 ? &images : nullptr);
    } catch (const Exception &) {
        column->SetImages(nullptr);
        ShowErrorMessage(QStringLiteral("Fehler beim Lesen der Dokumenttyp-Grafiken aus Anwendungsdatenbank"));
    }
}

void TDocGridPart::ClearGridColumns()
{
    m_grid->BeginUpdate();
    m_grid->DestroyColumns();
    m_headerColumn = nullptr;
    m_grid->EndUpdate();
    m_window.Search().ClearSearchMenuFields();
    m_window.Commands().UpdateMenuLists();
}

void TDocGridPart::SetGridColumnVisible(const QString &fieldName, bool visible)
{
    if (TuxDBTreeListColumn *column = m_grid->ColumnByFieldName(fieldName))
        column->SetVisible(visible);
}

void TDocGridPart::UpdateGridOptions()
{
    TuxDBGridOptions options = m_grid->Options().with(egoMultiSelect).with(egoRowSelect).with(egoColumnSizing)
                                   .with(egoColumnMoving).with(egoDblClick).with(egoExtMultiSelect).without(egoEditing);
    options = AdminCfg.LoadAllRecords ? options.with(egoLoadAllRecords) : options.without(egoLoadAllRecords);
    m_grid->SetOptions(options);
    m_grid->SetOptionsEx(AdminCfg.LoadAllRecords ? m_grid->OptionsEx().with(egoAutoSort) : m_grid->OptionsEx().without(egoAutoSort));
    // A grid that reads every document reads faster with larger pages of
    // rows than scrolling needs (from the next search on; its first page is
    // a screen's rows all the same). The chunks of row identities stay
    // small: every search reads its first chunk (and makes room for all of
    // it) before the first screen, while the walk reads each further chunk
    // on from the border of the one before, a statement per chunk that costs
    // the load little against the identities it reads.
    m_dm.DokSQL.setFetchSizes(AdminCfg.LoadAllRecords ? 2048 : 0, AdminCfg.LoadAllRecords ? 512 : 0);
}

void TDocGridPart::SelectGridStyle(int style)
{
    m_gridStyle = style;
    const std::pair<const char *, int> commands[] = {{"ActViewGridNormal", 1}, {"ActViewGridCtrl", 2}, {"ActViewGridFree", 3}};
    for (const auto &[name, itsStyle] : commands)
        if (TAction *a = m_window.Action(QLatin1String(name)))
            a->SetChecked(style == itsStyle);
}

void TDocGridPart::SetGridStyle(int style)
{
    SelectGridStyle(style);
    ApplyGridStyle();
}

void TDocGridPart::ApplyGridStyle()
{
    const bool large = m_gridStyle == 3;
    m_grid->setVisible(!large);
    m_docGridFree->setVisible(large);
    // The large view reads the documents only while it is shown.
    m_docGridFree->SetDataSource(large ? &m_dm.DokDataSource : nullptr);
    if (auto *types = dynamic_cast<TuxDBTreeListImageColumn *>(m_grid->ColumnByFieldName(QStringLiteral("APPLNAME"))))
        types->SetImages(m_gridStyle == 2 ? m_imageListAppl.get() : nullptr);
    // Grouping has no place in the large view.
    if (TAction *a = m_window.Action(QStringLiteral("ActViewShowGroupPanel")))
        a->SetEnabled(m_gridStyle != 3 && m_dm.DokSQL.Active());
    m_window.Documents().UpdateCurrentDocInfo();
}

void TDocGridPart::ActViewShowGroupPanelExecute()
{
    m_grid->SetShowGroupPanel(!m_grid->ShowGroupPanel());
    m_window.Action(QStringLiteral("ActViewShowGroupPanel"))->SetChecked(m_grid->ShowGroupPanel());
}

void TDocGridPart::ColumnsBestFit()
{
    for (int c = 0; c < m_grid->GetColumnCount(); ++c)
        HeaderBestFit(m_grid->DBColumn(c));
}

void TDocGridPart::HeaderBestFit(TuxDBTreeListColumn *column)
{
    if (!column)
        return;
    // The caption in the header's own font, with room for the sort mark.
    const QFontMetrics header(m_grid->HeaderFont().toQFont());
    int width = header.horizontalAdvance(column->Caption()) + 24;
    // The first 2000 document rows, in collapsed groups as well; a group
    // row's text runs across the whole row, not in this column.
    int rows = 2000;
    std::function<void(TuxTreeListNode *)> measure = [&](TuxTreeListNode *node) {
        if (m_grid->IsGroupNode(node)) {
            for (int i = 0; i < node->GetCount() && rows > 0; ++i)
                measure(node->GetItem(i));
            return;
        }
        --rows;
        width = qMax(width, column->GetBestFitWidth(node) + 12);
    };
    for (int i = 0; i < m_grid->GetCount() && rows > 0; ++i)
        measure(m_grid->GetItem(i));
    column->SetWidth(qMin(width, 400));
}

void TDocGridPart::LoadFieldCaptions()
{
    const QString file = CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.ini");
    if (!FileExists(file))
        return;
    const TMemIniFile ini(file);
    for (int c = 0; c < m_grid->GetColumnCount(); ++c) {
        TuxDBTreeListColumn *column = m_grid->DBColumn(c);
        const QString caption = ini.ReadString(QStringLiteral("FieldCaptions"), column->FieldName(), QString());
        if (!caption.isEmpty())
            column->SetCaption(caption);
    }
}

void TDocGridPart::HeaderSortAscending(TuxDBTreeListColumn *column)
{
    if (column)
        column->SetSorted(column->Sorted() == csUp ? csNone : csUp);
}

void TDocGridPart::HeaderSortDescending(TuxDBTreeListColumn *column)
{
    if (column)
        column->SetSorted(column->Sorted() == csDown ? csNone : csDown);
}

void TDocGridPart::HeaderResetSorting()
{
    for (int c = 0; c < m_grid->GetColumnCount(); ++c)
        m_grid->DBColumn(c)->SetSorted(csNone);
}

void TDocGridPart::HeaderRemoveColumn(TuxDBTreeListColumn *column)
{
    if (column)
        column->SetVisible(false);
}

void TDocGridPart::HeaderAlign(TuxDBTreeListColumn *column, int alignment)
{
    if (column)
        column->SetAlignment(TAlignment(alignment));
}

TDocGridPart::THeaderMenuState TDocGridPart::HeaderMenuState(TuxDBTreeListColumn *column) const
{
    THeaderMenuState state;
    state.AnyGrouped = AnyColumnGrouped();
    for (int c = 0; c < m_grid->GetColumnCount(); ++c)
        state.AnySorted = state.AnySorted || m_grid->DBColumn(c)->Sorted() != csNone;
    // Sorting in memory needs every record in the grid.
    state.Sortable = m_grid->Options().contains(egoLoadAllRecords);
    if (!state.Sortable)
        state.SortHint = SortingNeedsAllRecordsText();
    if (!column)
        return state;
    state.SortUp = column->Sorted() == csUp;
    state.SortDown = column->Sorted() == csDown;
    state.Alignment = int(column->Alignment());
    const bool grouped = column->GroupIndex() >= 0;
    state.CanGroup = !grouped && !column->DisableGrouping() && m_grid->CanGroupColumn(column);
    state.CanRemove = !grouped;
    return state;
}

QString TDocGridPart::SortingNeedsAllRecordsText()
{
    return QStringLiteral("Sortieren ist nur möglich, wenn alle Datensätze geladen werden "
                          "(admin.ini: [DataBase] LoadAllRecords=1).");
}

bool TDocGridPart::AnyColumnGrouped() const { return m_grid && m_grid->GetGroupColumnCount() > 0; }

void TDocGridPart::HeaderGroupByColumn(TuxDBTreeListColumn *column)
{
    if (column && HeaderMenuState(column).CanGroup)
        m_grid->AddGroupColumn(m_grid->GetGroupColumnCount(), column);
}

void TDocGridPart::EndGrouping()
{
    for (int i = m_grid->GetGroupColumnCount() - 1; i >= 0; --i)
        m_grid->RemoveGroupColumn(i);
}

void TDocGridPart::headerMouseUp(int x, int y)
{
    m_headerColumn = nullptr;
    const QPoint screen = m_grid->mapToGlobal(QPoint(x, y));
    const uint8_t area = m_grid->GetHitTestCode(x, y);
    TuxDBTreeListColumn *column = nullptr;
    if (area == 1 || area == 2)
        column = dynamic_cast<TuxDBTreeListColumn *>(m_grid->GetColumnAtPoint(x, y));
    else if (area == 10)
        column = m_grid->GetGroupColumnAt(x, y);
    if (column) {
        m_headerColumn = column;
        m_window.Commands().PopupHeaderMenu(column, screen);
        return;
    }
    if (area == 10)
        return;   // the group panel outside its buttons
    const bool grouped = AnyColumnGrouped();
    for (const char *name : {"ActViewFullExpand", "ActViewFullCollapse", "ActViewEndGrouping"})
        if (TAction *a = m_window.Action(QLatin1String(name)))
            a->SetVisible(grouped);
    m_window.Commands().PopupTableMenu(QCursor::pos());
}
