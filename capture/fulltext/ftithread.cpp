#include "capture/fulltext/ftithread.h"
#include "capture/fulltext/ftiwrite.h"
#include "foundation/globals.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/session.h"

#include <QCoreApplication>

TFtiUpdateQueue *FtiUpdateQueue = nullptr;
TUpdateFtiThread *UpdateFtiThread = nullptr;
std::function<void(int total, int done)> FtiProgressDisplay;
std::function<void()> FtiThreadEndingHook;

namespace {

std::atomic<int> sessionCount{0};
bool restartPending = false;   // main thread only

void startThread(const TFtiDatabaseParams &params)
{
    auto *thread = new TUpdateFtiThread(params);
    UpdateFtiThread = thread;
    QObject::connect(thread, &QThread::finished, QCoreApplication::instance(),
                     [thread] { FtiThreadTerminated(thread); }, Qt::QueuedConnection);
    thread->start(QThread::LowPriority);
}

} // namespace

void TFtiUpdateQueue::Add(std::unique_ptr<TUpdateFtiItem> item)
{
    QMutexLocker lock(&m_lock);
    m_items.push_back(std::move(item));
}

void TFtiUpdateQueue::Add(int docId, quint8 operation, const QString &word, bool flag)
{
    Add(std::make_unique<TUpdateFtiItem>(docId, operation, word, flag));
}

std::unique_ptr<TUpdateFtiItem> TFtiUpdateQueue::TakeFirst()
{
    if (m_items.empty())
        return nullptr;
    auto item = std::move(m_items.front());
    m_items.pop_front();
    return item;
}

void CreateFtiUpdateQueue()
{
    if (!FtiUpdateQueue)
        FtiUpdateQueue = new TFtiUpdateQueue;
}

void FreeFtiUpdateQueue()
{
    delete FtiUpdateQueue;
    FtiUpdateQueue = nullptr;
}

TFtiDatabaseParams TFtiDatabaseParams::of(const TDatabase &db)
{
    return {db.DriverName, db.Params, db.session().NetFileDir(), db.session().PrivateDir()};
}

TUpdateFtiThread::TUpdateFtiThread(TFtiDatabaseParams database)
    : m_database(std::move(database))
{
    SessionName = QStringLiteral("ThreadSession_%1").arg(sessionCount.fetch_add(1) + 1);
}

TUpdateFtiThread::~TUpdateFtiThread()
{
    wait();
}

void TUpdateFtiThread::UpdateProgress()
{
    if (FtiProgressDisplay)
        FtiProgressDisplay(Total, Done);
}

void TUpdateFtiThread::CloseSession()
{
    Query.reset();
    if (Database)
        Database->Close();
    Database.reset();
    Session.reset();
}

void TUpdateFtiThread::run()
{
    int step = 0;
    // The progress call runs on the main thread while this thread waits; the
    // queue's lock is never held then.
    auto synchronize = [this] {
        if (FtiProgressDisplay)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { UpdateProgress(); },
                                      Qt::BlockingQueuedConnection);
    };
    try {
        // The engine session is not thread-safe: this thread opens its own.
        Session = std::make_unique<TSession>();
        if (!m_database.NetFileDir.isEmpty())
            Session->setNetFileDir(m_database.NetFileDir);
        if (!m_database.PrivateDir.isEmpty())
            Session->setPrivateDir(m_database.PrivateDir);
        Database = std::make_unique<TDatabase>(Session.get());
        Database->DatabaseName = QStringLiteral("QVP_Doc");
        Database->DriverName = m_database.DriverName;
        Database->Params = m_database.Params;
        Database->Open();
        Query = std::make_unique<TQuery>(Database.get());
        Query->ParamCheck = false;

        for (;;) {
            step = 1;
            FtiUpdateQueue->Lock();
            step = 2;
            QueueCount = FtiUpdateQueue->Count();
            step = 3;
            CurrentItem = FtiUpdateQueue->TakeFirst();
            if (!CurrentItem)
                FtiUpdateQueue->Processing = false;   // decided under the lock: producers start anew
            step = 4;
            FtiUpdateQueue->Unlock();
            if (!CurrentItem)
                break;

            step = 5;
            switch (CurrentItem->Operation) {
            case TUpdateFtiItem::opAddWord:
                PostWord(*Query, CurrentItem->Word, CurrentItem->DocId, true, CurrentItem->Flag);
                break;
            case TUpdateFtiItem::opDeleteWord:
                DeleteWord(*Query, CurrentItem->DocId, CurrentItem->Word);
                break;
            case TUpdateFtiItem::opDeleteAllWords:
                DeleteDocumentWords(*Query, CurrentItem->DocId);
                break;
            default:
                break;   // unknown work is skipped, but counted as done
            }
            ++Done;
            Total = QueueCount - 1 + Done;
            step = 6;
            synchronize();
            CurrentItem.reset();
        }
        if (FtiThreadEndingHook)
            FtiThreadEndingHook();
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        FtiUpdateQueue->Lock();
        FtiUpdateQueue->Processing = false;   // the remaining items wait for the next producer
        FtiUpdateQueue->Unlock();
        CurrentItem.reset();
        try {
            WriteErrorLog(QStringLiteral("TUpdateFtiThread.Execute: %1 (Pos: %2)").arg(message).arg(step));
        } catch (...) {
        }
    }
    FtiUpdateQueue->Lock();
    try {
        CloseSession();
    } catch (...) {
    }
    FtiUpdateQueue->Unlock();
    Total = 0;
    synchronize();
}

void StartFtiUpdate(const TDatabase &documentDatabase)
{
    if (!FtiUpdateQueue)
        return;
    FtiUpdateQueue->Lock();
    const bool start = !FtiUpdateQueue->Processing && FtiUpdateQueue->Count() > 0;
    if (start)
        FtiUpdateQueue->Processing = true;
    FtiUpdateQueue->Unlock();
    if (!start)
        return;
    if (UpdateFtiThread)
        restartPending = true;   // the running thread is ending: its handler starts the next
    else
        startThread(TFtiDatabaseParams::of(documentDatabase));
}

void FtiThreadTerminated(TUpdateFtiThread *thread)
{
    if (UpdateFtiThread == thread)
        UpdateFtiThread = nullptr;
    const TFtiDatabaseParams params = thread->DatabaseParams();
    thread->deleteLater();
    if (restartPending) {
        restartPending = false;
        startThread(params);
    }
}

bool IsFtiThreadRunning()
{
    return UpdateFtiThread != nullptr;
}
