// Creating a document database: the document table, the side tables in their
// order and the description files of a new database folder; the private
// scratch table TEMPDOC; the field descriptions of the open database; the
// sample documents of a first start.
#include "foundation/base/config.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/dmshared.h"
#include "foundation/base/apitools.h"
#include "foundation/dmodul/sidetables.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/tablescripts.h"
#include "capture/fulltext/ftiwrite.h"
#include "platform/db/field.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"
#include "platform/runtime/stringlist.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <QGuiApplication>

namespace {

constexpr int HelpContextTempDoc = 1984;

// Shipped files (the default layout and field descriptions, the sample
// documents) live in the installation's share folder.
QString shippedFile(const QString &name)
{
    return ShareFolder() + name;
}

// The addresses of the sample internet documents.
const char *const InstructionsUrl = "https://www.quarvo.example/anleitungen/";
const char *const DownloadUrl = "https://www.quarvo.example/anleitungen/druckqualitaet/";
const char *const HomeUrl = "https://www.quarvo.example/";
const char *const SupportUrl = "https://www.quarvo.example/support/";
const char *const TestLoginUrl = "https://www.quarvo.example/testlogin?benutzer=demo&kennwort=demo";
const char *const SearchUrl = "https://duckduckgo.com/?q=Dokumentenverwaltung+Linux";

// The hourglass while the samples are added, restored on every way out.
struct TWaitCursor
{
    TWaitCursor()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TWaitCursor()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
};

} // namespace

// ---------------------------------------------------------------------------
// The document database

void TDModul::CreateDocumentTable(TDatabase &database, const QString &tableName)
{
    QStringList sql;
    if (DokSQL.Active()) {
        sql << QStringLiteral("CREATE TABLE ") + SqlTableName(tableName, database) << QStringLiteral("(")
            << QStringLiteral("DOCID ") + SqlFieldType(ftInteger, 0, database) + SqlNotNullSuffix(database) + u',';
        for (int i = 0; i < DokSQL.FieldCount(); ++i) {
            const TField &field = *DokSQL.Fields(i);
            if (field.FieldName().compare(QLatin1String("DOCID"), Qt::CaseInsensitive) == 0)
                continue;
            sql << SqlColumnName(database.DriverName, field.FieldName()).toUpper() + u' '
                       + SqlFieldType(field.DataType(), field.Size(), database) + u',';
        }
        sql << QStringLiteral("PRIMARY KEY (DOCID)") << QStringLiteral(")");
    } else if (const QString script = CommonFilesPath() + QStringLiteral("newdocumenttable.sql"); FileExists(script)) {
        MessageDlg(QStringLiteral("SQL-Skript für die neue Dokumentdatenbank wird aus \"") + script
                       + QStringLiteral("\" geladen!"),
                   mtInformation, TMsgDlgButtons{mbOK}, 0);
        sql << ReadTextFile(script);
    } else {
        BuildDocumentTableSql(sql, database, tableName);
    }
    if (TestMode
        && MessageDlg(QStringLiteral("Dokumenttabelle erzeugen:\n") + sql.join(u'\n'), mtConfirmation,
                      TMsgDlgButtons{mbOK, mbCancel}, 0)
               != mrOk)
        return;
    TQuery query(&database);
    query.ParamCheck = false;
    query.SQL = sql;
    query.ExecSQL();
}

void TDModul::EnsureFileNameIndex()
{
    // Taking watched files over asks for every file whether a document names
    // it: without an index each question reads the whole table.
    if (!DatabaseDoc.Connected())
        return;
    try {
        const TDriverKind kind = DatabaseDoc.driverKind();
        if (kind == TDriverKind::Standard || kind == TDriverKind::Postgres)
            DatabaseDoc.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS DOCUMENT_FILENAME ON DOCUMENT (FILENAME)"));
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("Index auf DOCUMENT(FILENAME) nicht angelegt: ") + e.message());
    }
}

