#include "foundation/dmodul/docpostgroup.h"

#include "capture/fulltext/ftithread.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/exception.h"

#include <utility>

TDocPostGroup::TDocPostGroup(TDModul &dm)
    : m_dm(dm)
{
}

TDocPostGroup::~TDocPostGroup()
{
    Rollback();
}

void TDocPostGroup::Begin()
{
    if (m_active)
        return;
    TDatabase &db = m_dm.DatabaseDoc;
    if (!db.InTransaction()) {
        db.StartTransaction();
        m_ownsTransaction = true;
        m_dialogTicket = CallBeforeNextDialog([this] {
            m_dialogTicket = 0;
            try {
                commitTransaction();
            } catch (const Exception &e) {
                // The posts of the group so far are lost with it: the
                // group's end reports it.
                m_lostError = e.message();
                writeErrorLogQuietly(m_lostError);
            }
        });
    }
    if (!FtiUpdateQueue)
        CreateFtiUpdateQueue();
    FtiUpdateQueue->Hold();
    m_active = true;
}

void TDocPostGroup::commitTransaction()
{
    if (!m_ownsTransaction)
        return;
    m_ownsTransaction = false;
    TDatabase &db = m_dm.DatabaseDoc;
    try {
        db.Commit();
    } catch (const Exception &) {
        db.RollbackQuietly();
        if (FtiUpdateQueue)
            FtiUpdateQueue->DropHeld();
        m_active = false;
        throw;
    }
    // Stored: the words so far may be written, the later posts' are held again.
    if (FtiUpdateQueue) {
        FtiUpdateQueue->ReleaseHeld();
        FtiUpdateQueue->Hold();
        StartFtiUpdate(db);
    }
}

void TDocPostGroup::Commit()
{
    if (!m_lostError.isEmpty())
        throw Exception(std::exchange(m_lostError, QString()));
    if (!m_active)
        return;
    forgetDialogTicket();
    commitTransaction();
    m_active = false;
    if (FtiUpdateQueue) {
        FtiUpdateQueue->ReleaseHeld();
        StartFtiUpdate(m_dm.DatabaseDoc);
    }
}

void TDocPostGroup::Rollback() noexcept
{
    forgetDialogTicket();
    if (!m_active)
        return;
    m_active = false;
    if (std::exchange(m_ownsTransaction, false)) {
        m_dm.DatabaseDoc.RollbackQuietly();
        if (FtiUpdateQueue)
            FtiUpdateQueue->DropHeld();
        return;
    }
    // Committed before a dialog (or in the transaction of another): the rows
    // posted since are stored, and so are to be their words.
    if (FtiUpdateQueue) {
        FtiUpdateQueue->ReleaseHeld();
        try {
            StartFtiUpdate(m_dm.DatabaseDoc);
        } catch (const std::exception &e) {
            writeErrorLogQuietly(QString::fromUtf8(e.what()));
        }
    }
}

void TDocPostGroup::forgetDialogTicket()
{
    if (m_dialogTicket)
        ForgetBeforeNextDialog(std::exchange(m_dialogTicket, 0));
}
