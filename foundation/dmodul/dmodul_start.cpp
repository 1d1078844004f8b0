// Opening the databases at start, and the first start on the embedded
// default: a user who has no databases yet gets a document database and an
// application database in his data folder, made by the program itself.
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftilists.h"
#include "foundation/base/adminini.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/base/globals.h"
#include "foundation/base/tablescripts.h"
#include "platform/db/dberrors.h"
#include "platform/dialogs/errorcollector.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"

#include <QScopedValueRollback>
#include <QRegularExpression>


namespace {

// The database file is one of the default locations and its folder holds no
// database yet.
bool isMissingDefault(const QString &file, const QString &defaultFile, const QString &table)
{
    return !defaultFile.isEmpty() && SameFileName(ExpandFileName(file), ExpandFileName(defaultFile))
        && !IsDatabaseLocation(ExtractFilePath(file), table);
}

// Runs one opening step; an engine error goes to HandleDatabaseError, which
// may ask for one more attempt. False when the step failed.
bool attempt(const std::function<void()> &open, const QString &what, QStringList &report)
{
    for (int tries = 0; tries < 2; ++tries) {
        try {
            open();
            return true;
        } catch (const EDBEngineError &e) {
            if (HandleDatabaseError(e) && tries == 0)
                continue;
            report << QStringLiteral("%1 konnte nicht geöffnet werden: %2").arg(what, e.message());
            return false;
        } catch (const Exception &e) {
            writeErrorLogQuietly(what + QStringLiteral(" konnte nicht geöffnet werden: ") + e.message());
            report << QStringLiteral("%1 konnte nicht geöffnet werden: %2").arg(what, e.message());
            return false;
        }
    }
    return false;
}

// The document types the sample documents of a first start need: internet
// pages and PDF files, both started by the desktop's association.
void addDefaultDocumentTypes(TDatabase &database)
{
    struct Type { const char *name, *docType, *ext, *preview; };
    const Type types[] = {{"Internetseite", "W", "htm", "H"}, {"PDF-Dokument", "D", "pdf", "P"}};
    for (const Type &t : types) {
        QStringList columns{QStringLiteral("APPLNAME"), QStringLiteral("DOCTYPE"), QStringLiteral("FILEEXT"),
                            QStringLiteral("EXECUTEMODE"), QStringLiteral("DV"), QStringLiteral("DOCPREVIEW"),
                            QStringLiteral("DOCPATH"), QStringLiteral("SW_SHOW"), QStringLiteral("CHANGEDIR")};
        QStringList values{QString::fromUtf8(t.name), QString::fromLatin1(t.docType), QString::fromLatin1(t.ext),
                           QStringLiteral("OsDefault"), QStringLiteral("D"), QString::fromLatin1(t.preview),
                           QStringLiteral("[automatisch]"), QStringLiteral("3"), QStringLiteral("F")};
        for (const char *verb : {"NEW_", "OPEN_", "PRINT_"}) {
            const QString v = QString::fromLatin1(verb);
            columns << v + QStringLiteral("VISIBLE") << v + QStringLiteral("DDE") << v + QStringLiteral("DDESYNCHRON")
                    << v + QStringLiteral("CREATENEWPROC") << v + QStringLiteral("EXECMACRO")
                    << v + QStringLiteral("FILEASPARAM");
            values << QStringLiteral("Always") << QStringLiteral("K") << QStringLiteral("F") << QStringLiteral("F")
                   << QStringLiteral("F") << QStringLiteral("F");
        }
        TSqlParams params;
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i) {
            params.append({QStringLiteral("P%1").arg(i), i == 7 ? QVariant(values[i].toInt()) : QVariant(values[i])});
            marks << QStringLiteral(":P%1").arg(i);
        }
        database.execute(QStringLiteral("INSERT INTO APPL (") + columns.join(u',') + QStringLiteral(") VALUES (")
                             + marks.join(u',') + u')',
                         params);
    }
}

