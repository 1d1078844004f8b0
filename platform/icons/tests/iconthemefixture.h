#pragma once
// Icon themes of a test's own in a temporary folder, for the tests of the
// theme index and of what is drawn from it.
#include "tests/testfiles.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <initializer_list>
#include <utime.h>

// Icon themes of a test's own: "Eigen" inherits "Eltern" (and names
// "hicolor"), each with its index and, where asked, the cache
// gtk-update-icon-cache writes.
class IconThemes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("gtk-update-icon-cache")).isEmpty())
            GTEST_SKIP() << "gtk-update-icon-cache is not installed (scripts/install-deps.sh)";
        ASSERT_TRUE(m_dir.isValid());
        theme("Eigen", "Eltern,hicolor", {{"16x16/actions", "document-open", Qt::blue}, {"16x16/devices", "system", Qt::red}});
        theme("Eltern", "", {{"16x16/actions", "edit-copy", Qt::green}});
        theme("hicolor", "", {{"16x16/devices", "scanner", Qt::yellow}});
    }

    struct TPicture
    {
        const char *Folder, *Name;   // the folder "NxN/..." holds pictures of N x N pixels
        QColor Colour;
    };

    QString icons() const { return m_dir.path() + QStringLiteral("/icons"); }

    void theme(const char *name, const char *inherits, std::initializer_list<TPicture> pictures, bool cache = true)
    {
        const QString folder = icons() + QLatin1Char('/') + QLatin1String(name);
        QStringList folders;
        QByteArray groups;
        for (const TPicture &p : pictures) {
            const int size = QString::fromLatin1(p.Folder).section(u'x', 0, 0).toInt();
            QImage image(size, size, QImage::Format_ARGB32);
            image.fill(p.Colour);
            QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(p.Folder));
            ASSERT_TRUE(image.save(folder + QLatin1Char('/') + QLatin1String(p.Folder) + QLatin1Char('/') + QLatin1String(p.Name)
                                   + QStringLiteral(".png")));
            if (!folders.contains(QLatin1String(p.Folder))) {
                folders << QLatin1String(p.Folder);
                groups += QByteArray("\n[") + p.Folder + "]\nSize=" + QByteArray::number(size) + "\nType=Fixed\n";
            }
        }
        QByteArray index = QByteArray("[Icon Theme]\nName=") + name + "\nDirectories=" + folders.join(u',').toUtf8() + "\n";
        if (*inherits)
            index += QByteArray("Inherits=") + inherits + "\n";
        writeFile(folder + QStringLiteral("/index.theme"), index + groups);
        if (cache)
            updateCache(folder);
    }

    static void updateCache(const QString &folder)
    {
        QProcess tool;
        tool.start(QStringLiteral("gtk-update-icon-cache"), {QStringLiteral("--force"), QStringLiteral("--quiet"), folder});
        ASSERT_TRUE(tool.waitForFinished(30000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }

    // A folder's time set a minute after its theme's cache was written.
    static void touchLater(const QString &path)
    {
        const qint64 later = QDateTime::currentSecsSinceEpoch() + 60;
        const utimbuf times{later, later};
        ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
    }

    QTemporaryDir m_dir;
};
