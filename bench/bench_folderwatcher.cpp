// 10,000 files written into a watched folder by a second program (cp): the
// time until the last one is reported, by our inotify watcher (each file once
// it is closed), by Qt's file system watcher (a changed folder, listed again
// and compared with what it held, as the main window watched before) and by
// inotify-tools' `inotifywait -m -e close_write` (a line per closed file,
// read from its output; skipped when it is not installed).
#include "platform/shell/folderwatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int fileCount = 10000;

void makeSource(const QString &folder)
{
    for (int i = 0; i < fileCount; ++i) {
        QFile f(folder + QStringLiteral("/f%1.pdf").arg(i));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray::number(i));
    }
}

void copyIn(const QString &source, const QString &target)
{
    QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("cp '%1'/* '%2'/").arg(source, target)});
}

qint64 ours(const QString &source)
{
    QTemporaryDir dir;
    shell::FolderWatcher watcher(dir.path(), true, 300);
    QSet<QString> seen;
    watcher.onEvent = [&](const shell::FolderEvent &e) {
        if (e.kind == shell::FolderEvent::Added)
            seen.insert(e.path);
    };
    watcher.start(nullptr);
    QElapsedTimer t;
    t.start();
    copyIn(source, dir.path());
    while (seen.size() < fileCount && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return seen.size() == fileCount ? t.elapsed() : -1;
}

qint64 qtWatcher(const QString &source)
{
    QTemporaryDir dir;
    QFileSystemWatcher watcher({dir.path()});
    QSet<QString> seen;
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, [&](const QString &folder) {
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            seen.insert(name);
    });
    QElapsedTimer t;
    t.start();
    copyIn(source, dir.path());
    while (seen.size() < fileCount && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return seen.size() == fileCount ? t.elapsed() : -1;
}

qint64 inotifywait(const QString &source)
{
    if (QStandardPaths::findExecutable(QStringLiteral("inotifywait")).isEmpty())
        return -2;
    QTemporaryDir dir;
    QProcess watcher;
    watcher.start(QStringLiteral("inotifywait"),
                  {QStringLiteral("-m"), QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("close_write"),
                   QStringLiteral("--format"), QStringLiteral("%f"), dir.path()});
    if (!watcher.waitForStarted())
        return -1;
    // Its watch is set up once it answers to a file of its own.
    const QString probe = dir.filePath(QStringLiteral("probe"));
    QByteArray pending;
    for (int i = 0; i < 100 && !pending.contains("probe"); ++i) {
        QFile f(probe);
        if (f.open(QIODevice::WriteOnly))
            f.close();
        watcher.waitForReadyRead(50);
        pending += watcher.readAllStandardOutput();
    }
    QFile::remove(probe);
    QSet<QByteArray> seen;
    QElapsedTimer t;
    t.start();
    copyIn(source, dir.path());
    pending.clear();
    while (seen.size() < fileCount && t.elapsed() < 60000) {
        watcher.waitForReadyRead(5);
        pending += watcher.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray name = pending.left(end);
            pending.remove(0, end + 1);
            if (name != "probe")
                seen.insert(name);
        }
    }
    const qint64 elapsed = t.elapsed();
    watcher.kill();
    watcher.waitForFinished();
    return seen.size() == fileCount ? elapsed : -1;
}

// The median of a contender's runs (-1 when one of them missed files).
qint64 medianOf(std::vector<qint64> runs)
{
    if (std::find(runs.begin(), runs.end(), -1) != runs.end())
        return -1;
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir source;
    makeSource(source.path());
    // Three rounds, each contender in turn in a rotating order, so that none
    // always meets the file system right after another's clean-up.
    std::vector<qint64> a, b, c;
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 3; ++k) {
            switch ((round + k) % 3) {
            case 0: a.push_back(ours(source.path())); break;
            case 1: b.push_back(qtWatcher(source.path())); break;
            default: c.push_back(inotifywait(source.path())); break;
            }
        }
    }
    const auto runs = [](const std::vector<qint64> &v) {
        QStringList out;
        for (const qint64 ms : v)
            out << QString::number(ms);
        return out.join(QStringLiteral(", "));
    };
    const qint64 ma = medianOf(a), mb = medianOf(b), mc = medianOf(c);
    std::printf("%d files copied in by cp until the last is reported (ms, median of 3; -1: not all within 60 s)\n", fileCount);
    std::printf("  inotify watcher (closed files):        %lld  (%s)\n", static_cast<long long>(ma), qPrintable(runs(a)));
    std::printf("  QFileSystemWatcher (folder relisted):  %lld  (%s)\n", static_cast<long long>(mb), qPrintable(runs(b)));
    if (c.front() == -2)
        std::printf("  inotifywait -m:                        not installed (inotify-tools)\n");
    else
        std::printf("  inotifywait -m -e close_write:         %lld  (%s)\n", static_cast<long long>(mc), qPrintable(runs(c)));
    std::printf("ours under 1 s: %s; never slower than the Qt watcher: %s\n", ma >= 0 && ma < 1000 ? "yes" : "NO",
                ma >= 0 && (mb < 0 || ma <= mb) ? "yes" : "NO");
    return 0;
}
