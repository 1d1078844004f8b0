// Operations on the current document of the document query DokSQL: finding a
// document (and widening the current search so that it shows), adding one
// from a list of values, changing its type, field-default files (*.fvl),
// dates, the export of the current search and the pictures of types.
#include "foundation/dmodul/dmodul.h"

#include "documents/placeholders/macroexpand.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/dmshared.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/base/qvmessages.h"
#include "platform/db/batchmove.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>

namespace {

const QString kDocId = QStringLiteral("DOCID");

QString sqlText(const TQuery &query)
{
    return query.SQL.join(u'\n');
}

QString canonicalFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return IncludeTrailingPathDelimiter(canonical.isEmpty() ? QDir::cleanPath(folder) : canonical);
}

} // namespace

// ---------------------------------------------------------------------------
// Locating

int TDModul::GetCurrentDocId()
{
    TField *f = DokSQL.Active() ? DokSQL.FindField(kDocId) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

bool TDModul::LocateDocId(int docId)
{
    try {
        if (GetCurrentDocId() == docId && DokSQL.Active() && !DokSQL.IsEmpty())
            return true;
        return DokSQL.Locate(kDocId, Variant(docId));
    } catch (const std::exception &) {
        ++MyInfoRec.CountExcLocateDocID;
        return false;
    }
}

bool TDModul::HasSearchCondition()
{
    return !ExtractWhereClause(SearchSql.Text()).isEmpty();
}

TSearchWhere TDModul::SearchWhere(const TDocumentSearch &search)
{
    TSearchSources sources;
    sources.fieldType = [this](const QString &field) {
        const TField *f = DokSQL.FindField(field);
        return f ? f->DataType() : ftUnknown;
    };
    sources.fullTextCondition = [this](const QString &words) { return BuildFullTextCondition(words, QStringLiteral("AND")); };
    sources.noUppercase = AdminCfg.NoUppercase;
    return BuildSearchWhere(search, sources);
}

QString TDModul::SqlWithExtraDocId(int docId)
{
    QString sql = sqlText(DokSQL);
    const QString where = ExtractWhereClause(sql);
    if (!where.isEmpty()) {
        const int at = sql.indexOf(where);
        if (at >= 0)
            sql.replace(at, where.size(), where + QStringLiteral(" OR ") + kDocId + u'=' + QString::number(docId));
    }
    return sql;
}

QString TDModul::SqlWithDocIds(const QString &idList)
{
    QString sql = sqlText(DokSQL);
    const QString where = ExtractWhereClause(sql);
    if (idList.isEmpty() || where.isEmpty())
        return sql;
    // A server takes at most 1,500 values in one IN list: lists of 1,000 joined by OR.
    constexpr int maxInList = 1000;
    const QStringList ids = idList.split(u',', Qt::SkipEmptyParts);
    QString widened = where;
    for (qsizetype i = 0; i < ids.size(); i += maxInList)
        widened += QStringLiteral(" OR ") + kDocId + QStringLiteral(" IN (") + ids.mid(i, maxInList).join(u',') + u')';
    sql.replace(where, widened);
    return sql;
}

void TDModul::ShowNewDocumentsInSearch(const QList<int> &docIds)
{
    if (docIds.isEmpty())
        return;
    if (HasSearchCondition()) {
        // One condition for all of them (SqlWithDocIds makes lists of at most
        // 1,000 ids: one OR per document is more than some engines take).
        QStringList ids;
        ids.reserve(docIds.size());
        for (int id : docIds)
            ids << QString::number(id);
        SearchSql.SetText(SqlWithDocIds(ids.join(u',')));
        if (Host().RunsDocQuery())
            Host().RunDocQuery(SearchSql.toQStringList());
    }
    LocateDocId(docIds.last());
}

bool TDModul::GotoDocument(int docId)
{
    if (LocateDocId(docId))
        return true;
    if (!HasSearchCondition())
        return false;
    SearchSql.SetText(SqlWithExtraDocId(docId));
    if (Host().RunsDocQuery())
        Host().RunDocQuery(SearchSql.toQStringList());
    return LocateDocId(docId);
}

void TDModul::ShowNewDocumentInSearch()
{
    if (HasSearchCondition()) {
        SearchSql.SetText(SqlWithExtraDocId(NewDocId));
        if (Host().RunsDocQuery())
            Host().RunDocQuery(SearchSql.toQStringList());
    }
    LocateDocId(NewDocId);
}

bool TDModul::FindDocumentByFieldValue(const QString &fieldName, const QString &value)
{
    try {
        TField *field = DokSQL.Active() ? DokSQL.FindField(fieldName) : nullptr;
        if (field && !DokSQL.IsEmpty()) {
            QString mask = value;
            mask.replace(u'%', u'*').replace(u'_', u'?');
            if (WildcardMatch(field->AsString(), mask))
                return true;
        }
        if (field && DokSQL.Locate(fieldName, Variant(value), loCaseInsensitive))
            return true;
    } catch (const std::exception &) {
    }
    if (!Host().RunsDocQuery() || !DokSQL.FindField(fieldName))
        return false;
    QString sqlValue = value;
    sqlValue.replace(u'*', u'%').replace(u'?', u'_');
    Host().RunDocQuery({QStringLiteral("SELECT *"), SqlFromDocument,
                        QStringLiteral("WHERE ") + SqlFieldCondition(*DokSQL.FindField(fieldName), sqlValue)});
    return DokSQL.Active() && !DokSQL.IsEmpty();
}

// A quotation mark is part of a file name here like any other character.
QString TDModul::GetDocFileName()
{
    return DokSQL.fieldText(QStringLiteral("FILENAME"));
}

// ---------------------------------------------------------------------------
// Changing records

bool TDModul::AppendDocumentRow(const TStringList &values)
{
    const QString type = values.Values(QStringLiteral("APPLNAME"));
    // An import brings many documents of one type: the type found for the
    // last one is taken again without a search when it is named exactly so.
    const auto onType = [this, &type] {
        if (!ApplTable.Active())
            return false;
        if (ApplTable.State() == dsBrowse && !ApplTable.IsEmpty() && ApplTable.fieldText(QStringLiteral("APPLNAME")) == type)
            return true;
        return ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(type), loCaseInsensitive);
    };
    if (!onType()) {
        MessageDlg(QStringLiteral("Dokument \"") + values.Values(QStringLiteral("FILENAME"))
                       + QStringLiteral("\" kann nicht übernommen werden. ") + QStringLiteral("da der zugewiesene Dokumenttyp ")
                       + type + QStringLiteral(" nicht gefunden wurde.") + u'\n' + AdminCfg.ErrorMessage,
                   mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    DokSQL.Append();
    const auto dropNewRow = onScopeFailure([this] {
        if (DokSQL.State() == dsInsert)
            DokSQL.Cancel();
    });
    if (TField *dv = DokSQL.FindField(QStringLiteral("DV")))
        dv->setAsString(ApplTable.fieldText(QStringLiteral("DV")));
    InitDocumentDates(values.Values(QStringLiteral("FILENAME")));
    for (int i = 0; i < values.Count(); ++i) {
        const QString name = values.Names(i);
        TField *field = name.isEmpty() ? nullptr : DokSQL.FindField(name);
        if (!field)
            continue;
        const QString value = values.ValueFromIndex(i);
        try {
            field->setAsString(value);
        } catch (const std::exception &) {
            WriteErrorLog(QStringLiteral("TDModul.AddDocumentToTable: Exception beim Versuch dem Datenfeld \"") + name
                          + QStringLiteral("\" den Wert \"") + value + QStringLiteral("\" zuzuweisen."));
        }
    }
    // The type was found ignoring case: the document gets its exact name,
    // which every later lookup of the type compares exactly.
    DokSQL.FieldByName(QStringLiteral("APPLNAME"))->setAsString(ApplTable.fieldText(QStringLiteral("APPLNAME")));
    return true;
}

void TDModul::PostNewDocument(const QStringList &protocol)
{
    const auto dropProtocol = onScopeExit([this] { m_newDocProtocol.clear(); });
    m_newDocProtocol = protocol;
    DokSQL.Post();
}

bool TDModul::AddDocumentToTable(const TStringList &values, const QString &extraProtocol)
{
    if (!AppendDocumentRow(values))
        return false;
    const auto dropNewRow = onScopeFailure([this] {
        if (DokSQL.State() == dsInsert)
            DokSQL.Cancel();
    });
    QStringList protocol{QStringLiteral("Dokument erstellt")};
    if (!extraProtocol.isEmpty())
        protocol << extraProtocol;
    PostNewDocument(protocol);
    return true;
}

bool TDModul::ChangeDocumentType(const QString &applName, bool ask)
{
    if (!ApplTable.Active() || !ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(applName)))
        return false;
    const QString typeCode = ApplTable.fieldText(QStringLiteral("DOCTYPE"));
    const QString docCode = DokSQL.fieldText(QStringLiteral("DOCTYPE"));
    bool accepted = docCode == typeCode;
    if (accepted && typeCode.startsWith(u'D', Qt::CaseInsensitive))
        accepted = CheckTypeExtension(ExtractFileExt(GetDocFileName())) > 0;
    if (!accepted && ask)
        accepted = AskAssignDocType(GetDocFileName(), applName) == mrYes;
    if (!accepted)
        return false;
    if (DokSQL.State() != dsEdit && DokSQL.State() != dsInsert)
        DokSQL.Edit();
    DokSQL.FieldByName(QStringLiteral("APPLNAME"))->setAsString(applName);
    DokSQL.FieldByName(QStringLiteral("DOCTYPE"))->setAsString(typeCode);
    return true;
}

void TDModul::UpdateEditDate()
{
    if (!AdminCfg.DocUpdateEditDate || !DokSQL.Active() || DokSQL.IsEmpty())
        return;
    const bool browsing = DokSQL.State() == dsBrowse;
    if (browsing)
        DokSQL.Edit();
    DokSQL.FieldByName(QStringLiteral("EDITDATE"))->setAsDateTime(Now());
    if (browsing)
        DokSQL.Post();
}

void TDModul::InitDocumentDates(const QString &fileName)
{
    TDateTime created = Now();
    TDateTime changed = created;
    const QFileInfo info(fileName);
    if (!fileName.isEmpty() && info.exists() && info.isFile()) {
        if (!GetFileCreationDate(fileName, created))
            created = Now();
        changed = DateTimeFromQt(info.lastModified());
        if (created > changed)
            created = changed;
    }
    if (TField *f = DokSQL.FindField(QStringLiteral("CREATEDATE")); f && f->IsNull())
        f->setAsDateTime(created);
    if (TField *f = DokSQL.FindField(QStringLiteral("EDITDATE")); f && f->IsNull())
        f->setAsDateTime(changed);
}

// ---------------------------------------------------------------------------
// Field-default files

void TDModul::LoadFieldValueFromIni(TCustomIniFile &ini, const QString &section, bool expand, TField &field)
{
    const QString name = field.FieldName();
    if (name.compare(kDocId, Qt::CaseInsensitive) == 0 || !ini.ValueExists(section, name))
        return;
    // Field defaults are typed by users: outside administrator mode only the
    // data objects are expanded, never a placeholder that acts.
    const auto expanded = [&](const QString &text) {
        return !expand ? text : IsAdmin ? ExpandMacroString(text) : ExpandDataMacroString(text);
    };
    switch (field.DataType()) {
    case ftString: case ftFixedChar: case ftWideString:
    case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftAutoInc:
    case ftFloat: case ftCurrency: case ftBCD:
    case ftDate: case ftTime: case ftDateTime:
        field.setAsString(expanded(ini.ReadString(section, name, field.AsString())));
        break;
    case ftBoolean:
        field.setAsBoolean(ini.ReadBool(section, name, field.AsBoolean()));
        break;
    case ftMemo: case ftFmtMemo: {
        TStringList lines;
        lines.SetCommaText(ini.ReadString(section, name, QString()));
        field.setAsString(expanded(lines.toQStringList().join(QStringLiteral("\r\n"))));
        break;
    }
    default:
        break;
    }
}

void TDModul::LoadFieldValuesFromIni(TDataSet &dataSet, const QString &iniFile, bool expand, const QString &section)
{
    if (iniFile.isEmpty() || !FileExists(iniFile))
        return;
    TMemIniFile ini(iniFile);
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField *field = dataSet.Fields(i);
        try {
            LoadFieldValueFromIni(ini, section, expand, *field);
        } catch (const EConvertError &e) {
            // A value that does not fit the column leaves the column as it is.
            WriteErrorLog(QStringLiteral("Feldvorgabe \"") + field->FieldName() + QStringLiteral("\" aus ") + iniFile
                          + QStringLiteral(" ungültig: ") + e.message());
        }
    }
}

