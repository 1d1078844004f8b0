// The document-type tables of the application database: APPL (one row per
// type), its details APPLCMD, APPLEXT and TEMPLATE, the rules their table
// objects enforce through their events, and the lookups that find the type of
// a document, of a file extension, of mails and of scans.
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/convertfiles.h"

#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/regtool.h"
#include "platform/db/dberrors.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QScopedValueRollback>

namespace {

const QString kApplName = QStringLiteral("APPLNAME");

QString withAdminText(const QString &message)
{
    return message + u'\n' + AdminCfg.ErrorMessage;
}

void adminError(const QString &message, TMsgDlgButtons buttons = TMsgDlgButtons{mbOK}, int *answer = nullptr)
{
    const int result = MessageDlg(withAdminText(message), mtError, buttons, 0);
    if (answer)
        *answer = result;
}

QString text(const TDataSet &ds, const QString &field)
{
    TField *f = ds.FindField(field);
    return f ? f->AsString() : QString();
}

QChar firstLetter(const QString &value)
{
    return value.isEmpty() ? QChar(u' ') : value.at(0).toUpper();
}

void setText(TDataSet &ds, const QString &field, const QString &value)
{
    if (TField *f = ds.FindField(field))
        f->setAsString(value);
}

void setBool(TDataSet &ds, const QString &field, bool value)
{
    if (TField *f = ds.FindField(field))
        f->setAsBoolean(value);
}

QString withoutPoints(QString ext)
{
    return ext.remove(u'.');
}

// A leading point removed and trimmed.
QString plainExtension(const QString &extension)
{
    QString ext = extension.trimmed();
    if (ext.startsWith(u'.'))
        ext.remove(0, 1);
    return ext.trimmed();
}

// Pictures of types are stored as PNG, which keeps their transparency.
QByteArray imageAsPng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The built-in pictures of document types: 24 small symbols of a sheet in
// different colours (20 is the letter of mail types).
void fillDocImages(TImageList &images)
{
    static const QRgb colours[] = {0x3c6fb4, 0x2e8b57, 0xb22222, 0xdaa520, 0x6a5acd, 0x20b2aa, 0xcd853f, 0x708090,
                                   0x8b008b, 0x228b22, 0x1e90ff, 0xff8c00, 0x8b4513, 0x4682b4, 0x9acd32, 0xdc143c,
                                   0x5f9ea0, 0xd2691e, 0x483d8b, 0x2f4f4f, 0xc0a000, 0x008080, 0x800000, 0x556b2f};
    int index = 0;
    for (QRgb colour : colours) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        if (index == 20) {   // an envelope
            p.fillRect(1, 4, 14, 9, QColor(0xfff8dc));
            p.setPen(QColor(colour));
            p.drawRect(1, 4, 13, 8);
            p.drawLine(1, 4, 8, 9);
            p.drawLine(14, 4, 8, 9);
        } else {             // a sheet with a coloured band
            p.fillRect(3, 1, 10, 14, Qt::white);
            p.setPen(QColor(0x404040));
            p.drawRect(3, 1, 9, 13);
            p.fillRect(4, 2, 8, 4, QColor(colour));
            for (int y = 8; y <= 12; y += 2)
                p.drawLine(5, y, 10, y);
        }
        p.end();
        images.Add(image);
        ++index;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Lookups

QString TDModul::GetExistingFileField(const TDataSet &table, const QString &column) const
{
    const QString value = text(table, column);
    if (!value.contains(u',') || FileExists(value))
        return value;
    TStringList items;
    items.SetCommaText(value);
    for (int i = 0; i < items.Count(); ++i)
        if (!items[i].isEmpty() && FileExists(items[i]))
            return items[i];
    return QString();
}

QChar TDModul::GetDocTypeLetter(int docId)
{
    if (!GotoDocument(docId) || !LocateDocumentType())
        return u'9';
    return firstLetter(text(ApplTable, QStringLiteral("DOCTYPE")));
}

QChar TDModul::GetPreviewLetter(int docId)
{
    if (!GotoDocument(docId) || !LocateDocumentType())
        return u'9';
    return firstLetter(text(ApplTable, QStringLiteral("DOCPREVIEW")));
}

void TDModul::ListExtensionTypes(TStringList &strings)
{
    const auto collect = [&](const QString &table) {
        TSqlResult q = DatabaseAppl.execute(QStringLiteral("SELECT APPLNAME, FILEEXT FROM ") + table);
        while (q.next()) {
            const QString name = TDatabase::readValue(q.value(0), ftString).toString();
            const QString ext = TDatabase::readValue(q.value(1), ftString).toString().trimmed();
            if (!ext.isEmpty())
                strings.SetValue(u'.' + ext, name);
        }
    };
    collect(QStringLiteral("APPLEXT"));
    collect(QStringLiteral("APPL"));
}

int TDModul::CheckTypeExtension(const QString &extension)
{
    const QString ext = plainExtension(extension);
    if (ext.isEmpty() || !ApplTable.Active() || ApplTable.IsEmpty())
        return 0;
    if (text(ApplTable, QStringLiteral("FILEEXT")).trimmed().compare(ext, Qt::CaseInsensitive) == 0)
        return 1;
    const QString type = text(ApplTable, kApplName);
    TSqlResult q = DatabaseAppl.execute(
        QStringLiteral("SELECT FILEEXT, CMDIMPORTACTIVE, CMDIMPORT, CMDEXPORTACTIVE, CMDEXPORT FROM APPLEXT WHERE APPLNAME = :N"),
        {{QStringLiteral("N"), type}});
    while (q.next()) {
        const auto value = [&](int i) { return TDatabase::readValue(q.value(i), ftString).toString(); };
        if (value(0).trimmed().compare(ext, Qt::CaseInsensitive) != 0)
            continue;
        const auto commandExists = [&](const QString &command) {
            TSqlResult c = DatabaseAppl.execute(
                QStringLiteral("SELECT COUNT(*) FROM APPLCMD WHERE APPLNAME = :N AND UPPER(COMMANDNAME) = :C"),
                {{QStringLiteral("N"), type}, {QStringLiteral("C"), command.toUpper()}});
            return c.next() && c.value(0).toInt() > 0;
        };
        const auto active = [](const QString &flag) { return flag.startsWith(u'T', Qt::CaseInsensitive); };
        if (active(value(1)) && !commandExists(value(2)))
            return 4;
        if (!active(value(3)))
            return 2;
        return commandExists(value(4)) ? 3 : 4;
    }
    return 0;
}

TTypeLookupRun::TTypeLookupRun(TDModul &dm) : m_dm(dm)
{
    if (m_dm.m_typeLookupRuns++ == 0)
        m_dm.ForgetTypeLookups();
}

TTypeLookupRun::~TTypeLookupRun()
{
    if (--m_dm.m_typeLookupRuns == 0)
        m_dm.ForgetTypeLookups();
}

bool TDModul::FindTypeByExtension(const QString &extension)
{
    const QString ext = plainExtension(extension);
    if (ext.isEmpty() || !ApplTable.Active())
        return false;
    ApplTable.CheckBrowseMode();
    // A filtered list of types answers by itself.
    if (m_typeLookupRuns == 0 || ApplTable.Filtered())
        return findTypeByExtensionNow(ext);
    if (ApplTable.DataVersion() != m_typeByExtensionVersion) {
        ForgetTypeLookups();
        m_typeByExtensionVersion = ApplTable.DataVersion();
    }
    const QString key = ext.toCaseFolded();
    const auto known = m_typeByExtension.constFind(key);
    if (known == m_typeByExtension.cend()) {
        const bool found = findTypeByExtensionNow(ext);
        m_typeByExtension.insert(key, found ? text(ApplTable, kApplName) : QString());
        return found;
    }
    const QString &type = known.value();
    if (type.isEmpty())
        return false;
    if (!ApplTable.IsEmpty() && text(ApplTable, kApplName) == type)
        return true;
    return ApplTable.Locate(kApplName, Variant(type)) || findTypeByExtensionNow(ext);
}

bool TDModul::findTypeByExtensionNow(const QString &ext)
{
    if (ApplTable.Locate(QStringLiteral("FILEEXT"), Variant(ext), loCaseInsensitive))
        return true;
    TControlsDisabled quiet(ApplTable);
    bool found = false;
    const TBookmark start = ApplTable.GetBookmark();
    for (ApplTable.First(); !ApplTable.Eof(); ApplTable.Next())
        if (CheckTypeExtension(ext) != 0) {
            found = true;
            break;
        }
    if (!found && ApplTable.BookmarkValid(start))
        ApplTable.GotoBookmark(start);
    return found;
}

QString TDModul::TypeNameByExtension(const QString &extension)
{
    const QString ext = plainExtension(extension);
    if (ext.isEmpty())
        return QString();
    for (const QString &table : {QStringLiteral("APPL"), QStringLiteral("APPLEXT")}) {
        TSqlResult q = DatabaseAppl.execute(QStringLiteral("SELECT APPLNAME FROM ") + table
                                               + QStringLiteral(" WHERE UPPER(FILEEXT) = :E"),
                                           {{QStringLiteral("E"), ext.toUpper()}});
        if (q.next())
            return TDatabase::readValue(q.value(0), ftString).toString();
    }
    return QString();
}

void TDModul::FilterImageTypes()
{
    if (ImageTypeFilter.isEmpty()) {
        ApplTable.CheckBrowseMode();
        ApplTable.setFiltered(false);
        QStringList parts;
        {
            TControlsDisabled quiet(ApplTable);
            for (ApplTable.First(); !ApplTable.Eof(); ApplTable.Next())
                if (CheckTypeExtension(QStringLiteral("bmp")) != 0 || CheckTypeExtension(QStringLiteral("jpg")) != 0)
                    parts << QStringLiteral("APPLNAME='") + text(ApplTable, kApplName) + u'\'';
            ApplTable.First();
        }
        ImageTypeFilter = parts.join(QStringLiteral(" or "));
    }
    ApplTable.setFiltered(false);
    ApplTable.setFilterOptions(foCaseInsensitive);
    ApplTable.setFilter(ImageTypeFilter);
    ApplTable.setFiltered(true);
}

QString TDModul::CheckScanDocType()
{
    if (ApplTable.Locate(kApplName, Variant(AdminCfg.ScanDoctype), loCaseInsensitive) && !AdminCfg.ScanDoctype.isEmpty())
        return text(ApplTable, kApplName);
    if (FindTypeByExtension(QStringLiteral("bmp"))) {
        const QString name = text(ApplTable, kApplName);
        AdminCfg.ScanDoctype = name;
        Host().WriteAdminIni();
        WriteErrorLog(QStringLiteral("AdminCfg.ScanDoctype war ungültig und wurde auf ") + name + QStringLiteral(" geändert."));
        return name;
    }
    const QString scanFile = IncludeTrailingPathDelimiter(TempPath.isEmpty() ? TempFolder() : TempPath)
                             + QStringLiteral("~scan.bmp");
    if (!FileExists(scanFile)) {
        QFile f(scanFile);
        if (f.open(QIODevice::WriteOnly))
            f.close();
    }
    if (AdoptWindowsApplication(scanFile, true)) {
        const QString name = text(ApplTable, kApplName);
        AdminCfg.ScanDoctype = name;
        Host().WriteAdminIni();
        WriteErrorLog(QStringLiteral("AdminCfg.ScanDoctype war ungültig. Der Dokumenttyp ") + name
                      + QStringLiteral(" wurde erstellt und ") + QStringLiteral("AdminCfg.ScanDoctype angepaßt."));
        return name;
    }
    WriteErrorLog(QStringLiteral("AdminCfg.ScanDoctype ist ungültig."));
    // No program of the desktop takes bitmaps: a type of its own is offered
    // instead of a scan that cannot be stored.
    if (MessageDlg(QStringLiteral("Es ist kein Scanner-Dokumenttyp definiert. Soll der Dokumenttyp \"Scan\" für gescannte "
                                  "Seiten angelegt werden? Sie werden als JPEG-Bilder gespeichert und mit dem "
                                  "Standardprogramm des Desktops geöffnet."),
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbHelp}, 1996)
        != mrYes)
        return QString();
    const QString name = CreateScanDocumentType();
    if (name.isEmpty())
        return QString();
    AdminCfg.ScanDoctype = name;
    Host().WriteAdminIni();
    WriteErrorLog(QStringLiteral("Der Dokumenttyp ") + name + QStringLiteral(" wurde erstellt und ")
                  + QStringLiteral("AdminCfg.ScanDoctype angepaßt."));
    return name;
}

QString TDModul::CreateScanDocumentType()
{
    QString typeName = QStringLiteral("Scan");
    for (int n = 1; ApplTable.Locate(kApplName, Variant(typeName), loCaseInsensitive); ++n)
        typeName = QStringLiteral("Scan") + QString::number(n);
    try {
        if (ApplTable.State() != dsEdit && ApplTable.State() != dsInsert)
            ApplTable.Insert();
        setText(ApplTable, kApplName, typeName);
        setText(ApplTable, QStringLiteral("FILEEXT"), QStringLiteral("jpg"));
        ApplTable.Post();
    } catch (const Exception &e) {
        if (ApplTable.State() == dsInsert || ApplTable.State() == dsEdit)
            ApplTable.Cancel();
        ShowErrorMessage(QStringLiteral("Der Dokumenttyp \"") + typeName + QStringLiteral("\" konnte nicht angelegt werden:\r")
                         + e.message());
        return QString();
    }
    ApplTable.Locate(kApplName, Variant(typeName));   // stays on the new type
    return typeName;
}

bool TDModul::AddFileExtension(const QString &extension, const QString &filterName, const QString &typeName)
{
    const QString ext = plainExtension(extension);
    if (ext.isEmpty())
        return false;
    const QString filter = filterName.isEmpty() ? ext.toUpper() + QStringLiteral("-Datei") : filterName;
    FileExtTable.Append();
    setText(FileExtTable, kApplName, typeName);
    setText(FileExtTable, QStringLiteral("FILEEXT"), ext);
    setText(FileExtTable, QStringLiteral("CMDIMPORTACTIVE"), QStringLiteral("F"));
    setText(FileExtTable, QStringLiteral("CMDEXPORTACTIVE"), QStringLiteral("F"));
    setText(FileExtTable, QStringLiteral("DLGFILTERNAME"), filter);
    FileExtTable.Post();
    ForgetTypeLookups();
    return true;
}

bool TDModul::AdoptWindowsApplication(const QString &fileName, bool ask)
{
    QString program;
    FindAssociatedProgram(fileName, program);
    if (program.isEmpty() || !FileExists(program))
        return false;
    const QString ext = plainExtension(ExtractFileExt(fileName));
    if (ext.isEmpty())
        return false;
    QString shellTypeName;
    GetFileTypeName(fileName, shellTypeName);

    const QString intro = QStringLiteral("Der Datei \"") + fileName + QStringLiteral("\" ist keine Anwendung zugeordnet.\n");
    if (ApplTable.Locate(QStringLiteral("APPLEXE"), Variant(program), loCaseInsensitive)) {
        const QString type = text(ApplTable, kApplName);
        if (ask && MessageDlg(intro + QStringLiteral("Soll die Vorgabe des Desktops übernommen werden und Dateien mit ")
                                  + QStringLiteral("der Endung \"") + ext + QStringLiteral("\" zukünftig mit \"") + type
                                  + QStringLiteral("\" geöffnet werden?"),
                              mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbHelp}, 1117)
                       != mrYes)
            return false;
        return AddFileExtension(ext, shellTypeName, type);
    }
    if (ask && MessageDlg(intro + QStringLiteral("Soll die Standardanwendung des Desktops \"") + shellTypeName
                              + QStringLiteral("\" jetzt automatisch für diesen Dateityp registriert werden?"),
                          mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbHelp}, 1117)
                   != mrYes)
        return false;

    QString name = shellTypeName;
    for (int n = 1; ApplTable.Locate(kApplName, Variant(name), loCaseInsensitive); ++n)
        name = shellTypeName + QString::number(n);
    if (ApplTable.State() != dsEdit && ApplTable.State() != dsInsert)
        ApplTable.Insert();
    setText(ApplTable, kApplName, name);
    setText(ApplTable, QStringLiteral("APPLEXE"), program);
    setText(ApplTable, QStringLiteral("DOCTYPE"), QStringLiteral("D"));
    setText(ApplTable, QStringLiteral("FILEEXT"), ext);
    QString kind, data;
    if (GetShellNewEntry(u'.' + ext, kind, data)) {
        setText(ApplTable, QStringLiteral("SHELLNEWVALUE"), kind);
        setText(ApplTable, QStringLiteral("SHELLNEWDATA"), data);
    }
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QIcon icon = ExtractFileIcon(program, 0);
        const QImage image = icon.isNull() ? QImage() : icon.pixmap(16, 16).toImage();
        if (!image.isNull())
            if (TField *f = ApplTable.FindField(QStringLiteral("APPLIMAGE")))
                f->setValue(Variant(imageAsPng(image)));
    }
    ApplTable.Post();
    ApplTable.Locate(kApplName, Variant(name));   // stays on the new type
    return true;
}

