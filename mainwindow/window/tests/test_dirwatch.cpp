// Folder watching without the window: the queue, the file filter, the working
// hours, the entries with their macros and the directory monitor on a real folder.
#include "mainwindow/window/dirwatch.h"
#include "platform/runtime/inifile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>
#include <gtest/gtest.h>

namespace {

void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write("x");
}

// Lets the watcher's events in until pred holds (at most 5 s).
bool waitFor(const std::function<bool()> &pred)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < 5000) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    return pred();
}

} // namespace

TEST(DirWatchQueue, AnEventForAQueuedPathReplacesItAndMovesToTheEnd)
{
    TDirWatchQueue q;
    q.Add(MakeDirWatchEntry(0, {}, QStringLiteral("/w/a.pdf")));
    q.Add(MakeDirWatchEntry(0, {}, QStringLiteral("/w/b.pdf")));
    q.Add(MakeDirWatchEntry(1, {}, QStringLiteral("/w/A.PDF")));   // the same path in another case
    EXPECT_EQ(q.Paths(), (QStringList{"/w/b.pdf", "/w/A.PDF"}));
    EXPECT_EQ(q.Count(), 2);
    const std::optional<TDirWatchEntry> first = q.ExtractFirst();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->FileName, QStringLiteral("/w/b.pdf"));
    EXPECT_EQ(q.ExtractFirst()->Operation, 1);
    EXPECT_FALSE(q.ExtractFirst());
}

TEST(DirWatchFilter, DecidesByComputerExtensionPatternFolderAndType)
{
    QTemporaryDir dir;
    const QString root = dir.path() + u'/';
    QDir().mkpath(root + QStringLiteral("scan/sub"));
    QDir().mkpath(root + QStringLiteral(".hidden"));
    QDir().mkpath(root + QStringLiteral("other"));
    for (const char *name : {"scan/a.pdf", "scan/a.tmp", "scan/README", "scan/~entwurf.pdf", "scan/report_copy1.pdf",
                             "scan/.versteckt.pdf", ".hidden/b.pdf", "scan/sub/c.pdf", "other/d.pdf", "scan/e.xyz",
                             "scan/seite.url", "scan/current.pdf"})
        touch(root + QLatin1String(name));
    // Links are judged by their targets.
    QFile::link(root + QStringLiteral("scan/a.pdf"), root + QStringLiteral("scan/verweis"));
    QFile::link(root + QStringLiteral("scan/e.xyz"), root + QStringLiteral("scan/verweis-xyz.pdf"));
    const QString owner = QFileInfo(root + QStringLiteral("scan/a.pdf")).owner();
    ASSERT_FALSE(owner.isEmpty());

    const auto base = [&] {
        TDirWatchFilter f;
        f.ComputerName = QStringLiteral("PC1");
        f.Patterns = {QStringLiteral("~*"), QStringLiteral("backup*"), QStringLiteral("*_copy*"), QStringLiteral("*_vers*")};
        f.Path = root + QStringLiteral("scan/");
        f.CurrentDocFile = root + QStringLiteral("scan/current.pdf");
        f.HasDocType = [](const QString &ext) { return ext == QLatin1String("pdf"); };
        return f;
    };
    struct Case
    {
        const char *what, *file;
        int operation;
        std::function<void(TDirWatchFilter &)> change;
        bool accepted;
    };
    const Case cases[] = {
        {"a file of a known type", "scan/a.pdf", 0, {}, true},
        {"this computer takes files", "scan/a.pdf", 0, [](TDirWatchFilter &f) { f.AcceptorMachines = QStringLiteral(".pc1.pc2."); }, true},
        {"another computer does not", "scan/a.pdf", 0, [](TDirWatchFilter &f) { f.ComputerName = QStringLiteral("PC3"); f.AcceptorMachines = QStringLiteral(".pc1.pc2."); }, false},
        {"an ignored extension", "scan/a.tmp", 0, [](TDirWatchFilter &f) { f.IgnoreExt = QStringLiteral(".tmp."); }, false},
        {"no extension with ignored ones", "scan/README", 0, [](TDirWatchFilter &f) { f.IgnoreExt = QStringLiteral(".tmp."); }, false},
        {"no extension has no type", "scan/README", 0, {}, false},
        {"a link without extension, with ignored extensions", "scan/verweis", 0, [](TDirWatchFilter &f) { f.IgnoreExt = QStringLiteral(".tmp."); }, false},
        {"the pattern ~*", "scan/~entwurf.pdf", 0, {}, false},
        {"the pattern *_copy*", "scan/report_copy1.pdf", 0, {}, false},
        {"a hidden file", "scan/.versteckt.pdf", 0, {}, false},
        {"a file in a hidden folder", ".hidden/b.pdf", 0, {}, false},
        {"an extension without type", "scan/e.xyz", 0, {}, false},
        {"an internet shortcut needs no type", "scan/seite.url", 0, {}, true},
        {"the current document's file is not added again", "scan/current.pdf", 0, {}, false},
        {"but its removal counts", "scan/current.pdf", 1, {}, true},
        {"a removed file passes by its extension", "scan/gone.pdf", 1, {}, true},
        {"a subfolder with subtrees", "scan/sub/c.pdf", 0, {}, true},
        {"a subfolder without subtrees", "scan/sub/c.pdf", 0, [](TDirWatchFilter &f) { f.WatchSubTrees = false; }, false},
        {"the folder itself without subtrees", "scan/a.pdf", 0, [](TDirWatchFilter &f) { f.WatchSubTrees = false; }, true},
        {"outside the folder list", "other/d.pdf", 0, [&](TDirWatchFilter &f) { f.DirList = {root + QStringLiteral("scan")}; }, false},
        {"a prefix of the folder list", "scan/sub/c.pdf", 0, [&](TDirWatchFilter &f) { f.DirList = {root + QStringLiteral("sca")}; }, true},
        {"the owner's own file", "scan/a.pdf", 0, [&](TDirWatchFilter &f) { f.OnlyOwnerFiles = true; f.UserName = owner.toUpper(); }, true},
        {"another user's file", "scan/a.pdf", 0, [](TDirWatchFilter &f) { f.OnlyOwnerFiles = true; f.UserName = QStringLiteral("jemand-anderes"); }, false},
        {"a removed file has no owner", "scan/gone.pdf", 1, [](TDirWatchFilter &f) { f.OnlyOwnerFiles = true; f.UserName = QStringLiteral("jemand-anderes"); }, true},
        {"a link to a file of a known type", "scan/verweis", 0, {}, true},
        {"a link to a file without type", "scan/verweis-xyz.pdf", 0, {}, false},
    };
    for (const Case &c : cases) {
        TDirWatchFilter f = base();
        if (c.change)
            c.change(f);
        EXPECT_EQ(IsInWatchedFolders(root + QLatin1String(c.file), c.operation, f), c.accepted) << c.what;
    }
}

