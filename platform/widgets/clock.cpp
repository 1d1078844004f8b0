#include "platform/widgets/clock.h"
#include <QElapsedTimer>
#include <QTimer>

namespace {
TClock *g_default = nullptr;
}

TClock &TClock::Default()
{
    static TRealClock real;
    return g_default ? *g_default : real;
}

void TClock::SetDefault(TClock *clock)
{
    g_default = clock;
}

struct TRealClock::Impl
{
    QElapsedTimer elapsed;
    int next = 1;
    std::map<int, std::unique_ptr<QTimer>> timers;
};

TRealClock::TRealClock() : d(std::make_unique<Impl>())
{
    d->elapsed.start();
}

TRealClock::~TRealClock() = default;

qint64 TRealClock::Now() const
{
    return d->elapsed.elapsed();
}

int TRealClock::StartTimer(int intervalMs, std::function<void()> fire)
{
    const int h = d->next++;
    auto t = std::make_unique<QTimer>();
    t->setInterval(qMax(0, intervalMs));
    QObject::connect(t.get(), &QTimer::timeout, t.get(), [fire = std::move(fire)] { fire(); });
    t->start();
    d->timers[h] = std::move(t);
    return h;
}

void TRealClock::StopTimer(int handle)
{
    auto it = d->timers.find(handle);
    if (it == d->timers.end())
        return;
    it->second->stop();
    // The timer may be stopped from its own timeout: delete it later.
    it->second.release()->deleteLater();
    d->timers.erase(it);
}

int TFakeClock::StartTimer(int intervalMs, std::function<void()> fire)
{
    const int h = m_next++;
    const int iv = qMax(1, intervalMs);
    m_timers[h] = Timer{m_now + iv, iv, m_seq++, std::move(fire)};
    return h;
}

void TFakeClock::StopTimer(int handle)
{
    m_timers.erase(handle);
}

void TFakeClock::Advance(qint64 ms)
{
    const qint64 target = m_now + qMax<qint64>(0, ms);
    for (;;) {
        int best = 0;
        const Timer *bt = nullptr;
        for (const auto &[h, t] : m_timers)
            if (t.due <= target && (!bt || t.due < bt->due || (t.due == bt->due && t.seq < bt->seq))) {
                best = h;
                bt = &t;
            }
        if (!bt)
            break;
        m_now = bt->due;
        Timer &t = m_timers[best];
        t.due += t.interval;
        t.seq = m_seq++;
        auto fire = t.fire;  // the timer may be stopped while it runs
        fire();
    }
    m_now = target;
}