bool TDModul::CreateMailDocumentType(const QString &name)
{
    QString typeName = name;
    for (int n = 1; ApplTable.Locate(kApplName, Variant(typeName)); ++n)
        typeName = name + QString::number(n);
    if (ApplTable.State() != dsEdit && ApplTable.State() != dsInsert)
        ApplTable.Insert();
    setText(ApplTable, kApplName, typeName);
    setText(ApplTable, QStringLiteral("DOCTYPE"), QStringLiteral("M"));
    if (TField *f = ApplTable.FindField(QStringLiteral("APPLIMAGE")))
        f->setValue(Variant(imageAsPng(DocImages.Image(20))));
    setText(ApplTable, QStringLiteral("SW_SHOW"), QStringLiteral("1"));
    ApplTable.Post();
    ApplTable.Locate(kApplName, Variant(typeName));   // stays on the new type
    const struct { const char *ext, *filter; } extensions[] = {
        {"eml", "Outlook Express Mail"}, {"msg", "Outlook Mail"}, {"txt", "Text Mail"}, {"htm", "HTML Mail"}};
    for (const auto &e : extensions)
        AddFileExtension(QString::fromLatin1(e.ext), QString::fromLatin1(e.filter), typeName);
    return true;
}

bool TDModul::CanCreateNewDocuments(const QString &typeName)
{
    if (!ApplTable.Locate(kApplName, Variant(typeName)))
        return true;
    if (firstLetter(text(ApplTable, QStringLiteral("DOCTYPE"))) != u'M')
        return true;
    return AdminCfg.MailClient.compare(QStringLiteral("Outlook.Application"), Qt::CaseInsensitive) == 0;
}