// The settings of the admin.ini of the opened place and what the full-text
// index derives from them: its mode, its word characters and its lists.
void applyAdminIni(QStringList &report)
{
    try {
        ReadAdminIni(AdminIniPath());
    } catch (const Exception &e) {
        report << QStringLiteral("admin.ini konnte nicht gelesen werden, es gelten die Standardwerte: ") + e.message();
    }
    CurrCfg.FtiCreateMode = FtiCfg.CreateMode;
    SetWordChars(FtiCfg.IgnoreDigits);
    LoadStopWordList();
    if (FtiCfg.CreateMode == 2)
        LoadFtiExtList();
}

// Where a database lives, as its parameters name it (a password of an ODBC
// connection text left out).
QString databaseLocation(const TDatabase &database)
{
    for (const char *key : {"SERVER NAME", "DATABASE NAME", "PATH", "ODBC DSN"}) {
        for (const QString &line : database.Params) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0 || line.left(eq).trimmed().compare(QLatin1String(key), Qt::CaseInsensitive) != 0)
                continue;
            QString value = line.mid(eq + 1).trimmed();
            static const QRegularExpression password(QStringLiteral("(PWD|PASSWORD)=[^;]*"),
                                                     QRegularExpression::CaseInsensitiveOption);
            value.replace(password, QStringLiteral("\\1=…"));
            return value;
        }
    }
    return database.DriverName;
}

// Opens the databases an access file names. When one of them does not open,
// nothing stays open and no database of the defaults takes its place: one
// message tells which database failed and why.
bool openNamedAccessFile(TDModul &dm, const QString &file, QStringList &report)
{
    bool wantAppl = false, wantDoc = false;
    try {
        const TMemIniFile ini(file);
        const bool older = ini.SectionExists(QStringLiteral("Database"));
        if (ini.SectionExists(QStringLiteral("Link"))) {
            wantAppl = ini.ValueExists(QStringLiteral("Link"), QStringLiteral("ApplDB"));
            wantDoc = ini.ValueExists(QStringLiteral("Link"), QStringLiteral("DocDB"));
        } else {
            wantAppl = older || ini.SectionExists(QStringLiteral("ApplDB"));
            wantDoc = older || ini.SectionExists(QStringLiteral("DocDB"));
        }
    } catch (const Exception &) {
        // Opening the file says what is wrong with it.
    }
    QStringList why;
    {
        // The parts of the opening report to one message below.
        TErrorMessageCollector collected;
        for (int tries = 0; tries < 2; ++tries) {
            try {
                dm.OpenDatabaseFile(file);
                break;
            } catch (const EDBEngineError &e) {
                if (HandleDatabaseError(e) && tries == 0)
                    continue;
                why << e.message();
                break;
            } catch (const Exception &e) {
                why << e.message();
                break;
            }
        }
        why = collected.Messages() + why;
    }
    const bool applOk = dm.DatabaseAppl.Connected() && dm.ApplTable.Active();
    const bool docOk = dm.DatabaseDoc.Connected() && dm.DokSQL.Active();
    QString failed;
    if (wantAppl && !applOk)
        failed = QStringLiteral("Anwendungsdatenbank \"") + databaseLocation(dm.DatabaseAppl) + u'"';
    else if (wantDoc && !docOk)
        failed = QStringLiteral("Dokumentdatenbank \"") + databaseLocation(dm.DatabaseDoc) + u'"';
    else if (!wantAppl && !wantDoc && !applOk && !docOk)
        failed = QStringLiteral("Zugriffsdatei");
    if (failed.isEmpty()) {
        report << QStringLiteral("Zugriffsdatei geöffnet: %1").arg(file);
        return true;
    }
    // Nothing half open: the window shows that no database is open.
    if (!dm.Host().CloseDocDatabase())
        dm.CloseDocDB();
    dm.CloseApplDB();
    CurrCfg.Caption.clear();
    // Opening again (and the next start) tries the same databases.
    CurrCfg.DocDbFile = file;
    QStringList reasons;
    for (QString line : why) {
        line = line.trimmed();
        if (!line.isEmpty() && !reasons.contains(line))
            reasons << line;
    }
    if (reasons.isEmpty())
        reasons << QStringLiteral("Die Datenbank ist nicht erreichbar.");
    QString message = QStringLiteral("Die Datenbanken der Zugriffsdatei \"") + file
        + QStringLiteral("\" konnten nicht geöffnet werden; es ist keine Datenbank geöffnet.\n\n") + failed
        + QStringLiteral(":\n") + reasons.join(u'\n');
    if (reasons.join(u' ').contains(QStringLiteral("existiert nicht")))
        message += QStringLiteral("\n\nDie Tabellen einer Server-Datenbank werden mit dem Tabellenskript ")
            + ShareFolder() + QStringLiteral("firebird-tables.sql angelegt (isql-fb -i).");
    writeErrorLogQuietly(message);
    report << message;
    MessageDlg(message, mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
}

} // namespace