void TDModul::ProvideDefaultDescriptions()
{
    const QString folder = GetDocDbPath();
    if (folder.isEmpty() || folder == m_defaultDescriptionsFolder)
        return;
    m_defaultDescriptionsFolder = folder;
    const QString dir = IncludeTrailingPathDelimiter(folder);
    struct Wanted { const char *shipped; QStringList names; } wanted[] = {
        {"default.lay", {QStringLiteral("DOCUMENT.lay"), QStringLiteral("document.lay")}},
        {"default.fld", {QStringLiteral("document.fld")}},
    };
    for (const Wanted &w : wanted) {
        if (std::any_of(w.names.cbegin(), w.names.cend(), [&](const QString &n) { return FileExists(dir + n); }))
            continue;
        const QString source = shippedFile(QLatin1String(w.shipped));
        try {
            if (!FileExists(source))
                throw EInOutError(source + QStringLiteral(" fehlt."));
            if (!ForceDirectories(dir) || !CopyFileChecked(source, dir + w.names.constLast(), 0, false))
                throw EInOutError(LastFileErrorText());
            writeErrorLogQuietly(QStringLiteral("Die Dokumentdatenbank hatte keine Datei \"") + w.names.constLast()
                                 + QStringLiteral("\"; die mitgelieferte wurde nach \"") + dir + QStringLiteral("\" kopiert."));
        } catch (const Exception &e) {
            writeErrorLogQuietly(QStringLiteral("Die mitgelieferte Datei \"") + source + QStringLiteral("\" konnte nicht nach \"")
                                 + dir + QStringLiteral("\" kopiert werden: ") + e.message());
        }
    }
}