bool TDModul::LocateDocumentType()
{
    const QString type = text(DokSQL, kApplName);
    if (ApplTable.Active() && !ApplTable.IsEmpty() && text(ApplTable, kApplName) == type)
        return true;
    ApplTable.CheckBrowseMode();
    if (ApplTable.Locate(kApplName, Variant(type)))
        return true;
    const QString fileName = GetDocFileName();
    const int docId = GetCurrentDocId();
    const QString lead = QStringLiteral("Fehler: Dokumenttyp \"") + type + QStringLiteral("\" nicht definiert, ");
    if (FindTypeByExtension(ExtractFileExt(fileName))) {
        WriteProtocol(docId, lead + QStringLiteral("Dokument wurde mit \"") + text(ApplTable, kApplName)
                                 + QStringLiteral("\" geöffnet"));
        return true;
    }
    if (!fileName.isEmpty() && AdoptWindowsApplication(fileName, true)) {
        WriteProtocol(docId, lead + QStringLiteral("wurde jetzt registriert."));
        // The new type takes the document's type name (the rename is asked).
        const QString adopted = text(ApplTable, kApplName);
        try {
            ApplTable.Edit();
            setText(ApplTable, kApplName, type);
            ApplTable.Post();
        } catch (const EAbort &) {
            ApplTable.Cancel();
        }
        // On the type under whichever name it kept.
        if (!ApplTable.Locate(kApplName, Variant(type)))
            ApplTable.Locate(kApplName, Variant(adopted));
        return true;
    }
    WriteProtocol(docId, lead + QStringLiteral("Dokument konnte nicht geöffnet werden"));
    return false;
}

