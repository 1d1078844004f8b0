// 10,000 files written into a watched folder by a second program (cp): the
// time until the last one is reported, by our inotify watcher (each file once
// it is closed) and by Qt's file system watcher (a changed folder, listed
// again and compared with what it held, as the main window watched before).
// inotifywait -m from inotify-tools is not installed here; where it is, run
//   inotifywait -m -e close_write <folder>
// beside this program for a third line.
#include "platform/shell/folderwatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir source;
    makeSource(source.path());
    const qint64 a = ours(source.path());
    const qint64 b = qtWatcher(source.path());
    std::printf("%d files copied in by cp until the last is reported (ms, -1: not all within 60 s)\n", fileCount);
    std::printf("  inotify watcher (closed files):        %lld\n", static_cast<long long>(a));
    std::printf("  QFileSystemWatcher (folder relisted):  %lld\n", static_cast<long long>(b));
    return 0;
}
