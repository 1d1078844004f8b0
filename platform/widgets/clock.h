#pragma once
// Clocks and timers that tests can drive. Every control timer, repeat and delay
// goes through TClock; the default is the real clock, tests install a TFakeClock
// and move time forward with Advance() instead of sleeping.
#include <QtGlobal>
#include <functional>
#include <map>
#include <memory>

class TClock
{
public:
    virtual ~TClock() = default;
    // Milliseconds on a monotonic scale.
    virtual qint64 Now() const = 0;
    // Starts a repeating timer; returns a handle > 0.
    virtual int StartTimer(int intervalMs, std::function<void()> fire) = 0;
    virtual void StopTimer(int handle) = 0;

    // The clock every control uses unless it was given its own.
    static TClock &Default();
    // Installs a clock as the default (nullptr puts the real clock back). The
    // caller keeps ownership and must restore the default before destroying it.
    static void SetDefault(TClock *clock);
};

// Qt's timers and a monotonic elapsed timer.
class TRealClock : public TClock
{
public:
    TRealClock();
    ~TRealClock() override;
    qint64 Now() const override;
    int StartTimer(int intervalMs, std::function<void()> fire) override;
    void StopTimer(int handle) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Time stands still until Advance() moves it; due timers fire in time order
// (timers due at the same moment in the order they were started).
class TFakeClock : public TClock
{
public:
    explicit TFakeClock(qint64 start = 1000000) : m_now(start) {}
    qint64 Now() const override { return m_now; }
    int StartTimer(int intervalMs, std::function<void()> fire) override;
    void StopTimer(int handle) override;
    void Advance(qint64 ms);
    int ActiveTimers() const { return int(m_timers.size()); }

private:
    struct Timer { qint64 due; int interval; qint64 seq; std::function<void()> fire; };
    qint64 m_now;
    qint64 m_seq = 0;
    int m_next = 1;
    std::map<int, Timer> m_timers;
};

// Installs a fake clock as the default for a scope (tests).
class TFakeClockScope
{
public:
    TFakeClockScope() { TClock::SetDefault(&clock); }
    ~TFakeClockScope() { TClock::SetDefault(nullptr); }
    TFakeClock clock;
};

// Milliseconds of the default clock, as the classic tick count.
inline qint64 GetTickCount() { return TClock::Default().Now(); }