bool TDModul::FindMailDocumentType()
{
    if (ApplTable.Active() && !ApplTable.IsEmpty() && firstLetter(text(ApplTable, QStringLiteral("DOCTYPE"))) == u'M')
        return true;
    return ApplTable.Locate(QStringLiteral("DOCTYPE"), Variant(QStringLiteral("M")));
}

// ---------------------------------------------------------------------------
// Renaming a type

void TDModul::beginTypeRename(const QString &oldName, const QString &newName)
{
    // Both databases take part; nothing is kept when any statement fails.
    auto appl = std::make_unique<TTransactionScope>(DatabaseAppl);
    auto doc = std::make_unique<TTransactionScope>(DatabaseDoc);
    const TSqlParams params{{QStringLiteral("NEWNAME"), newName}, {QStringLiteral("OLDNAME"), oldName}};
    const QString set = QStringLiteral(" SET APPLNAME = :NEWNAME WHERE APPLNAME = :OLDNAME");
    for (const QString &table : {ApplCmdTable.TableName, FileExtTable.TableName})
        DatabaseAppl.execute(QStringLiteral("UPDATE ") + table + set, params);
    DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT") + set, params);
    DatabaseAppl.execute(QStringLiteral("UPDATE ") + TemplateTable.TableName + set, params);
    m_typeRenameAppl = std::move(appl);
    m_typeRenameDoc = std::move(doc);
}

