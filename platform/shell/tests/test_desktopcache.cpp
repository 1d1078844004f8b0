// The desktop read again: what changed between two readings shows, whatever
// the kind of change (a file written in place, added, removed, in a
// sub-folder, a rebuilt MIME database), and an unchanged desktop is not read
// from the disk again.
#include "platform/shell/desktopcache.h"
#include "platform/shell/desktopprograms.h"
#include "tests/qstringprinter.h"
#include "tests/testdesktop.h"

#include <QFile>
#include <QImage>
#include <QLocale>
#include <QThread>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace shell;

namespace {

// Longer than the time a file must rest before what was read of it is trusted.
void letTheFilesSettle()
{
    QThread::msleep(1200);
}

// Everything a reader of the desktop asks for, one line a type: its
// extension, type, description, program, template and icons.
QStringList whatTheDesktopShows()
{
    TDesktopFileTypes types;
    types.Load();
    QStringList lines;
    for (const QString &ext : types.Extensions()) {
        const QString type = types.MimeTypeOf(ext);
        const QString id = types.DefaultDesktopId(type);
        const DesktopEntry *entry = types.Entry(id);
        const QString icon = types.IconFile(types.MimeIconName(type), 16);
        lines << QStringList{ext, type, types.Comment(type), id, entry ? entry->Name : QString(),
                             entry ? SplitDesktopExec(entry->Exec).Parameters : QString(),
                             QFileInfo(types.TemplateFile(ext)).fileName(), QFileInfo(icon).fileName(),
                             TDesktopFileTypes::LoadIcon(icon, 16).isNull() ? QString() : QStringLiteral("picture")}
                     .join(u'|');
    }
    return lines;
}

class DesktopReadAgain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        for (const char *name : {"brief", "plan", "karte"})
            desk.addType(QStringLiteral("application/x-qv-%1").arg(QLatin1String(name)), QStringLiteral("English"),
                         {QStringLiteral("*.%1").arg(QLatin1String(name))}, QLatin1String(name).toString().toUpper());
        desk.addProgram(QStringLiteral("schreiber.desktop"), QStringLiteral("Schreiber"), QStringLiteral("/bin/true %f"),
                        {QStringLiteral("application/x-qv-brief")});
        desk.addProgram(QStringLiteral("planer.desktop"), QStringLiteral("Planer"), QStringLiteral("/bin/true %f"),
                        {QStringLiteral("application/x-qv-plan")});
        desk.addProgram(QStringLiteral("zeichner.desktop"), QStringLiteral("Zeichner"), QStringLiteral("/bin/true %u"),
                        {QStringLiteral("application/x-qv-karte")});
        desk.write(QStringLiteral("data/applications/kde/.keep"), "");
        desk.addTemplate(QStringLiteral("Leer.brief"));
        desk.addIcon(QStringLiteral("application-x-qv-brief"), 16, qRgb(200, 0, 0));
        ASSERT_TRUE(desk.update());
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    TestDesktop desk;
};

} // namespace

