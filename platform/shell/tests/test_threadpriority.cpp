// A background thread can step back behind the others; its nice value is its
// own, the program's other threads keep theirs.
#include "platform/shell/process.h"

#include <QThread>
#include <gtest/gtest.h>
#include <sys/resource.h>

TEST(ThreadPriority, OnlyTheCallingThreadStepsBack)
{
    const int before = ::getpriority(PRIO_PROCESS, 0);
    int inThread = -100;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        const int first = shell::lowerCurrentThreadPriority(5);
        inThread = shell::lowerCurrentThreadPriority(100);   // capped
        EXPECT_EQ(first, std::min(19, before + 5));
    }));
    thread->start();
    thread->wait();
    EXPECT_EQ(inThread, 19);
    EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), before);
}
