#include "capture/dialogs/exchange/indexerini.h"

#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/database.h"
#include "platform/db/sqlstatement.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/inifile.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

double dayFraction(const QTime &t) { return t.msecsSinceStartOfDay() / 86400000.0; }

// ".ext" -> document type: every extra extension first, then every type's
// main extension, which wins.
QList<std::pair<QString, QString>> extensionTypes(TDModul &dm)
{
    QList<std::pair<QString, QString>> pairs;
    const auto add = [&](const QString &ext, const QString &type) {
        QString e = ext.trimmed().toLower();
        if (e.isEmpty() || type.isEmpty())
            return;
        if (!e.startsWith(u'.'))
            e.prepend(u'.');
        for (auto &p : pairs)
            if (p.first == e) {
                p.second = type;
                return;
            }
        pairs.append({e, type});
    };
    if (!dm.DatabaseAppl.Connected())
        return pairs;
    for (const char *table : {"APPLEXT", "APPL"}) {
        try {
            TSqlResult r = dm.DatabaseAppl.execute(QStringLiteral("SELECT FILEEXT, APPLNAME FROM ") + QLatin1String(table));
            while (r.next())
                add(r.value(0).toString(), r.value(1).toString());
        } catch (const Exception &e) {
            writeErrorLogQuietly(QStringLiteral("indexer.ini: ") + e.message());
        }
    }
    return pairs;
}

} // namespace

QString IndexerIniFileName()
{
    return QFileInfo(FtiCfg.ExeNameClient).absolutePath() + QStringLiteral("/indexer.ini");
}

void WriteIndexerIni(TDModul &dm, const QString &fileName, bool ask, const TIndexerIniWindow *window)
{
    if (ask && MessageDlg(fileName + QStringLiteral("\rfür Corvane aktualisieren?"), mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        return;
    TMemIniFile ini(fileName);
    ini.WriteString(QStringLiteral("QvpOptions"), QStringLiteral("CommonFilesPath"), CommonFilesPath());
    ini.WriteString(QStringLiteral("QvpOptions"), QStringLiteral("DefaultApplDatabase"), DefaultCfg.ApplDbFile);
    ini.WriteString(QStringLiteral("QvpOptions"), QStringLiteral("DefaultDocDataBase"), DefaultCfg.DocDbFile);
    if (window) {
        const bool always = window->StartTime == window->StopTime;
        ini.WriteFloat(QStringLiteral("Indexer"), QStringLiteral("StartTime"), always ? -1.0 : dayFraction(window->StartTime));
        ini.WriteFloat(QStringLiteral("Indexer"), QStringLiteral("StopTime"), always ? -1.0 : dayFraction(window->StopTime));
        ini.EraseSection(QStringLiteral("FtiDBList"));
        for (int i = 0; i < window->FtiDBs.size(); ++i)
            ini.WriteString(QStringLiteral("FtiDBList"), QString::number(i), window->FtiDBs[i]);
    }
    ini.WriteString(QStringLiteral("DirWatch"), QStringLiteral("DocDataBase"), CurrCfg.DocDbFile);
    ini.EraseSection(QStringLiteral("DirWatchApplications"));
    for (const auto &[ext, type] : extensionTypes(dm))
        ini.WriteString(QStringLiteral("DirWatchApplications"), ext, type);
    ini.UpdateFile();
}

void AddIndexerJob(TDModul &dm, int docId, int operation, int errorCount, const QString &fileName, const QDateTime &postDate)
{
    dm.QueryFtiIndexer.Close();
    // The index (of this program or another) holds the job table for a
    // moment after its commits: the job waits for it.
    RetryWhileLocked(JobTablePatienceMs, [&] {
        dm.DatabaseDoc.execute(QStringLiteral("INSERT INTO INDEXER (DOCID, OPERATION, POSTDATE, ERRORCOUNT, FILENAME) "
                                              "VALUES (:DOCID, :OPERATION, :POSTDATE, :ERRORCOUNT, :FILENAME)"),
                               {{QStringLiteral("DOCID"), docId},
                                {QStringLiteral("OPERATION"), operation},
                                {QStringLiteral("POSTDATE"), postDate},
                                {QStringLiteral("ERRORCOUNT"), errorCount},
                                {QStringLiteral("FILENAME"), fileName}});
    });
}
