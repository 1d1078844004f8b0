// The id counters of the data module: every new key of the document database
// is drawn from a row of IDENTNO. A draw is one atomic statement in a write
// transaction (on the embedded driver the write lock is taken at once and a
// busy database fails at once), so two programs never get the same value and
// no value is skipped. While another program holds the counter the draw is
// tried again every 150 ms; after many attempts the user decides.
#include "foundation/dmodul/dmodul.h"

#include "foundation/globals.h"
#include "foundation/idcounters.h"
#include "platform/db/dberrors.h"
#include "platform/dialogs/msgdlg.h"

#include <QSqlQuery>

namespace {

constexpr int IdRetryMilliseconds = 150;
constexpr int AskAfterDraw = 20;
constexpr int AskAfterSet = 10;
constexpr int HelpContextCounterBusy = 90006;

// One draw (or set) in a transaction of its own; returns the value handed out.
qint32 counterTransaction(TDatabase &db, const QString &name, const qint32 *setValue)
{
    db.StartTransaction(true);
    try {
        const TSqlParams key{{QStringLiteral("N"), name.toUpper()}};
        qint32 result = 0;
        QSqlQuery upd = setValue
            ? db.execute(QStringLiteral("UPDATE IDENTNO SET NEXTID = :V WHERE UPPER(IDNAME) = :N"),
                         {{QStringLiteral("V"), *setValue}, key.first()})
            : db.execute(QStringLiteral("UPDATE IDENTNO SET NEXTID = NEXTID + 1 WHERE UPPER(IDNAME) = :N"), key);
        if (upd.numRowsAffected() <= 0) {
            result = setValue ? *setValue : 1;
            db.execute(QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES (:N, :V)"),
                       {{QStringLiteral("N"), name}, {QStringLiteral("V"), setValue ? *setValue : 2}});
        } else if (setValue) {
            result = *setValue;
        } else {
            QSqlQuery sel = db.execute(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE UPPER(IDNAME) = :N"), key);
            if (!sel.next() || sel.value(0).isNull())
                throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("Zähler %1 ohne Wert").arg(name));
            result = sel.value(0).toInt() - 1;
        }
        db.Commit();
        return result;
    } catch (...) {
        try {
            db.Rollback();
        } catch (const Exception &) {
        }
        throw;
    }
}

} // namespace

qint32 TDModul::takeCounter(const QString &counterName, const qint32 *setValue, int askAfter, bool &stored)
{
    stored = false;
    int attempts = 0;
    for (;;) {
        try {
            if (!DatabaseDoc.Connected())
                DatabaseDoc.Open();
            if (!TableID.Active())
                TableID.Open();   // its BeforeOpen creates a missing IDENTNO
            const qint32 result = counterTransaction(DatabaseDoc, counterName, setValue);
            stored = true;
            return result;
        } catch (const EDBEngineError &e) {
            // A lock, or a key violation when another program has just made
            // the same new counter row: the counter is busy, try again.
            if (e.firstCode() != DBIERR_LOCKED && e.firstCode() != DBIERR_KEYVIOL) {
                ShowErrorMessage(QStringLiteral("Fehler beim Speichern von ") + counterName
                                 + QStringLiteral(" in Tabelle IDENTNO"), 0);
                return -1;
            }
            // Another program holds the counter.
            if (attempts == askAfter) {
                const int answer = MessageDlg(QStringLiteral("Der Schlüsselwert für \"") + counterName
                                                  + QStringLiteral("\" konnte nicht ermittelt werden:\n") + e.message(),
                                              mtError, TMsgDlgButtons{mbCancel, mbRetry, mbHelp},
                                              HelpContextCounterBusy);
                if (answer != mrRetry)
                    throw;
                attempts = 0;
            }
            ++attempts;
            if (IdRetryWait)
                IdRetryWait(IdRetryMilliseconds);
        }
    }
}

qint32 TDModul::GetNextId(const QString &counterName)
{
    bool stored = false;
    return takeCounter(counterName, nullptr, AskAfterDraw, stored);
}

bool TDModul::SetNextId(const QString &counterName, qint32 value)
{
    bool stored = false;
    takeCounter(counterName, &value, AskAfterSet, stored);
    return stored;
}
