#pragma once
// The scanner library's test device for the scan tests: one configuration
// folder per test program (the library reads its folder list once per
// process), named in SANE_CONFIG_DIR, with "test" as the only back-end and a
// test.conf rewritten for each test.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

inline QString scanTestConfigDir()
{
    static QTemporaryDir dir;
    static const bool set = [] {
        qputenv("SANE_CONFIG_DIR", dir.path().toLocal8Bit());
        QFile dll(dir.filePath(QStringLiteral("dll.conf")));
        return dll.open(QIODevice::WriteOnly) && dll.write("test\n") > 0;
    }();
    (void)set;
    return dir.path();
}

// Writes test.conf: an area of 80 x 100 mm and the given lines (mode,
// resolution, read-status-code, ...) on top of the device's defaults.
inline void writeScanTestConfig(const QByteArray &lines)
{
    QFile conf(QDir(scanTestConfigDir()).filePath(QStringLiteral("test.conf")));
    if (!conf.open(QIODevice::WriteOnly))
        return;
    conf.write("number_of_devices 2\n"
               "tl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n"
               "test-picture \"Color pattern\"\n");
    conf.write(lines);
}

// Whether the scanner library and its test device are installed.
inline bool scanTestDeviceInstalled()
{
    return QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/libsane.so.1"))
           || !QStandardPaths::findExecutable(QStringLiteral("scanimage")).isEmpty();
}

// What ImageMagick's identify says of a picture file: "<width>x<height> <depth>-bit"
// (empty when it cannot read it or is missing).
inline QString identifyPicture(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%wx%h %z-bit %[channels]"), file});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