void TDModul::endTypeRename(bool commit)
{
    // The documents' scope ends first, as it was opened last.
    std::unique_ptr<TTransactionScope> appl = std::move(m_typeRenameAppl);
    std::unique_ptr<TTransactionScope> doc = std::move(m_typeRenameDoc);
    if (!commit || !appl)
        return;
    // Two databases cannot commit as one: the documents go first. Everything
    // is written by now, so the second commit failing is left to the rare
    // case of a lost connection; it is raised like any other error.
    doc->Commit();
    appl->Commit();
}

void TDModul::ChangeDocumentTypeName(const QString &oldName, const QString &newName)
{
    beginTypeRename(oldName, newName);
    endTypeRename(true);
    for (TTable *detail : {&ApplCmdTable, &FileExtTable, &TemplateTable})
        if (detail->Active() && detail->State() == dsBrowse)
            detail->Refresh();
}

// ---------------------------------------------------------------------------
// Table events

void TDModul::ApplTableAfterOpen(TDataSet &dataSet)
{
    ImageTypeFilter.clear();
    TField *changeDir = dataSet.FindField(QStringLiteral("CHANGEDIR"));
    if (changeDir && !m_inApplAfterOpen)
        FinishApplicationConversionFiles(DatabaseAppl.folder(), changeDir->DataType() != ftBoolean);
    if (!changeDir || changeDir->DataType() != ftBoolean || m_inApplAfterOpen || !Host().ConvertsApplDatabase())
        return;
    const QScopedValueRollback<bool> converting(m_inApplAfterOpen, true);   // the conversion reopens the table
    Host().ConvertApplDatabase();
}