void TDModul::applyStartAdminIni(QStringList &report) { applyAdminIni(report); }

bool TDModul::OpenStartDatabases(QStringList &report, bool countDocuments)
{
    bool ok = true;
    // Without a main window the module builds its own view of the document
    // database and applies the admin.ini of each opened place, so that the
    // full-text index has its word characters before the first document is
    // indexed (buildDocView, applyAdminIniIfChanged).
    const QScopedValueRollback<QStringList *> starting(m_startReport, &report);

    // An access file named on the command line, or opened last time: its
    // databases or none.
    if (!CurrCfg.ParamQvp.isEmpty() && FileExists(CurrCfg.ParamQvp)) {
        if (!openNamedAccessFile(*this, CurrCfg.ParamQvp, report))
            return false;
    } else {
        for (const QString &file : {CurrCfg.ApplDbFile, CurrCfg.DocDbFile}) {
            if (IsQvpFile(file) && FileExists(file) && !DatabaseAppl.Connected() && !DatabaseDoc.Connected()
                && !openNamedAccessFile(*this, file, report))
                return false;
        }
    }

    // The application database.
    if (!DatabaseAppl.Connected()) {
        const QString file = CurrCfg.ApplDbFile;
        const QString folder = ExtractFilePath(file);
        if (isMissingDefault(file, DefaultCfg.ApplDbFile, QStringLiteral("APPL"))) {
            bool created = false;
            try {
                ForceDirectories(folder);
                SetParadoxParams(DatabaseAppl, folder);
                DatabaseAppl.Open();
                created = CreateApplicationTables(DatabaseAppl, folder, [](const QString &message) {
                    ShowErrorMessage(message, 0);
                });
                if (created)
                    addDefaultDocumentTypes(DatabaseAppl);
            } catch (const Exception &e) {
                ShowErrorMessage(QStringLiteral("Die Anwendungsdatenbank \"") + folder
                                     + QStringLiteral("\" konnte nicht angelegt werden:\n") + e.message(),
                                 0);
                created = false;
            }
            DatabaseAppl.Close();
            report << (created ? QStringLiteral("Anwendungsdatenbank angelegt: %1").arg(folder)
                               : QStringLiteral("Anwendungsdatenbank konnte nicht angelegt werden: %1").arg(folder));
            ok = ok && created;
        }
        if (IsDatabaseLocation(folder, QStringLiteral("APPL"))) {
            if (attempt([&] { OpenDatabaseFile(folder + QStringLiteral("APPL.DB")); },
                        QStringLiteral("Anwendungsdatenbank ") + folder, report))
                report << QStringLiteral("Anwendungsdatenbank geöffnet: %1 (%2 Dokumenttypen)")
                              .arg(folder)
                              .arg(ApplTable.RecordCount());
            else
                ok = false;
        } else if (!DatabaseAppl.Connected()) {
            report << QStringLiteral("Anwendungsdatenbank nicht vorhanden: %1").arg(folder);
        }
    }

    // The document database.
    bool addSamples = false;
    if (!DatabaseDoc.Connected()) {
        const QString file = CurrCfg.DocDbFile;
        const QString folder = ExtractFilePath(file);
        if (isMissingDefault(file, DefaultCfg.DocDbFile, QStringLiteral("DOCUMENT"))) {
            bool created = false;
            try {
                ForceDirectories(folder);
                SetParadoxParams(DatabaseDoc, folder);
                DatabaseDoc.Open();
                created = CreateDocumentDatabase(DatabaseDoc, folder);
            } catch (const Exception &e) {
                ShowErrorMessage(QStringLiteral("Die Dokumentdatenbank \"") + folder
                                     + QStringLiteral("\" konnte nicht angelegt werden:\n") + e.message(),
                                 0);
            }
            DatabaseDoc.Close();
            report << (created ? QStringLiteral("Dokumentdatenbank angelegt: %1").arg(folder)
                               : QStringLiteral("Dokumentdatenbank konnte nicht angelegt werden: %1").arg(folder));
            ok = ok && created;
            addSamples = created;
        }
        const bool tableFile = ExtractFileName(file).compare(QLatin1String("DOCUMENT.DB"), Qt::CaseInsensitive) == 0;
        if (tableFile ? IsDatabaseLocation(folder, QStringLiteral("DOCUMENT")) : FileExists(file)) {
            const bool opened = attempt([&] { OpenDatabaseFile(tableFile ? folder + QStringLiteral("DOCUMENT.DB") : file); },
                                        QStringLiteral("Dokumentdatenbank ") + file, report);
            if (opened)
                report << QStringLiteral("Dokumentdatenbank geöffnet: %1").arg(tableFile ? folder : file);
            ok = ok && opened;
        } else {
            report << QStringLiteral("Dokumentdatenbank nicht vorhanden: %1").arg(folder);
        }
    } else if (!DokSQL.Active()) {
        ok = attempt([&] { DokSQL.Open(); }, QStringLiteral("Dokumentdatenbank"), report) && ok;
    }

    if (addSamples && DokSQL.Active()) {
        try {
            const int before = DokSQL.RecordCount();
            AddDemoDocuments();
            // The navigator of a new database shows the samples' projects.
            try {
                WriteProjectListOfDocuments();
            } catch (const Exception &e) {
                writeErrorLogQuietly(QStringLiteral("Projektliste der Beispieldokumente: ") + e.message());
            }
            // The main window builds its view again: its navigator and the
            // widths of its columns follow the samples.
            if (Host().BuildsDocView()) {
                Host().BuildDocView();
            } else {
                DokSQL.Close();
                DokSQL.Open();
            }
            report << QStringLiteral("Beispieldokumente hinzugefügt: %1").arg(DokSQL.RecordCount() - before);
        } catch (const Exception &e) {
            ShowErrorMessage(QStringLiteral("Die Beispieldokumente konnten nicht hinzugefügt werden:\n") + e.message(), 0);
        }
    }
    if (countDocuments && DokSQL.Active())
        report << QStringLiteral("Dokumente: %1").arg(DokSQL.RecordCount());
    // A database on a write-protected medium is open for reading only.
    for (TDatabase *database : {&DatabaseAppl, &DatabaseDoc}) {
        if (!database->Connected() || !database->isReadOnly())
            continue;
        const QString note = database->readOnlyNote();
        report << note;
        writeErrorLogQuietly(note);
        MessageDlg(note, mtInformation, TMsgDlgButtons{mbOK}, 0);
    }
    // Work a program left undone when it ended without closing.
    if (DatabaseDoc.Connected()) {
        if (const int orphans = ReportOrphanDocumentFiles(); orphans > 0)
            report << QStringLiteral("Dokumentdateien ohne Dokument: %1 (siehe Fehlerprotokoll)").arg(orphans);
        if (const int resumed = ResumeIndexJobs(); resumed > 0)
            report << QStringLiteral("Volltextindex: %1 Dokumente werden nachträglich indexiert").arg(resumed);
    }
    return ok;
}