bool TDModul::CreateDocumentDatabase(TDatabase &database, const QString &folder)
{
    const QString dir = IncludeTrailingPathDelimiter(folder);
    ForceDirectories(dir);
    const auto step = [this] {
        Host().CreationStep();
    };

    struct Step { const char *table; std::function<void()> create; };
    const Step steps[] = {
        {"DOCUMENT", [&] { CreateDocumentTable(database, QStringLiteral("DOCUMENT")); }},
        {"DOCVERS", [&] { CreateDocVersTable(database); }},
        {"TODO", [&] { CreateToDoTable(database); }},
        {"FTIWORD", [&] { CreateFtiTables(database); }},   // FTIWORD, FTIWID and INDEXER
        {"DOCPRTCL", [&] { CreateDocPrtclTable(database); }},
        {"DOCBLOBS", [&] { CreateDocBlobsTable(database); }},
        {"IDENTNO", [&] { CreateIdentTable(database); }},
    };
    for (const Step &s : steps) {
        try {
            s.create();
        } catch (const Exception &e) {
            QString table = QString::fromLatin1(s.table);
            if (table == QLatin1String("FTIWORD")) {
                for (const char *t : {"FTIWORD", "FTIWID", "INDEXER"})
                    if (!database.TableExists(QString::fromLatin1(t))) {
                        table = QString::fromLatin1(t);
                        break;
                    }
            }
            ShowErrorMessage(QStringLiteral("Fehler beim Erstellen der Tabelle: ") + table
                                 + QStringLiteral("\nMeldung:\n\n") + e.message(),
                             0);
            return false;
        }
        step();
        if (qstrcmp(s.table, "FTIWORD") == 0) {   // one step per full-text table
            step();
            step();
        }
    }

    const bool docDbOpen = DokSQL.Active();
    const auto copy = [](const QString &source, const QString &target) {
        CopyFileChecked(source, target, 1, true);
    };
    // Layout.
    const QString layout = docDbOpen ? DocumentLayoutPath(false) : QString();
    if (!layout.isEmpty() && FileExists(layout))
        copy(layout, dir + QStringLiteral("document.lay"));
    else if (FileExists(shippedFile(QStringLiteral("default.lay"))))
        copy(shippedFile(QStringLiteral("default.lay")), dir + QStringLiteral("document.lay"));
    else
        writeErrorLogQuietly(QStringLiteral("Keine Layoutdatei für die neue Dokumentdatenbank: ")
                   + shippedFile(QStringLiteral("default.lay")) + QStringLiteral(" fehlt."));
    step();
    // Field descriptions: the open database's, the shipped default, else
    // built from the new table's columns.
    const QString fields = docDbOpen ? FieldDescriptionFilePath() : QString();
    if (!fields.isEmpty() && FileExists(fields)) {
        copy(fields, dir + QStringLiteral("document.fld"));
    } else if (FileExists(shippedFile(QStringLiteral("default.fld")))) {
        copy(shippedFile(QStringLiteral("default.fld")), dir + QStringLiteral("document.fld"));
    } else {
        try {
            TQuery columns(&database);
            columns.SQL = {QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID = 0")};
            columns.Open();
            TQvDBFields descriptions;
            descriptions.BuildFromDocumentTable(false, dir + QStringLiteral("document.fld"), columns);
            descriptions.SaveToFile(dir + QStringLiteral("document.fld"));
        } catch (const Exception &e) {
            ShowErrorMessage(QStringLiteral("Die Feldbeschreibungsdatei \"") + dir
                                 + QStringLiteral("document.fld\" konnte nicht erstellt werden:\n") + e.message(),
                             0);
        }
    }
    step();
    // Field captions and field defaults of the open database.
    for (const char *name : {"DOCUMENT.ini", "document.fvl"}) {
        const QString source = docDbOpen ? IncludeTrailingPathDelimiter(GetDocDbPath()) + QLatin1String(name) : QString();
        if (!source.isEmpty() && FileExists(source))
            copy(source, dir + QLatin1String(name));
        step();
    }
    return true;
}

void TDModul::ExportFieldDescriptions()
{
    const QString folder = IncludeTrailingPathDelimiter(GetDocDbPath());
    const auto mayWrite = [](const QString &what, const QString &file) {
        if (!FileExists(file))
            return true;
        return MessageDlg(what + QStringLiteral(" \"") + file + QStringLiteral("\" ist bereits vorhanden.\n")
                              + QStringLiteral("Soll sie überschrieben werden?\n") + AdminCfg.ErrorMessage,
                          mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
            == mrYes;
    };
    const QString iniFile = folder + QStringLiteral("DOCUMENT.ini");
    if (!mayWrite(QStringLiteral("Die INI-Datei"), iniFile))
        return;
    {
        TMemIniFile ini(iniFile);
        for (int i = 0; i < DokSQL.FieldCount(); ++i)
            ini.WriteString(QStringLiteral("FieldCaptions"), DokSQL.Fields(i)->FieldName(), QString());
        ini.UpdateFile();
    }
    const QString fldFile = folder + QStringLiteral("document.fld");
    if (!mayWrite(QStringLiteral("Die Feldbeschreibungsdatei"), fldFile))
        return;
    TQvDBFields descriptions;
    descriptions.BuildFromDocumentTable(false, fldFile, DokSQL);
    descriptions.SaveToFile(fldFile);
}

// ---------------------------------------------------------------------------
// TEMPDOC

void TDModul::setupTempDocEvents()
{
    TableTmp.BeforeOpen = [this](TDataSet &) {
        if (!TableTmp.Database() || !TableTmp.Exists()) {
            CreateTempDocTable();
            writeErrorLogQuietly(m_session->PrivateDir() + TableTmp.TableName + QStringLiteral(" erzeugt"));
        }
    };
    TableTmp.BeforePost = [this](TDataSet &ds) {
        TField *id = ds.FindField(QStringLiteral("DOCID"));
        if (!id)
            return;
        if (!IsNullOrZero(*id))
            return;
        const qint32 next = GetNextId(QStringLiteral("tmpDOCID"));
        // The counter could not be stored (its message has been shown): no
        // row is written under a false number.
        if (next <= 0)
            Abort();
        id->setAsInteger(next);
    };
}

void TDModul::CreateTempDocTable()
{
    const QString folder = m_session->PrivateDir();
    try {
        if (!m_privateDatabase)
            m_privateDatabase = std::make_unique<TDatabase>(m_session);
        if (m_privateDatabase->Connected() && m_privateDatabase->paramValue(QStringLiteral("PATH")) != folder)
            m_privateDatabase->Close();
        m_privateDatabase->DatabaseName = QStringLiteral("QVP_Private");
        m_privateDatabase->DriverName = QStringLiteral("STANDARD");
        m_privateDatabase->Params = {QStringLiteral("PATH=") + folder};
        TableTmp.setDatabase(m_privateDatabase.get());
        TTable table(m_privateDatabase.get());
        table.TableName = TableTmp.TableName;
        table.CreateTable(DokSQL.FieldDefs());
    } catch (const Exception &) {
        ShowErrorMessage(QStringLiteral("Tabelle TEMPDOC konnte in \"") + folder
                             + QStringLiteral("\" nicht erzeugt werden.\nStellen Sie sicher, dass jeder Anwender auf "
                                              "ein eigenes temporäres Verzeichnis (PrivateDir) zugreift."),
                         HelpContextTempDoc);
    }
}

void TDModul::RecreateTempDocTable()
{
    if (TableTmp.Active())
        TableTmp.Close();
    if (m_privateDatabase && m_privateDatabase->paramValue(QStringLiteral("PATH")) == m_session->PrivateDir()) {
        try {
            TTable old(m_privateDatabase.get());
            old.TableName = TableTmp.TableName;
            if (old.Exists())
                old.DeleteTable();
        } catch (const Exception &) {
            // CreateTempDocTable says which table it cannot make.
        }
    }
    CreateTempDocTable();
}

// ---------------------------------------------------------------------------
// Sample documents

void TDModul::AddDemoDocuments()
{
    TWaitCursor hourglass;
    if (HasSearchCondition())
        Host().ShowAllDocuments();

    // Whether a document has the number (or, with prefix, one starting with it).
    const auto numberExists = [this](const QString &number, bool prefix) {
        TSqlResult q = DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE UPPER(NUMBER) ")
                                              + (prefix ? QStringLiteral("LIKE :N") : QStringLiteral("= :N")),
                                          {{QStringLiteral("N"), number.toUpper() + (prefix ? QStringLiteral("%") : QString())}});
        return q.next() && q.value(0).toInt() > 0;
    };
    QString note;
    const auto add = [&](const QString &applName, const QString &fileName, const QString &number, const QString &name,
                         const QString &project) {
        TStringList values;
        values.SetValue(QStringLiteral("CATEGORY"), QStringLiteral("Demodaten"));
        values.SetValue(QStringLiteral("PROJECT"), project);
        values.SetValue(QStringLiteral("STATE"), QStringLiteral("Normal"));
        values.SetValue(QStringLiteral("LASTREMARK"), ProductTitle + QStringLiteral(" Demodaten"));
        values.SetValue(QStringLiteral("APPLNAME"), applName);
        values.SetValue(QStringLiteral("FILENAME"), fileName);
        values.SetValue(QStringLiteral("NUMBER"), number);
        values.SetValue(QStringLiteral("NAME"), name);
        if (!note.isEmpty())
            values.SetValue(QStringLiteral("NOTE"), note);   // one entry, its line break included
        AddDocumentToTable(values);
    };
    const QString handbook = ProductName + QStringLiteral("\\Handbuch");
    const QString sampleFolder = shippedFile(QStringLiteral("doc/"));
    const auto addFile = [&](const QString &applName, const QString &file, const QString &name) {
        const QString path = sampleFolder + file;
        const QString number = QFileInfo(file).completeBaseName();
        if (FileExists(path) && !numberExists(number, false))
            add(applName, path, number, name, handbook);
    };

    bool smallEdition = false;
    const QString pdfType = TypeNameByExtension(QStringLiteral("pdf"));
    if (!pdfType.isEmpty()) {
        addFile(pdfType, QStringLiteral("handbuch.pdf"), QStringLiteral("Benutzerhandbuch ") + ProductTitle);
        const qint64 size = QFileInfo(sampleFolder + QStringLiteral("qvht_dnd.pdf")).size();
        if (FileExists(sampleFolder + QStringLiteral("qvht_dnd.pdf")) && size <= 99999) {
            note = QStringLiteral("Einfache Qualität für Download-Version. Dieses Dokument in hoher Qualität finden "
                                  "Sie unter: \n")
                 + QLatin1String(InstructionsUrl);
            smallEdition = true;
        }
        const struct { const char *file, *name; } instructions[] = {
            {"qvht_letter.pdf", "Anleitung: Einen Brief schreiben"}, {"qvht_scan.pdf", "Anleitung: Ein Foto scannen"},
            {"qvht_mailweb.pdf", "Anleitung: Internet und EMail"},   {"qvht_dnd.pdf", "Anleitung: Drag & Drop"},
            {"qvht_search.pdf", "Anleitung: Dokumente suchen"},      {"qvht_workflow.pdf", "Anleitung: Aufgabenverwaltung"},
            {"qvht_vers.pdf", "Anleitung: Versionsmanagement"}};
        for (const auto &i : instructions)
            addFile(pdfType, QString::fromLatin1(i.file), QString::fromUtf8(i.name));
        note.clear();
        addFile(pdfType, QStringLiteral("preise.pdf"), QStringLiteral("Preisliste ") + ProductTitle);
    }
    const QString docType = TypeNameByExtension(QStringLiteral("doc"));
    if (!docType.isEmpty())
        addFile(docType, QStringLiteral("handbuch.doc"), QStringLiteral("Benutzerhandbuch ") + ProductTitle);

    QString webType;
    {
        TSqlResult q = DatabaseAppl.execute(QStringLiteral("SELECT APPLNAME FROM APPL WHERE DOCTYPE = 'W'"));
        if (q.next())
            webType = TDatabase::readValue(q.value(0), ftString).toString();
    }
    if (webType.isEmpty())
        webType = TypeNameByExtension(QStringLiteral("htm"));
    if (!webType.isEmpty()) {
        const QString information = ProductName + QStringLiteral("\\Information");
        const QString examples = QStringLiteral("Beispiele\\Im Internet");
        struct Web { const char *number; QString name; const char *url; QString project; bool prefix; bool onlySmall; };
        const Web pages[] = {
            {"HowToDownload", QStringLiteral("Anleitungen in Druckqualität laden"), DownloadUrl, handbook, false, true},
            {"WEBQV", QStringLiteral("Homepage ") + ProductTitle, HomeUrl, information, false, false},
            {"QVSUPPORT", QStringLiteral("Supportseite für den ") + ProductTitle, SupportUrl, information, false, false},
            {"QVHT", QStringLiteral("Kurzanleitungen für den ") + ProductTitle, InstructionsUrl, handbook, true, false},
            {"TESTLOG", QStringLiteral("Testlogin für Webseiten"), TestLoginUrl, examples, false, false},
            {"SEARCH", QStringLiteral("Beispiel Web-Suchmaschine"), SearchUrl, examples, false, false},
        };
        for (const Web &w : pages) {
            if (w.onlySmall && !smallEdition)
                continue;
            const QString number = QString::fromLatin1(w.number);
            if (!numberExists(number, w.prefix))
                add(webType, QString::fromLatin1(w.url), number, w.name, w.project);
        }
    }
    if (DokSQL.Active())
        DokSQL.First();
}

bool TDModul::WriteProjectListOfDocuments()
{
    const QString file = LocateDescriptionFile(QStringLiteral("PROJECT.itm"));
    if (FileExists(file) || FileExists(LocateDescriptionFile(QStringLiteral("project.itm"))) || !DatabaseDoc.Connected())
        return false;
    // Each project with the levels above it, as lists of levels.
    QList<QStringList> paths;
    QSet<QString> seen;
    TSqlResult q = DatabaseDoc.execute(QStringLiteral("SELECT DISTINCT PROJECT FROM DOCUMENT"));
    while (q.next()) {
        const QStringList levels = q.value(0).toString().trimmed().split(u'\\', Qt::SkipEmptyParts);
        for (qsizetype n = 1; n <= levels.size(); ++n) {
            const QString key = levels.first(n).join(u'\\').toLower();
            if (!seen.contains(key)) {
                seen.insert(key);
                paths << levels.first(n);
            }
        }
    }
    if (paths.isEmpty())
        return false;
    // Level by level, so that a node's children follow it directly.
    std::sort(paths.begin(), paths.end(), [](const QStringList &a, const QStringList &b) {
        for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i)
            if (const int c = a[i].compare(b[i], Qt::CaseInsensitive); c != 0)
                return c < 0;
        return a.size() < b.size();
    });
    QString text;
    for (const QStringList &levels : paths)
        text += levels.join(u'\\') + u'\n';
    WriteTextFile(file, text);
    return true;
}