void TDModul::ApplTableAfterInsert(TDataSet &ds)
{
    for (const QString &verb : {QStringLiteral("NEW"), QStringLiteral("OPEN"), QStringLiteral("PRINT")}) {
        setText(ds, verb + QStringLiteral("_DDE"), QStringLiteral("K"));
        for (const char *flag : {"_CREATENEWPROC", "_FILEASPARAM", "_EXECMACRO", "_DDESYNCHRON"})
            setBool(ds, verb + QLatin1String(flag), false);
    }
    setText(ds, QStringLiteral("DOCTYPE"), QStringLiteral("D"));
    setText(ds, QStringLiteral("EXECUTEMODE"), QStringLiteral("OsDefault"));
    setText(ds, QStringLiteral("DV"), QStringLiteral("D"));
    setText(ds, QStringLiteral("DOCPREVIEW"), QStringLiteral("K"));
    setText(ds, QStringLiteral("DOCPATH"), QStringLiteral("[automatisch]"));
    setText(ds, QStringLiteral("SW_SHOW"), QStringLiteral("3"));
    setBool(ds, QStringLiteral("CHANGEDIR"), false);
    if (TField *f = ds.FindField(QStringLiteral("APPLIMAGE")); f && DocImages.Count() > 0)
        f->setValue(Variant(imageAsPng(DocImages.Image(0))));
}

void TDModul::ApplTableAfterEdit(TDataSet &ds)
{
    EditedApplName = text(ds, kApplName);
}

void TDModul::ApplTableBeforePost(TDataSet &ds)
{
    endTypeRename(false);   // a rename of an earlier, failed post
    ImageTypeFilter.clear();
    const QString name = text(ds, kApplName);
    if (name.trimmed().isEmpty()) {
        adminError(QStringLiteral("Bezeichnung muss angegeben werden."));
        Abort();
    }
    setText(ds, QStringLiteral("FILEEXT"), withoutPoints(text(ds, QStringLiteral("FILEEXT"))));

    const QChar mode = firstLetter(text(ds, QStringLiteral("EXECUTEMODE")));
    if (mode == u'C')
        setText(ds, QStringLiteral("ICONFILE"), text(ds, QStringLiteral("OPEN_APPLEXE")));
    else if (mode == u'O')
        setText(ds, QStringLiteral("ICONFILE"), QString());
    else if (mode == u'S')
        setText(ds, QStringLiteral("ICONFILE"), GetExistingFileField(ds, QStringLiteral("APPLEXE")));
    else {
        setText(ds, QStringLiteral("EXECUTEMODE"), QStringLiteral("OsDefault"));
        setText(ds, QStringLiteral("ICONFILE"), QString());
    }

    const auto checkProgram = [&](const QString &what, const QString &program) {
        int answer = mrOk;
        adminError(what + program + QStringLiteral(" nicht vorhanden."), TMsgDlgButtons{mbOK, mbIgnore}, &answer);
        if (answer != mrIgnore)
            Abort();
    };
    const QString executeMode = text(ds, QStringLiteral("EXECUTEMODE"));
    const QString docType = text(ds, QStringLiteral("DOCTYPE"));
    switch (firstLetter(docType).unicode()) {
    case u'D': {
        if (text(ds, QStringLiteral("FILEEXT")).trimmed().isEmpty()) {
            adminError(QStringLiteral("\"Dateiendung\" muss angegeben werden."));
            Abort();
        }
        if (executeMode.startsWith(u'O', Qt::CaseInsensitive) && text(ds, QStringLiteral("SHELLNEWVALUE")).isEmpty())
            setText(ds, QStringLiteral("SHELLNEWVALUE"), QStringLiteral("NullFile"));
        if (executeMode.startsWith(u'S', Qt::CaseInsensitive)) {
            const QString program = GetExistingFileField(ds, QStringLiteral("APPLEXE"));
            if (!FileExists(program))
                checkProgram(QStringLiteral("Programmdatei: "), program);
        }
        if (firstLetter(text(ds, QStringLiteral("DOCPREVIEW"))) == u'A') {
            const QString preview = GetExistingFileField(ds, QStringLiteral("DOCPREVIEWEXE"));
            if (!FileExists(preview) && !text(ds, QStringLiteral("DOCPREVIEWEXE")).contains(u'{'))
                checkProgram(QStringLiteral("Vorschauprogramm: "), preview);
        }
        break;
    }
    case u'M':
        setText(ds, QStringLiteral("DOCPREVIEW"), QStringLiteral("H"));
        break;
    case u'O': {
        const QString self = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
        setText(ds, QStringLiteral("EXECUTEMODE"), QStringLiteral("S"));
        setText(ds, QStringLiteral("DOCPREVIEW"), QStringLiteral("K"));
        setText(ds, QStringLiteral("ICONFILE"), self);
        setText(ds, QStringLiteral("APPLEXE"), self);
        break;
    }
    case u'W':
        setText(ds, QStringLiteral("DOCPREVIEW"), QStringLiteral("H"));
        if (executeMode.startsWith(u'S', Qt::CaseInsensitive)) {
            const QString program = GetExistingFileField(ds, QStringLiteral("APPLEXE"));
            if (!FileExists(program))
                checkProgram(QStringLiteral("Programmdatei: "), program);
        }
        break;
    default:
        adminError(QStringLiteral("Unbekannter Dokumenttyp \"") + docType + u'"');
        break;
    }

    if (ds.State() != dsEdit || name == EditedApplName)
        return;
    // A renamed type: the new name must be free (letter case aside), else the
    // cascade would merge this type's commands, extensions and documents into
    // another type.
    {
        TSqlResult q = DatabaseAppl.execute(
            QStringLiteral("SELECT COUNT(*) FROM APPL WHERE UPPER(APPLNAME) = :NEWNAME AND APPLNAME <> :OLDNAME"),
            {{QStringLiteral("NEWNAME"), name.toUpper()}, {QStringLiteral("OLDNAME"), EditedApplName}});
        if (q.next() && q.value(0).toInt() > 0) {
            adminError(QStringLiteral("Die Bezeichnung des Dokumenttypen muss eindeutig sein.")
                       + QStringLiteral("Geben Sie eine Bezeichnung ein, die noch nicht vorhanden ist."));
            Abort();
        }
    }
    const int answer = MessageDlg(
        withAdminText(QStringLiteral("Sie haben die Bezeichnung eines bestehenden Dokumenttypen geändert. Sämtliche "
                                     "abhängige Dokumente und Befehle müssen jetzt angepaßt werden. Klicken Sie auf")
                      + QStringLiteral("\n\r  Ja, um die Änderungen durchzuführen")
                      + QStringLiteral("\n\r  Nein, um die ursprüngliche Bezeichnung \"") + EditedApplName
                      + QStringLiteral("\" beizubehalten.")),
        mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel, mbHelp}, 1126);
    if (answer == mrYes) {
        QCoreApplication::processEvents();
        beginTypeRename(EditedApplName, name);   // committed with the row's post
    } else if (answer == mrNo) {
        setText(ds, kApplName, EditedApplName);
    } else {
        Abort();
    }
}

