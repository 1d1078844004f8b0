#include "platform/runtime/blocksahead.h"

#include "platform/runtime/largeblock.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kBlocksAhead = 2;
constexpr std::size_t kTouchStep = 4096;

class TBlocksAhead
{
public:
    void *take(std::size_t bytes)
    {
        void *block = nullptr;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_bytes == 0)
                m_bytes = bytes;
            if (bytes == m_bytes) {
                if (!m_ready.empty()) {
                    block = m_ready.back();
                    m_ready.pop_back();
                }
                m_wanted = kBlocksAhead;
                if (!m_started) {
                    m_started = true;
                    std::thread([this] { run(); }).detach();
                }
            }
        }
        m_wake.notify_one();
        return block ? block : allocateLargeBlock(bytes);
    }

    int ready(std::size_t bytes)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return bytes == m_bytes ? int(m_ready.size()) : 0;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_ready.size() < m_wanted; });
            const std::size_t bytes = m_bytes;
            lock.unlock();
            void *block = allocateLargeBlock(bytes);
            // A write to each page maps it (a read would map the shared
            // page of zeros); the block stays zero-filled.
            if (block)
                for (std::size_t at = 0; at < bytes; at += kTouchStep)
                    static_cast<volatile char *>(block)[at] = 0;
            lock.lock();
            if (block)
                m_ready.push_back(block);
            else
                m_wanted = 0;   // no room: nothing more ahead until the next block is taken
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<void *> m_ready;
    std::size_t m_bytes = 0;
    std::size_t m_wanted = 0;
    bool m_started = false;
};

// Never destroyed: its thread waits for work as long as the program runs.
TBlocksAhead &blocksAhead()
{
    static TBlocksAhead *ahead = new TBlocksAhead;
    return *ahead;
}

} // namespace

void *takeBlockMadeAhead(std::size_t bytes)
{
    return bytes == 0 ? nullptr : blocksAhead().take(bytes);
}

int blocksMadeAhead(std::size_t bytes) { return blocksAhead().ready(bytes); }
