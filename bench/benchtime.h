#pragma once
// Timing for the benchmarks: wall time beside the CPU time of the calling
// thread, so that figures taken on a busy machine can still be compared (the
// CPU time leaves out the time other programs had the processor).
#include <QElapsedTimer>
#include <ctime>

struct BenchLap
{
    double wall = 0;   // ms
    double cpu = 0;    // ms of this thread
};

class BenchStopwatch
{
public:
    BenchStopwatch() { restart(); }
    void restart()
    {
        m_cpu0 = threadCpuMs();
        m_timer.start();
    }
    BenchLap lap() const { return BenchLap{double(m_timer.nsecsElapsed()) / 1e6, threadCpuMs() - m_cpu0}; }

    static double threadCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

private:
    QElapsedTimer m_timer;
    double m_cpu0 = 0;
};