void TDModul::ApplTableAfterPost(TDataSet &)
{
    endTypeRename(true);
    ApplChanged = true;
    Host().DocTypesChanged();
}

void TDModul::ApplTableBeforeCancel(TDataSet &)
{
    endTypeRename(false);
}

void TDModul::ApplTableBeforeDelete(TDataSet &ds)
{
    const QString name = text(ds, kApplName);
    if (HasSearchCondition()) {
        Host().ShowAllDocuments();
        if (!ApplTable.Locate(kApplName, Variant(name)))
            return;
    }
    if (DokSQL.Active() && DokSQL.FindField(kApplName)) {
        bool used = false;
        const TBookmark here = DokSQL.GetBookmark();
        DokSQL.DisableControls();
        try {
            used = DokSQL.Locate(kApplName, Variant(name));
            if (DokSQL.BookmarkValid(here))
                DokSQL.GotoBookmark(here);
        } catch (const Exception &) {
        }
        DokSQL.EnableControls();
        if (used) {
            Beep();
            if (MessageDlg(QStringLiteral("Dem Dokumenttyp ") + name
                               + QStringLiteral(" sind Dokumente zugeordnet. Wenn Sie den Dokumenttyp löschen, ")
                               + QStringLiteral("können diese Dokumente nicht mehr bearbeitet werden. ")
                               + QStringLiteral("Sind Sie sicher, dass Sie ") + name + QStringLiteral(" löschen möchten?"),
                           mtWarning, TMsgDlgButtons{mbYes, mbNo}, 0)
                != mrYes)
                Abort();
        }
    }
    for (TTable *detail : {&ApplCmdTable, &FileExtTable}) {
        if (!detail->Active())
            continue;
        while (detail->Locate(kApplName, Variant(name)))
            detail->Delete();
    }
    WriteErrorLog(QStringLiteral("Dokumenttyp ") + name + QStringLiteral(" gelöscht"));
}

void TDModul::ApplTableAfterDelete(TDataSet &)
{
    ApplChanged = true;
    Host().DocTypesChanged();
}

void TDModul::ApplTablePostError(TDataSet &, EDatabaseError &error, TDataAction &action)
{
    endTypeRename(false);
    auto *engine = dynamic_cast<EDBEngineError *>(&error);
    if (!engine || engine->firstCode() != DBIERR_KEYVIOL)
        return;
    adminError(QStringLiteral("Die Bezeichnung des Dokumenttypen muss eindeutig sein.Geben Sie eine Bezeichnung ein, "
                              "die noch nicht vorhanden ist."));
    action = daAbort;
}

