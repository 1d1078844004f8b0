#pragma once
// The growth of an operation's processor time from one size to its double,
// for the tests that hold a reader or a layout to linear time. The time is
// this thread's processor time: on a busy machine wall time also counts the
// waits for a core.
#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <limits>
#include <time.h>

inline qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct TGrowth
{
    qint64 single = std::numeric_limits<qint64>::max();   // ns for the size
    qint64 twice = std::numeric_limits<qint64>::max();    // ns for its double
    double ratio() const { return double(twice) / double(std::max<qint64>(single, 1)); }
};

// Runs the two sizes in turn, `runs` times, and keeps the best time of each.
// Other work on the machine still slows processor time (shared caches and
// memory bandwidth), more for the larger size, in bursts: when the ratio is
// above `bound` the whole measurement is repeated, at most `attempts` times,
// and the best ratio is returned. An operation that really grows faster than
// the bound stays above it in every attempt.
inline TGrowth measureGrowth(const std::function<void()> &single, const std::function<void()> &twice, double bound,
                             int runs = 3, int attempts = 3)
{
    TGrowth best;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        TGrowth g;
        for (int run = 0; run < runs; ++run) {
            qint64 started = threadCpuNs();
            single();
            g.single = std::min(g.single, threadCpuNs() - started);
            started = threadCpuNs();
            twice();
            g.twice = std::min(g.twice, threadCpuNs() - started);
        }
        if (attempt == 0 || g.ratio() < best.ratio())
            best = g;
        if (best.ratio() < bound)
            break;
    }
    return best;
}
