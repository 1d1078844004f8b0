#pragma once
// For tests of the locks of table files: another program (a child process,
// started when the checker is made) that tells, each time it is asked,
// whether it finds a file's reserved byte locked, the lock SQLite takes for a
// write transaction. Make it before the test starts threads of its own.
#include <QByteArray>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

class TLockChecker
{
public:
    explicit TLockChecker(const QByteArray &path)
    {
        int ask[2], tell[2];
        if (::pipe(ask) != 0 || ::pipe(tell) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ask[1]);
            ::close(tell[0]);
            const int fd = ::open(path.constData(), O_RDWR);
            char c;
            while (::read(ask[0], &c, 1) == 1) {
                struct flock probe{};
                probe.l_type = F_WRLCK;
                probe.l_whence = SEEK_SET;
                probe.l_start = 0x40000001;   // the reserved byte after the pending byte
                probe.l_len = 1;
                const bool locked = fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
                c = locked ? 'k' : '-';
                if (::write(tell[1], &c, 1) != 1)
                    break;
            }
            ::_exit(0);
        }
        ::close(ask[0]);
        ::close(tell[1]);
        m_ask = ask[1];
        m_tell = tell[0];
    }
    ~TLockChecker()
    {
        ::close(m_ask);
        ::close(m_tell);
        if (m_child > 0)
            ::waitpid(m_child, nullptr, 0);
    }
    bool reservedLocked() const
    {
        char c = '?';
        return ::write(m_ask, &c, 1) == 1 && ::read(m_tell, &c, 1) == 1 && c == 'k';
    }

private:
    pid_t m_child = -1;
    int m_ask = -1, m_tell = -1;
};