void TDModul::ApplCmdTableAfterInsert(TDataSet &ds)
{
    setText(ds, QStringLiteral("CMD_DDE"), QStringLiteral("K"));
    for (const char *flag : {"CMD_CREATENEWPROC", "CMD_FILEASPARAM", "CMD_EXECMACRO", "CMD_DDESYNCHRON"})
        setBool(ds, QLatin1String(flag), false);
    setBool(ds, QStringLiteral("VISIBLE"), false);
    setBool(ds, QStringLiteral("CMD_WAIT"), false);
}

void TDModul::ApplCmdTableBeforePost(TDataSet &ds)
{
    if (text(ds, QStringLiteral("COMMANDNAME")).trimmed().isEmpty()) {
        adminError(QStringLiteral("Bezeichnung des Befehls muss angegeben werden."));
        Abort();
    }
}

void TDModul::ApplCmdTablePostError(TDataSet &, EDatabaseError &error, TDataAction &action)
{
    auto *engine = dynamic_cast<EDBEngineError *>(&error);
    if (!engine || engine->firstCode() != DBIERR_KEYVIOL)
        return;
    adminError(QStringLiteral("Die Bezeichnung des Befehles muss eindeutig sein.Geben Sie eine Bezeichnung ein, "
                              "die noch nicht vorhanden ist."));
    action = daAbort;
}

void TDModul::FileExtTableAfterInsert(TDataSet &ds)
{
    setText(ds, QStringLiteral("CMDIMPORTACTIVE"), QStringLiteral("F"));
    setText(ds, QStringLiteral("CMDEXPORTACTIVE"), QStringLiteral("F"));
}

void TDModul::FileExtTableBeforePost(TDataSet &ds)
{
    setText(ds, QStringLiteral("FILEEXT"), withoutPoints(text(ds, QStringLiteral("FILEEXT"))));
}

void TDModul::FileExtTablePostError(TDataSet &, EDatabaseError &error, TDataAction &action)
{
    auto *engine = dynamic_cast<EDBEngineError *>(&error);
    if (!engine || engine->firstCode() != DBIERR_KEYVIOL)
        return;
    adminError(QStringLiteral("Der Dateityp muss eindeutig sein.Geben Sie einen Dateityp ein, der noch nicht vorhanden ist."));
    action = daAbort;
}

void TDModul::TemplateTablePostError(TDataSet &, EDatabaseError &error, TDataAction &action)
{
    auto *engine = dynamic_cast<EDBEngineError *>(&error);
    if (!engine || engine->firstCode() != DBIERR_KEYVIOL)
        return;
    adminError(QStringLiteral("Die Bezeichnung der Rubrik muss eindeutig sein.Geben Sie eine Bezeichnung ein, "
                              "die noch nicht vorhanden ist."));
    action = daAbort;
}

// ---------------------------------------------------------------------------
// Binding the events (called once by the constructor)

void TDModul::InitDocTypeTables()
{
    fillDocImages(DocImages);
    ApplTable.AfterOpen = [this](TDataSet &d) { ApplTableAfterOpen(d); };
    ApplTable.AfterInsert = [this](TDataSet &d) { ApplTableAfterInsert(d); };
    ApplTable.AfterEdit = [this](TDataSet &d) { ApplTableAfterEdit(d); };
    ApplTable.BeforePost = [this](TDataSet &d) { ApplTableBeforePost(d); };
    ApplTable.AfterPost = [this](TDataSet &d) { ApplTableAfterPost(d); };
    ApplTable.BeforeCancel = [this](TDataSet &d) { ApplTableBeforeCancel(d); };
    ApplTable.BeforeDelete = [this](TDataSet &d) { ApplTableBeforeDelete(d); };
    ApplTable.AfterDelete = [this](TDataSet &d) { ApplTableAfterDelete(d); };
    ApplTable.OnPostError = [this](TDataSet &d, EDatabaseError &e, TDataAction &a) { ApplTablePostError(d, e, a); };
    ApplCmdTable.AfterInsert = [this](TDataSet &d) { ApplCmdTableAfterInsert(d); };
    ApplCmdTable.BeforePost = [this](TDataSet &d) { ApplCmdTableBeforePost(d); };
    ApplCmdTable.OnPostError = [this](TDataSet &d, EDatabaseError &e, TDataAction &a) { ApplCmdTablePostError(d, e, a); };
    FileExtTable.AfterInsert = [this](TDataSet &d) { FileExtTableAfterInsert(d); };
    FileExtTable.BeforePost = [this](TDataSet &d) { FileExtTableBeforePost(d); };
    FileExtTable.OnPostError = [this](TDataSet &d, EDatabaseError &e, TDataAction &a) { FileExtTablePostError(d, e, a); };
    TemplateTable.OnPostError = [this](TDataSet &d, EDatabaseError &e, TDataAction &a) { TemplateTablePostError(d, e, a); };
}
