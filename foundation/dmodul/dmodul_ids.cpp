// The id counters of the data module: every new key of the document database
// is drawn from a row of IDENTNO. A draw is one atomic statement in a write
// transaction (on the embedded driver the write lock is taken at once and a
// busy database fails at once), so two programs never get the same value and
// no value is skipped. While another program holds the counter the draw is
// tried again every 150 ms; after many attempts the user decides.
#include "foundation/dmodul/dmodul.h"

#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "platform/db/dberrors.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/scopeguard.h"


namespace {

constexpr int IdRetryMilliseconds = 150;
constexpr int AskAfterDraw = 20;
constexpr int AskAfterSet = 10;
constexpr int HelpContextCounterBusy = 90006;
constexpr int RangeRetryMilliseconds = 100;
constexpr int AskAfterRange = 10;

} // namespace

qint32 TDModul::takeCounter(const QString &counterName, const qint32 *setValue, int askAfter, bool &stored,
                            bool keepTransaction)
{
    stored = false;
    int attempts = 0;
    // An attempt's own transaction ends before anything is shown or waited for.
    const auto rollback = [&] {
        if (keepTransaction)
            DatabaseDoc.RollbackQuietly();
    };
    for (;;) {
        try {
            // Whatever ends an attempt by an exception ends its transaction first.
            const auto undo = onScopeFailure(rollback);
            if (!DatabaseDoc.Connected())
                DatabaseDoc.Open();
            if (!TableID.Active())
                TableID.Open();   // its BeforeOpen creates a missing IDENTNO
            if (keepTransaction)
                DatabaseDoc.StartTransaction(true);
            const qint32 result = TakeCounterValue(DatabaseDoc, counterName, setValue);
            stored = true;
            return result;
        } catch (const EDBEngineError &e) {
            // A lock, or a key violation when another program has just made
            // the same new counter row: the counter is busy, try again.
            if (!IsCounterBusyError(e.firstCode())) {
                // The cause for the user (a full disk, write protection), the
                // engine's own words for the log.
                for (int i = 1; i < e.ErrorCount(); ++i)
                    writeErrorLogQuietly(QStringLiteral("  %1: %2").arg(e.Errors(i).ErrorCode).arg(e.Errors(i).Message));
                ShowErrorMessage(QStringLiteral("Fehler beim Speichern von ") + counterName
                                 + QStringLiteral(" in Tabelle IDENTNO:\n") + e.message(), 0);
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
            
                Host().IdRetryWait(IdRetryMilliseconds);
        }
    }
}

qint32 TDModul::GetNextId(const QString &counterName)
{
    bool stored = false;
    return takeCounter(counterName, nullptr, AskAfterDraw, stored);
}

qint32 TDModul::drawIdInTransaction(const QString &counterName, bool &stored)
{
    return takeCounter(counterName, nullptr, AskAfterDraw, stored, true);
}

qint32 TDModul::ReserveDocIdRange(qint32 count)
{
    const QString counter = QStringLiteral("DOCID");
    int attempts = 0;
    for (;;) {
        try {
            if (!DatabaseDoc.Connected())
                DatabaseDoc.Open();
            if (!TableID.Active())
                TableID.Open();   // its BeforeOpen creates a missing IDENTNO
            const qint64 floor = GetMaxValue(DatabaseDoc, QStringLiteral("DOCUMENT"), counter) + 1;
            return TakeCounterRange(DatabaseDoc, counter, count, qint32(std::min<qint64>(floor, INT32_MAX)));
        } catch (const EDBEngineError &e) {
            if (!IsCounterBusyError(e.firstCode())) {
                ShowErrorMessage(QStringLiteral("Fehler beim Speichern von ") + counter + QStringLiteral(" in Tabelle IDENTNO:\n")
                                     + e.message(),
                                 0);
                return -1;
            }
            if (attempts == AskAfterRange) {
                const int answer = MessageDlg(QStringLiteral("Der Schlüsselwert für \"") + counter
                                                  + QStringLiteral("\" konnte nicht ermittelt werden:\n") + e.message(),
                                              mtError, TMsgDlgButtons{mbCancel, mbRetry, mbHelp}, HelpContextCounterBusy);
                if (answer != mrRetry)
                    return -1;
                attempts = 0;
            }
            ++attempts;
            
                Host().IdRetryWait(RangeRetryMilliseconds);
        }
    }
}

bool TDModul::SetNextId(const QString &counterName, qint32 value)
{
    bool stored = false;
    takeCounter(counterName, &value, AskAfterSet, stored);
    return stored;
}
