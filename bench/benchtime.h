#pragma once
// Timing for the benchmarks: wall time beside the CPU time of the calling
// thread, so that figures taken on a busy machine can still be compared (the
// CPU time leaves out the time other programs had the processor).
#include <QElapsedTimer>
#include <QList>
#include <algorithm>
#include <ctime>
#include <sys/resource.h>

struct BenchLap
{
    double wall = 0;         // ms
    double cpu = 0;          // ms of this thread
    double processCpu = 0;   // ms of every thread of the process (work handed to other threads)
    long faults = 0;         // page faults of the process (minor and major): each one costs a trap
};

class BenchStopwatch
{
public:
    BenchStopwatch() { restart(); }
    void restart()
    {
        m_cpu0 = threadCpuMs();
        m_processCpu0 = processCpuMs();
        m_faults0 = processFaults();
        m_timer.start();
    }
    BenchLap lap() const
    {
        return BenchLap{double(m_timer.nsecsElapsed()) / 1e6, threadCpuMs() - m_cpu0, processCpuMs() - m_processCpu0,
                        processFaults() - m_faults0};
    }

    static double threadCpuMs() { return clockMs(CLOCK_THREAD_CPUTIME_ID); }
    static double processCpuMs() { return clockMs(CLOCK_PROCESS_CPUTIME_ID); }
    static long processFaults()
    {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return u.ru_minflt + u.ru_majflt;
    }

private:
    static double clockMs(clockid_t clock)
    {
        timespec t{};
        clock_gettime(clock, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    QElapsedTimer m_timer;
    double m_cpu0 = 0;
    double m_processCpu0 = 0;
    long m_faults0 = 0;
};

// The median of the figures (the mean of the middle two for an even count; 0 for none).
inline double benchMedian(QList<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.isEmpty())
        return 0;
    const qsizetype m = v.size() / 2;
    return v.size() % 2 ? v.at(m) : (v.at(m - 1) + v.at(m)) / 2;
}