TEST_F(DesktopReadAgain, WhatChangedBetweenTwoReadingsShowsAndTheRestIsNotReadFromTheDiskAgain)
{
    letTheFilesSettle();
    QStringList shown = whatTheDesktopShows();
    EXPECT_EQ(shown, (QStringList{".brief|application/x-qv-brief|BRIEF|schreiber.desktop|Schreiber|%1|Leer.brief|"
                                  "application-x-qv-brief.png|picture",
                                  ".karte|application/x-qv-karte|KARTE|zeichner.desktop|Zeichner|%1|||",
                                  ".plan|application/x-qv-plan|PLAN|planer.desktop|Planer|%1|||"}))
        << shown.join(u'\n').toStdString();

    // Each step changes files no other change of the step touches, so that
    // every kind of change must show by itself; the lines that change are
    // given.
    struct Step
    {
        const char *what;
        std::function<void()> change;
        QStringList lines;   // the lines of the types that look different now
    };
    const Step steps[] = {
        {"an entry written in place (its folder unchanged), a template removed and one added, a type added and a "
         "description changed (the MIME database rebuilt), an icon added to the theme",
         [&] {
             QFile f(desk.path(QStringLiteral("data/applications/planer.desktop")));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write("[Desktop Entry]\nType=Application\nName=Planer 2\nExec=/bin/true --zwei %F\n"
                     "MimeType=application/x-qv-plan;application/x-qv-notiz;\n");
             f.close();
             ASSERT_TRUE(QFile::remove(desk.path(QStringLiteral("Vorlagen/Leer.brief"))));
             desk.addTemplate(QStringLiteral("Leer.plan"));
             desk.addType(QStringLiteral("application/x-qv-notiz"), QStringLiteral("English"), {QStringLiteral("*.notiz")},
                          QStringLiteral("NOTIZ"));
             desk.addType(QStringLiteral("application/x-qv-brief"), QStringLiteral("English"), {QStringLiteral("*.brief")},
                          QStringLiteral("BRIEF NEU"));
             ASSERT_TRUE(desk.update());
             desk.addIcon(QStringLiteral("application-x-qv-plan"), 16, qRgb(0, 0, 200));
         },
         {".brief|application/x-qv-brief|BRIEF NEU|schreiber.desktop|Schreiber|%1||application-x-qv-brief.png|picture",
          ".notiz|application/x-qv-notiz|NOTIZ|planer.desktop|Planer 2|--zwei %1|||",
          ".plan|application/x-qv-plan|PLAN|planer.desktop|Planer 2|--zwei %1|Leer.plan|application-x-qv-plan.png|picture"}},
        {"an entry removed, a default set",
         [&] {
             ASSERT_TRUE(QFile::remove(desk.path(QStringLiteral("data/applications/zeichner.desktop"))));
             desk.setDefault(QStringLiteral("application/x-qv-notiz"), QStringLiteral("schreiber.desktop"));
         },
         {".karte|application/x-qv-karte|KARTE||||||", ".notiz|application/x-qv-notiz|NOTIZ|schreiber.desktop|Schreiber|%1|||"}},
        {"an entry added in a sub-folder",
         [&] {
             desk.write(QStringLiteral("data/applications/kde/karten.desktop"),
                        "[Desktop Entry]\nType=Application\nName=Karten\nExec=/bin/true %u\nMimeType=application/x-qv-karte;\n");
         },
         {".karte|application/x-qv-karte|KARTE|kde-karten.desktop|Karten|%1|||"}},
        {"an icon changed in place",
         [&] {
             QImage red(16, 16, QImage::Format_ARGB32);
             red.fill(qRgb(0, 0, 0));
             ASSERT_TRUE(red.save(desk.path(QStringLiteral("data/icons/hicolor/16x16/mimetypes/application-x-qv-brief.png")), "PNG"));
         },
         {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const quint64 read = desktopcache::filesRead();
        EXPECT_EQ(whatTheDesktopShows(), shown);
        EXPECT_EQ(desktopcache::filesRead(), read) << "an unchanged desktop was read again";
        step.change();
        letTheFilesSettle();   // the changes are found by the files' stamps alone
        for (const QString &line : step.lines) {
            const QString ext = line.section(u'|', 0, 0);
            const auto old = std::find_if(shown.begin(), shown.end(), [&](const QString &l) { return l.startsWith(ext + u'|'); });
            if (old == shown.end())
                shown << line;
            else
                *old = line;
        }
        shown.sort();
        const QStringList now = whatTheDesktopShows();
        EXPECT_EQ(now, shown) << now.join(u'\n').toStdString();
        shown = now;
    }
    TDesktopFileTypes types;
    types.Load();
    const QImage icon = TDesktopFileTypes::LoadIcon(types.IconFile(QStringLiteral("application-x-qv-brief"), 16), 16);
    EXPECT_EQ(icon.pixelColor(8, 8), QColor(0, 0, 0)) << "the picture read before the icon file changed";
}

TEST_F(DesktopReadAgain, AFileChangedRightAfterItWasReadIsReadAgain)
{
    // Read and written again within the same moment, a file may keep its
    // stamp: what was read of it then is not trusted.
    const QString entry = desk.path(QStringLiteral("data/applications/schreiber.desktop"));
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        for (const char *name : {"Schreiber A", "Schreiber B"}) {
            QFile f(entry);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));   // written in place, the same length
            f.write("[Desktop Entry]\nType=Application\nName=" + QByteArray(name)
                    + "\nExec=/bin/true\nMimeType=application/x-qv-brief;\n");
            f.close();
            TDesktopFileTypes types;
            types.Load();
            ASSERT_TRUE(types.Entry(QStringLiteral("schreiber.desktop")));
            ASSERT_EQ(types.Entry(QStringLiteral("schreiber.desktop"))->Name, QLatin1String(name));
        }
    }
}
