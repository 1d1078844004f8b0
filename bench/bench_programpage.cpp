// Benchmark: the setup assistant's program page on a generated desktop of
// 1,500 MIME types and 400 desktop entries with icons (400 types with a
// template, 200 defaults in mimeapps.list), from the start of the page's
// preparation to the painted page; against Qt's own way to the same facts,
// QMimeDatabase::allMimeTypes() with every glob plus the 400 entries read
// with QSettings. Each side runs five times (or as often as asked) in one program; the first run of
// each is the one with cold caches of the program (Qt keeps its MIME
// database for the program's life, the page reads the files every time).
//
//   bench_programpage [types] [entries] [rounds]
#include "documents/dialogs/setup/registrationlist.h"
#include "documents/dialogs/setup/registrationpage.h"
#include "foundation/base/tablescripts.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/session.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QString typeName(int i)
{
    return QStringLiteral("application/x-bench-%1").arg(i, 4, 10, QLatin1Char('0'));
}

void generateDesktop(const QString &root, int types, int entries)
{
    QByteArray package = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (int i = 0; i < types; ++i)
        package += "<mime-type type=\"" + typeName(i).toUtf8() + "\"><comment>Bench type " + QByteArray::number(i)
                   + "</comment><comment xml:lang=\"de\">Testtyp " + QByteArray::number(i) + "</comment><glob pattern=\"*.b"
                   + QByteArray::number(i) + "\"/></mime-type>\n";
    package += "</mime-info>\n";
    write(root + QStringLiteral("/data/mime/packages/bench.xml"), package);
    QProcess update;
    update.start(QStringLiteral("update-mime-database"), {root + QStringLiteral("/data/mime")});
    update.waitForFinished(300000);

    QByteArray defaults = "[Default Applications]\n";
    for (int e = 0; e < entries; ++e) {
        QStringList mime;
        for (int i = e; i < types; i += entries)
            mime << typeName(i);
        const QByteArray id = "bench-" + QByteArray::number(e) + ".desktop";
        write(root + QStringLiteral("/data/applications/") + QString::fromLatin1(id),
              "[Desktop Entry]\nType=Application\nName=Programm " + QByteArray::number(e) + "\nName[de]=Programm "
                  + QByteArray::number(e) + "\nExec=/bin/true --open %U\nIcon=bench-" + QByteArray::number(e)
                  + "\nMimeType=" + mime.join(u';').toUtf8() + ";\n");
        for (int size : {16, 32}) {
            QImage icon(size, size, QImage::Format_ARGB32);
            icon.fill(qRgb(e % 256, 100, 200));
            const QString file = root + QStringLiteral("/data/icons/hicolor/%1x%1/apps/bench-%2.png").arg(size).arg(e);
            QDir().mkpath(QFileInfo(file).absolutePath());
            icon.save(file);
        }
        if (e < 200)
            defaults += typeName(e).toUtf8() + '=' + id + '\n';
    }
    write(root + QStringLiteral("/config/mimeapps.list"), defaults);
    for (int i = 0; i < 400 && i < types; ++i)
        write(root + QStringLiteral("/Vorlagen/Leer.b%1").arg(i), "x");
    write(root + QStringLiteral("/config/user-dirs.dirs"), "XDG_TEMPLATES_DIR=\"" + root.toUtf8() + "/Vorlagen\"\n");
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(root + QStringLiteral("/sys")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root + QStringLiteral("/sysconfig")));
    QApplication app(argc, argv);
    const int types = argc > 1 ? std::atoi(argv[1]) : 1500;
    const int entries = argc > 2 ? std::atoi(argv[2]) : 400;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    generateDesktop(root, types, entries);
    // A desktop's files rest for days between changes; a file changed in the
    // last second is read anew on every opening (its stamp may not show a
    // second change yet), so the files rest a moment here as on a desktop.
    QThread::msleep(1500);

    TSession session;
    TDModul dm(&session);
    dm.DatabaseAppl.DriverName = QStringLiteral("STANDARD");
    dm.DatabaseAppl.Params = {QStringLiteral("PATH=") + root + QStringLiteral("/appl/")};
    QDir().mkpath(root + QStringLiteral("/appl"));
    dm.DatabaseAppl.Open();
    CreateApplicationTables(dm.DatabaseAppl, root + QStringLiteral("/appl/"));
    dm.OpenApplDB();

    std::vector<double> ours, qt, load, list;
    int listed = 0, globs = 0, read = 0;
    for (int round = 0; round < rounds; ++round) {
        {
            TApplRegistrationPage page(dm);
            page.resize(500, 400);
            QElapsedTimer clock;
            clock.start();
            page.PreparePage();
            page.show();
            const QImage shot = page.grab().toImage();   // painted
            ours.push_back(clock.nsecsElapsed() / 1e6);
            listed = page.ApplListBox->count();
            if (shot.isNull())
                return 1;
        }
        {   // the parts of ours: the files read, the list built with its icons
            QElapsedTimer clock;
            clock.start();
            shell::TDesktopFileTypes files;
            files.Load();
            load.push_back(clock.nsecsElapsed() / 1e6);
            clock.restart();
            TRegApplicationList entries;
            entries.IncludeExtensions = {QStringLiteral(".pdf")};
            entries.UpdateItems();
            list.push_back(clock.nsecsElapsed() / 1e6);
        }
        {
            QElapsedTimer clock;
            clock.start();
            QMimeDatabase db;
            globs = 0;
            for (const QMimeType &t : db.allMimeTypes())
                globs += int(t.globPatterns().size());
            read = 0;
            const QString apps = root + QStringLiteral("/data/applications/");
            for (const QString &name : QDir(apps).entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
                QSettings entry(apps + name, QSettings::IniFormat);
                entry.beginGroup(QStringLiteral("Desktop Entry"));
                read += !entry.value(QStringLiteral("Exec")).toString().isEmpty() && !entry.value(QStringLiteral("Name")).toString().isEmpty()
                        && !entry.value(QStringLiteral("MimeType")).toString().isEmpty() && !entry.value(QStringLiteral("Icon")).toString().isEmpty();
            }
            qt.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    std::printf("program page: %d types, %d desktop entries with icons; %d programs listed\n", types, entries, listed);
    std::printf("  ours (page prepared and painted): first %.1f ms, median %.1f ms\n", ours.front(), median(ours));
    std::printf("    of it: files read %.1f ms, list with icons built %.1f ms (medians)\n", median(load), median(list));
    std::printf("  Qt (allMimeTypes, %d globs; %d entries by QSettings): first %.1f ms, median %.1f ms\n", globs, read,
                qt.front(), median(qt));
    std::printf("  ratio ours/Qt: first %.2f, median %.2f (limit 2.0); painted page under 300 ms: %s\n",
                ours.front() / qt.front(), median(ours) / median(qt), median(ours) < 300 ? "yes" : "NO");
    return 0;
}