TEST(DirWatchFilter, WorkingHours)
{
    const struct { double workTime; QTime now; bool inside; } cases[] = {
        {480.75, QTime(7, 59), false}, {480.75, QTime(8, 1), true}, {480.75, QTime(12, 0), true},
        {480.75, QTime(18, 0), false}, {-1.0, QTime(3, 0), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsInWorkTime(c.workTime, c.now), c.inside) << c.workTime << " " << qPrintable(c.now.toString());
}

TEST(DirWatchEntry, TheMacroTextSaysItsKindAndDwmacroIniGivesIt)
{
    const struct { const char *text; quint8 kind; const char *macro; } kinds[] = {
        {"", 0, ""}, {"   ", 0, ""}, {" print ", 1, "print"}, {"FILE:update.mac", 2, "update.mac"},
        {"file: update.mac", 2, " update.mac"}, {"Datei:x", 1, "Datei:x"},
    };
    for (const auto &k : kinds) {
        const TDirWatchEntry e = MakeDirWatchEntry(2, QString::fromUtf8(k.text), QStringLiteral("/w/a.dwg"));
        EXPECT_EQ(e.MacroKind, k.kind) << k.text;
        EXPECT_EQ(e.Macro, QString::fromUtf8(k.macro)) << k.text;
        EXPECT_EQ(e.Operation, 2);
        EXPECT_EQ(e.FileName, QStringLiteral("/w/a.dwg"));
        EXPECT_TRUE(e.OldFileName.isEmpty());
    }

    QTemporaryDir dir;
    const QString iniPath = dir.filePath(QStringLiteral("dwmacro.ini"));
    {
        QFile f(iniPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[.dwg]\nOnModified=print\nOnAdded=FILE:neu.mac\n[.pdf]\nOnRemoved=archiv\n");
    }
    const TMemIniFile ini(iniPath);
    const QString exec = QStringLiteral(".dwg.pdf.");
    const struct { const char *file, *event, *ext; quint8 kind; const char *macro; } cases[] = {
        {"/w/plan.dwg", "OnModified", ".dwg.pdf.", 1, "print"},
        {"/w/PLAN.DWG", "OnModified", ".dwg.pdf.", 1, "print"},
        {"/w/plan.dwg", "OnAdded", ".dwg.pdf.", 2, "neu.mac"},
        {"/w/plan.dwg", "OnRenamed", ".dwg.pdf.", 0, ""},
        {"/w/a.pdf", "OnRemoved", ".dwg.pdf.", 1, "archiv"},
        {"/w/a.pdf", "OnRemoved", ".dwg.", 0, ""},       // not an extension that runs macros
        {"/w/plan.dwg", "OnModified", "", 0, ""},
        {"/w/README", "OnModified", ".dwg.pdf.", 0, ""},
    };
    for (const auto &c : cases) {
        const TDirWatchEntry e = CreateWatchEntry(QString::fromUtf8(c.file), QString::fromUtf8(c.event), 2,
                                                  QString::fromUtf8(c.ext), &ini);
        EXPECT_EQ(e.MacroKind, c.kind) << c.file << " " << c.event << " " << c.ext;
        EXPECT_EQ(e.Macro, QString::fromUtf8(c.macro)) << c.file << " " << c.event;
    }
    EXPECT_EQ(CreateWatchEntry(QStringLiteral("/w/plan.dwg"), QStringLiteral("OnModified"), 2, exec, nullptr).MacroKind, 0)
        << "without dwmacro.ini no macro";
}

TEST(DirMon, ReportsFilesRelativeToItsPathAlsoInNewSubfolders)
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("there-before.pdf")));
    TDirMon monitor;
    monitor.Interval = 100;
    QStringList added, removed, renamed;
    monitor.OnCreated = [&](TDirMon *, const QString &p) { added << p; };
    monitor.OnDeleted = [&](TDirMon *, const QString &p) { removed << p; };
    monitor.OnRenamed = [&](TDirMon *, const QString &from, const QString &to) { renamed << from + u'>' + to; };
    monitor.SetPath(dir.path());
    monitor.SetActive(true);
    ASSERT_TRUE(monitor.Active());

    touch(dir.filePath(QStringLiteral("neu.pdf")));
    ASSERT_TRUE(waitFor([&] { return added.size() == 1; }));
    EXPECT_EQ(added, QStringList{QStringLiteral("neu.pdf")}) << "a file that was there is not new";

    // A new subfolder and the file written into it at once.
    QDir(dir.path()).mkdir(QStringLiteral("unter"));
    touch(dir.filePath(QStringLiteral("unter/tief.pdf")));
    ASSERT_TRUE(waitFor([&] { return added.size() == 2; })) << qPrintable(added.join(u','));
    EXPECT_EQ(added.last(), QStringLiteral("unter/tief.pdf"));

    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("neu.pdf")), dir.filePath(QStringLiteral("b.pdf"))));
    ASSERT_TRUE(waitFor([&] { return !renamed.isEmpty(); }));
    EXPECT_EQ(renamed, QStringList{QStringLiteral("neu.pdf>b.pdf")});

    QFile::remove(dir.filePath(QStringLiteral("b.pdf")));
    ASSERT_TRUE(waitFor([&] { return !removed.isEmpty(); }));
    EXPECT_EQ(removed, QStringList{QStringLiteral("b.pdf")});

    // A path that does not exist keeps the old one.
    monitor.SetPath(QStringLiteral("/nicht/vorhanden"));
    EXPECT_EQ(monitor.Path(), QDir::cleanPath(dir.path()));
    EXPECT_TRUE(monitor.Active());
}

TEST(DirMon, AMissingFolderIsReported)
{
    TDirMon monitor;
    monitor.SetPath(QStringLiteral("/nicht/vorhanden"));
    EXPECT_THROW(monitor.SetActive(true), EDirMonError);
    EXPECT_FALSE(monitor.Active());
}