void TDModul::ApplyDefaultFieldValues()
{
    LoadFieldValuesFromIni(DokSQL, DefaultValuesFilePath(), true, QStringLiteral("Default"));
}

void TDModul::ApplyImportDefaultFields(const QString &sourceFile)
{
    MacroSource.FileName = sourceFile;
    LoadFieldValuesFromIni(DokSQL, AdminIniPath(), true, QStringLiteral("ImportDefaultFields"));
}

// ---------------------------------------------------------------------------
// Export of the current search

bool TDModul::ExportDocumentsToTable(const QString &databasePath, const QString &tableName)
{
    QString table = tableName.trimmed().isEmpty() ? QStringLiteral("DOCUMENT") : tableName.trimmed();
    if (table.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        table.chop(3);
    const QString folder = DatabaseFolderOf(databasePath);

    // No table of the open databases is ever the target: copying into the
    // open DOCUMENT would empty it before its rows are read, appending would
    // double every document, and the other tables would be replaced.
    for (TDatabase *open : {&DatabaseDoc, &DatabaseAppl}) {
        if (!open->Connected() || open->driverKind() != TDriverKind::Standard
            || canonicalFolder(folder) != canonicalFolder(open->folder()))
            continue;
        const bool document = table.compare(QStringLiteral("DOCUMENT"), Qt::CaseInsensitive) == 0 && open == &DatabaseDoc;
        if (!document && !open->TableExists(table))
            continue;
        MessageDlg(QStringLiteral("Die Dokumente können nicht in die Tabelle \"") + table
                       + (open == &DatabaseDoc ? QStringLiteral("\" der geöffneten Dokumentdatenbank \"")
                                               : QStringLiteral("\" der geöffneten Programmdatenbank \""))
                       + folder + QStringLiteral("\" exportiert werden. Wählen Sie bitte ein anderes Verzeichnis."),
                   mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    }

    TBatchMode mode = batCopy;
    if (IsDatabaseLocation(databasePath, table)) {
        const int answer = MessageDlg(
            QStringLiteral("Die Datenbank \"") + databasePath + QStringLiteral("\" ist bereits vorhanden. ")
                + QStringLiteral("Sollen vorhandene Daten überschrieben werden?") + QStringLiteral("\n\n")
                + QStringLiteral("Klicken Sie auf:") + QStringLiteral(" Ja, um die Daten zu überschreiben")
                + QStringLiteral(" Nein, um die Exportdaten der Datenbank-Tabelle hinzuzufügen"),
            mtConfirmation, mbYesNoCancel, 0);
        if (answer == mrCancel || (answer != mrYes && answer != mrNo))
            return false;
        mode = answer == mrYes ? batCopy : batAppend;
    }

    ForceDirectories(folder);
    TDatabase target(m_session);
    target.DatabaseName = QStringLiteral("QVP_Export");
    target.DriverName = QStringLiteral("STANDARD");
    target.LoginPrompt = false;
    target.Params = {QStringLiteral("PATH=") + folder};
    target.Open();
    DokSQL.CheckBrowseMode();
    TBatchMove move;
    move.SourceDatabase = &DatabaseDoc;
    move.Source = sqlText(DokSQL);
    move.DestinationDatabase = &target;
    move.Destination = table;
    move.Mode = mode;
    move.Execute();
    target.Close();
    return true;
}

// ---------------------------------------------------------------------------
// Pictures of document types

void TDModul::SetDocTypeImage(int source, TField &dbImage)
{
    QImage picture;
    if (source == 0) {
        QString file = GetExistingFileField(ApplTable, QStringLiteral("APPLEXE"));
        if (!FileExists(file))
            file = ApplTable.fieldText(QStringLiteral("ICONFILE"));
        if (!FileExists(file))
            FindProgramForExtension(ApplTable.fieldText(QStringLiteral("FILEEXT")), file);
        if (!file.isEmpty() && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            const QIcon icon = ExtractFileIcon(file, 0);
            if (!icon.isNull())
                picture = icon.pixmap(16, 16).toImage();
        }
    } else if (source == 1) {
        const QString file = Host().ChooseImageFile();
        if (!file.isEmpty() && FileExists(file)) {
            picture.load(file);
            if (!picture.isNull() && (picture.width() > 16 || picture.height() > 16)) {
                MessageDlg(QStringLiteral("Die gewählte Bitmap ist größer als 16x16 Punkte und wird zugeschnitten."),
                           mtInformation, TMsgDlgButtons{mbOK}, 0);
                picture = picture.copy(0, 0, 16, 16);
            }
        }
    } else {
        picture = DocImages.Image(source - 2);
    }
    TDataSet *ds = dbImage.DataSet();
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    if (picture.isNull())
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    dbImage.setValue(Variant(bytes));
}
