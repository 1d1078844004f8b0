#include "foundation/base/apitools.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/datetime.h"
#include "platform/shell/fileops.h"
#include "platform/shell/systeminfo.h"
#include "tests/testfiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(WinHelpers, FileErrorTexts)
{
    const struct { int code; const char *text; } cases[] = {
        {2, "Datei nicht gefunden"}, {3, "Verzeichnis nicht gefunden"}, {5, "Zugriff verweigert"},
        {19, "Der Datenträger ist schreibgeschützt"}, {80, "Die Zieldatei existiert bereits"},
        {112, "Der Datenträger ist voll"}, {123, "Ungültiger Dateiname"},
        {1235, "Es befindet sich kein Datenträger im Laufwerk"}, {4711, "Fehlercode: 4711"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileErrorText(c.code), QString::fromUtf8(c.text)) << c.code;

    QTemporaryDir tmp;
    EXPECT_FALSE(CopyFileChecked(tmp.filePath("fehlt.doc"), tmp.filePath("b.doc"), 1, false));
    EXPECT_EQ(LastFileErrorText(), "Datei nicht gefunden");
    shell::setLastFileError(EIO);   // an error without a text of its own shows its number
    EXPECT_EQ(LastFileErrorText(), QString("Fehlercode: %1").arg(EIO));
}

TEST(WinHelpers, CopyFileCheckedOverwriteByte)
{
    QTemporaryDir tmp;
    const QString a = tmp.filePath("a.doc"), b = tmp.filePath("b.doc");
    writeFile(a, "neu");
    writeFile(b, "alt");
    EXPECT_FALSE(CopyFileChecked(a, b, 0, false));
    EXPECT_FALSE(CopyFileChecked(a, b, 2, false));   // only 1 replaces
    EXPECT_EQ(readFile(b), "alt");
    EXPECT_TRUE(CopyFileChecked(a, b, 1, false));
    EXPECT_EQ(readFile(b), "neu");
}

TEST(WinHelpers, ShellCopyAndMove)
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath("Daten/Brief.doc");
    writeFile(src, "brief");

    // Same file name: a copy into the destination's folder, which is created.
    EXPECT_TRUE(CopyFileShell(src, tmp.filePath("Archiv/Brief.doc"), false));
    EXPECT_EQ(readFile(tmp.filePath("Archiv/Brief.doc")), "brief");
    // Without confirmation an existing destination is replaced.
    writeFile(tmp.filePath("Archiv/Kopie.doc"), "alt");
    EXPECT_TRUE(CopyFileShell(src, tmp.filePath("Archiv/Kopie.doc"), false));
    EXPECT_EQ(readFile(tmp.filePath("Archiv/Kopie.doc")), "brief");

    // Within one folder a move is a rename.
    EXPECT_TRUE(MoveFileShell(tmp.filePath("Daten/Brief.doc"), tmp.filePath("Daten/b.doc"), false));
    EXPECT_EQ(readFile(tmp.filePath("Daten/b.doc")), "brief");
    EXPECT_FALSE(QFileInfo::exists(src));
    // Into a folder that does not exist yet, with all its parents.
    EXPECT_TRUE(MoveFileShell(tmp.filePath("Daten/b.doc"), tmp.filePath("Neu/Tief/c.doc"), false));
    EXPECT_EQ(readFile(tmp.filePath("Neu/Tief/c.doc")), "brief");

    // Several files into a new folder.
    writeFile(tmp.filePath("x1.txt"), "1");
    writeFile(tmp.filePath("x2.txt"), "2");
    EXPECT_TRUE(CopyFilesToFolderShell({tmp.filePath("x1.txt"), tmp.filePath("x2.txt")}, tmp.filePath("Ziel")));
    EXPECT_EQ(readFile(tmp.filePath("Ziel/x2.txt")), "2");
    QDir(tmp.path()).mkdir("Ablage");
    EXPECT_TRUE(MoveFilesToFolderShell({tmp.filePath("x1.txt"), tmp.filePath("x2.txt")}, tmp.filePath("Ablage/")));
    EXPECT_EQ(readFile(tmp.filePath("Ablage/x1.txt")), "1");
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("x1.txt")));
}

namespace {

// Many small files in a folder of their own: a copy of them takes long
// enough for its progress window to come.
QStringList manySmallFiles(const QTemporaryDir &tmp, int count)
{
    QStringList files;
    for (int i = 0; i < count; ++i) {
        files << tmp.filePath(QString("Quelle/%1.txt").arg(i));
        writeFile(files.constLast(), "x");
    }
    return files;
}

// The visible progress window of a copy of files, or none.
QProgressDialog *shownCopyProgress()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *progress = qobject_cast<QProgressDialog *>(w);
        if (progress && progress->isVisible() && progress->windowTitle() == "Dokumentdateien kopieren")
            return progress;
    }
    return nullptr;
}

} // namespace

// A copy that takes long shows its progress window after half a second, and a
// click on its Cancel button stops it: the files after it are not copied, and
// no half-copied file is left.
TEST(WinHelpers, AFilesCopyIsCancelledInItsProgressWindow)
{
    QTemporaryDir tmp;
    const QStringList files = manySmallFiles(tmp, 20000);
    bool windowShown = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (QProgressDialog *progress = shownCopyProgress()) {
            windowShown = true;
            progress->cancel();
        }
    });
    user.start(20);
    EXPECT_FALSE(CopyFilesToFolderShell(files, tmp.filePath("Ziel")));
    EXPECT_TRUE(windowShown);
    EXPECT_EQ(shell::lastFileError(), shell::feCancelled);
    const QStringList copied = QDir(tmp.filePath("Ziel")).entryList(QDir::Files | QDir::Hidden);
    EXPECT_LT(copied.size(), files.size());
    EXPECT_TRUE(copied.filter(QStringLiteral(".qvcopy-")).isEmpty()) << copied.filter(QStringLiteral(".qvcopy-")).join(u' ').toStdString();
}

// A pipe is no file to copy: it is refused at once (it would wait for a
// writer), with the user told, and nothing is copied in its place.
TEST(WinHelpers, APipeIsRefusedAtOnce)
{
    QTemporaryDir tmp;
    ASSERT_EQ(::mkfifo(QFile::encodeName(tmp.filePath("Strom")).constData(), 0600), 0);
    DialogAnswerer dialogs({mrOk, mrOk});
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(CopyFilesToFolderShell({tmp.filePath("Strom")}, tmp.filePath("Ziel")));
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(QDir(tmp.filePath("Ziel")).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

// Once the window is shown, a copy of many small files brings it up to date
// now and then, not for each file: a round of the pending events (and a
// repaint of the bar) per file cost a third of such a copy.
TEST(WinHelpers, AFilesCopyBringsItsProgressWindowUpToDateNowAndThen)
{
    QTemporaryDir tmp;
    const QStringList files = manySmallFiles(tmp, 20000);
    QElapsedTimer shown;
    int polls = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (shown.isValid())
            ++polls;
        else if (shownCopyProgress())
            shown.start();
    });
    poll.start(0);
    EXPECT_TRUE(CopyFilesToFolderShell(files, tmp.filePath("Ziel")));
    ASSERT_TRUE(shown.isValid()) << "the window did not come";
    EXPECT_LE(polls, shown.elapsed() / 80 + 5) << shown.elapsed() << " ms";
    EXPECT_EQ(QDir(tmp.filePath("Ziel")).entryList(QDir::Files).size(), files.size());
}

TEST(WinHelpers, FolderCopyWithAndWithoutSubfolders)
{
    QTemporaryDir tmp;
    writeFile(tmp.filePath("Quelle/a.txt"), "a");
    writeFile(tmp.filePath("Quelle/Unter/b.txt"), "b");
    EXPECT_TRUE(CopyFolderShell(tmp.filePath("Quelle"), tmp.filePath("NurDateien"), false));
    EXPECT_EQ(readFile(tmp.filePath("NurDateien/a.txt")), "a");
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("NurDateien/Unter")));
    EXPECT_TRUE(CopyFolderShell(tmp.filePath("Quelle/"), tmp.filePath("Alles/"), true));
    EXPECT_EQ(readFile(tmp.filePath("Alles/Unter/b.txt")), "b");
}

TEST(WinHelpers, DeleteGoesToTheTrash)
{
    QTemporaryDir tmp;
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(tmp.filePath("data")));
    writeFile(tmp.filePath("a.doc"), "a");
    writeFile(tmp.filePath("b.doc"), "b");
    EXPECT_TRUE(DeleteFilesShell({tmp.filePath("a.doc"), tmp.filePath("b.doc")}, false));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("a.doc")));
    EXPECT_EQ(readFile(tmp.filePath("data/Trash/files/b.doc")), "b");
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath("data/Trash/info/a.doc.trashinfo")));
    EXPECT_TRUE(DeleteFilesShell({}, false));
    qputenv("XDG_DATA_HOME", old);
}

TEST(WinHelpers, NamesAndMachines)
{
    const struct { const char *path, *host; } unc[] = {
        {"\\\\Server\\Share\\x.doc", "Server"}, {"\\\\Server", ""}, {"//nas/daten/x.doc", "nas"},
        {"/home/x.doc", ""}, {"", ""},
    };
    for (const auto &c : unc) {
        QString host = "vorher";
        GetUncHostName(c.path, host);
        EXPECT_EQ(host, c.host) << c.path;
    }

    QString computer = "unverändert";
    GetLocalComputerName(computer);
    EXPECT_EQ(computer, shell::computerName());
    QString user;
    GetWindowsUserName(user);
    EXPECT_EQ(user, shell::userName());
    EXPECT_TRUE(IsWindowsNT());

    QTemporaryDir tmp;
    writeFile(tmp.filePath("a.doc"));
    QString machine;
    GetFileMachineName(tmp.filePath("a.doc"), machine);
    EXPECT_EQ(machine, computer);
    GetFileMachineName("https://example.org/x.pdf", machine);
    EXPECT_EQ(machine, "Internet");
    GetFileMachineName("//fileserver/share/x.doc", machine);
    EXPECT_EQ(machine, "fileserver");
    GetFileMachineName("relativ/x.doc", machine);
    EXPECT_EQ(machine, "");

    EXPECT_EQ(GetDriveTypeOfPath("relativ/x"), 1);
    const int local = GetDriveTypeOfPath(tmp.filePath("gibt/es/nicht"));
    EXPECT_TRUE(local == 3 || local == 6) << local;
    if (const auto m = shell::mountOf("/dev/shm"); m && m->fsType == "tmpfs") {
        EXPECT_EQ(GetDriveTypeOfPath("/dev/shm"), 6);
    }
    // Network shares by their mount-table lines: the longest mount point that
    // holds the path decides, a blank in a mount point is written \040.
    const QByteArray mounts = "/dev/root / ext4 rw 0 0\n"
                              "nas:/export/docs /mnt/nfs nfs4 rw,relatime 0 0\n"
                              "//fileserver/daten /mnt/daten\\040alt cifs rw 0 0\n"
                              "anna@host:/home/anna /home/anna/fern fuse.sshfs rw 0 0\n"
                              "tmpfs /mnt/nfs/lokal tmpfs rw 0 0\n"
                              "/dev/sr0 /media/cd iso9660 ro 0 0\n";
    const struct { const char *path; int type; } drives[] = {
        {"/mnt/nfs/Archiv/quelle.qvp", 4},   {"/mnt/daten alt/quelle.qvp", 4}, {"/home/anna/fern/a.qvp", 4},
        {"/home/anna/fernab/a.qvp", 3},      {"/mnt/nfs/lokal/x", 6},          {"/media/cd/x", 5},
    };
    for (const auto &d : drives)
        EXPECT_EQ(DriveTypeInMountTable(QString::fromUtf8(d.path), mounts), d.type) << d.path;
    EXPECT_EQ(DriveTypeInMountTable("/x", QByteArray()), 0);

    QString cpu;
    GetProcessorText(cpu);
    EXPECT_TRUE(cpu.endsWith(" Prozessor(en)")) << qPrintable(cpu);
    EXPECT_FALSE(cpu.startsWith(","));
}

TEST(WinHelpers, FoldersAndTemporaryFiles)
{
    QString path = "unverändert";
    GetSpecialFolderPath(CSIDL_PROFILE, path);
    EXPECT_EQ(path, QDir::homePath() + "/");
    path = "unverändert";
    GetSpecialFolderPath(12345, path);
    EXPECT_EQ(path, "unverändert");

    QString folder;
    GetTempDir(folder);
    EXPECT_TRUE(folder.endsWith('/'));
    QString temp;
    CreateTempFile(temp);
    EXPECT_TRUE(QFileInfo(temp).fileName().startsWith('~'));
    EXPECT_TRUE(temp.startsWith(folder));
    EXPECT_EQ(QFileInfo(temp).size(), 0);
    QFile::remove(temp);
    GetWindowsDir(folder);
    EXPECT_FALSE(folder.endsWith('/'));
}

TEST(WinHelpers, FileInformation)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath("Brief.doc");
    writeFile(file);

    TDateTime created = 0;
    ASSERT_TRUE(GetFileCreationDate(file, created));
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(created, y, mo, d, h, mi, s, ms);
    EXPECT_EQ(s % 2, 0);
    EXPECT_EQ(ms, 0);
    EXPECT_LT(std::abs(created - Now()), 10.0 / 86400);
    EXPECT_FALSE(GetFileCreationDate(tmp.path(), created));
    EXPECT_FALSE(GetFileCreationDate(tmp.filePath("fehlt.doc"), created));

    QString domain, user;
    ASSERT_TRUE(GetFileOwner(file, domain, user));
    EXPECT_EQ(user, shell::userName());
    EXPECT_EQ(domain, shell::computerName());
    EXPECT_FALSE(GetFileOwner(tmp.filePath("fehlt.doc"), domain, user));

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct { const char *name, *type; } types[] = {
        {"Brief.xyz", "xyz-Datei"}, {"Brief.XyZ", "XyZ-Datei"}, {"Brief", "Datei"}, {"Rechnung.pdf", "PDF-Dokument"},
    };
    for (const auto &c : types) {
        QString type;
        GetFileTypeName(c.name, type);
        EXPECT_EQ(type, c.type) << c.name;
    }
    QLocale::setDefault(QLocale::c());

    QString program = "vorher";
    FindAssociatedProgram("", program);
    EXPECT_EQ(program, "");

    // Version record of a Windows program file: 2.1.3.4.
    QByteArray pe("MZ");
    pe += QByteArray(64, '\0');
    const unsigned char record[] = {0xBD, 0x04, 0xEF, 0xFE, 0x00, 0x00, 0x01, 0x00,
                                    0x01, 0x00, 0x02, 0x00, 0x04, 0x00, 0x03, 0x00};
    pe += QByteArray(reinterpret_cast<const char *>(record), sizeof record);
    writeFile(tmp.filePath("prog.exe"), pe);
    QString version;
    GetFileVersionText(tmp.filePath("prog.exe"), true, version);
    EXPECT_EQ(version, "2.1.3.4");
    GetFileVersionText(tmp.filePath("prog.exe"), false, version);
    EXPECT_EQ(version, "2.1");
    GetFileVersionText(file, true, version);
    EXPECT_EQ(version, "");

    EXPECT_FALSE(IsFileInUse(file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
    EXPECT_TRUE(IsFileInUse(file));   // read-only counts as in use
    EXPECT_FALSE(IsFileInUse(tmp.filePath("fehlt.doc")));
}

TEST(WinHelpers, WindowsAndInputFailCleanlyWithoutX11)
{
    EXPECT_EQ(FindWindowOfExe("C:\\Programme\\Word\\WINWORD.EXE"), 0u);
    EXPECT_FALSE(PostKeyToWindow(0, "winword.exe", 13));
    EXPECT_FALSE(PostKeysToWindow(0, "winword.exe", "abc"));
    PostMouseClick(0, 'd', QPoint(-1, -1));
    PostMouseClick(0, 'L', QPoint(10, 10));
    SynthesizeKeyDown('a');
    PlaySoundFile("/gibt/es/nicht.wav");
    EXPECT_FALSE(SetWindowsDefaultPrinter(""));
}

TEST(WinHelpers, QuestionsAndErrorsGoThroughTheDialogs)
{
    QTemporaryDir tmp;
    writeFile(tmp.filePath("a.doc"), "neu");
    writeFile(tmp.filePath("Ziel/a.doc"), "alt");
    {   // Confirmed copy onto an existing file: "No" keeps it.
        DialogAnswerer dialogs({mrNo});
        EXPECT_FALSE(CopyFileShell(tmp.filePath("a.doc"), tmp.filePath("Ziel/a.doc"), true));
        EXPECT_EQ(readFile(tmp.filePath("Ziel/a.doc")), "alt");
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_TRUE(dialogs.requests().at(0).text.contains("existiert bereits"));
    }
    {   // "Yes" replaces it.
        DialogAnswerer dialogs({mrYes});
        EXPECT_TRUE(CopyFileShell(tmp.filePath("a.doc"), tmp.filePath("Ziel/a.doc"), true));
        EXPECT_EQ(readFile(tmp.filePath("Ziel/a.doc")), "neu");
    }
    {   // Files into a folder, one there before and one the copy makes: a
        // file of that name met there (also the copy's own, for a name
        // given twice) is replaced only when the user says so.
        writeFile(tmp.filePath("Quelle/a.doc"), "zweites a");
        writeFile(tmp.filePath("Quelle/b.doc"), "b");
        for (const QString &folder : {tmp.filePath("Ziel"), tmp.filePath("Neu")}) {
            SCOPED_TRACE(folder.toStdString());
            DialogAnswerer dialogs({mrNo, mrNo});
            EXPECT_TRUE(CopyFilesToFolderShell({tmp.filePath("a.doc"), tmp.filePath("Quelle/a.doc"), tmp.filePath("Quelle/b.doc")}, folder));
            ASSERT_EQ(dialogs.requests().size(), folder.endsWith("Ziel") ? 2 : 1);
            EXPECT_TRUE(dialogs.requests().at(0).text.contains("existiert bereits"));
            EXPECT_EQ(readFile(folder + "/a.doc"), "neu");
            EXPECT_EQ(readFile(folder + "/b.doc"), "b");
        }
    }
    {   // A failed operation shows the German file error.
        DialogAnswerer dialogs({mrOk});
        EXPECT_FALSE(MoveFileShell(tmp.filePath("fehlt.doc"), tmp.filePath("b.doc"), false));
        EXPECT_FALSE(CopyFileChecked(tmp.filePath("fehlt.doc"), tmp.filePath("b.doc"), 1, true));
        EXPECT_FALSE(MoveFilesToFolderShell({tmp.filePath("a.doc")}, tmp.filePath("KeinOrdner")));
        EXPECT_EQ(dialogs.texts(), QStringList({"Datei nicht gefunden", "Datei nicht gefunden",
                                                "Verzeichnis nicht gefunden"}));
        EXPECT_TRUE(QFileInfo::exists(tmp.filePath("a.doc")));
    }
    {   // Deleting with confirmation: "No" keeps the file.
        DialogAnswerer dialogs({mrNo});
        EXPECT_FALSE(DeleteFilesShell({tmp.filePath("a.doc")}, true));
        EXPECT_TRUE(QFileInfo::exists(tmp.filePath("a.doc")));
        EXPECT_EQ(dialogs.requests().size(), 1);
    }
    {
        DialogAnswerer dialogs({mrOk, mrCancel, mrOk});
        EXPECT_TRUE(ConfirmSystemModal("Frage", "Weiter?"));
        EXPECT_FALSE(ConfirmSystemModal("Frage", "Weiter?"));
        EXPECT_FALSE(ShowFilePropertiesDialog(tmp.filePath("fehlt.doc")));
        EXPECT_EQ(dialogs.requests().at(2).text, "Datei \"" + tmp.filePath("fehlt.doc") + "\" nicht gefunden.");
        EXPECT_EQ(dialogs.unexpected(), 0);
    }
}

TEST(WinHelpers, BrowseForFolder)
{
    QTemporaryDir tmp;
    QString path;
    {
        DialogAnswerer dialogs;
        dialogs.answerWith([](const DialogRequest &) { return int(QDialog::Rejected); });
        BrowseForFolder(0, "/vorgabe/", "Ordner wählen", path);
        EXPECT_EQ(path, "/vorgabe/");
    }
    {
        DialogAnswerer dialogs;
        dialogs.answerWith([&](const DialogRequest &r) {
            auto *dialog = qobject_cast<QFileDialog *>(r.dialog);
            dialog->setDirectory(tmp.path());
            dialog->selectFile(tmp.path());
            return int(QDialog::Accepted);
        });
        BrowseForFolder(0, "/vorgabe/", "Ordner wählen", path);
        EXPECT_EQ(path, tmp.path() + "/");
        EXPECT_EQ(dialogs.requests().at(0).caption, "Ordner wählen");
    }
}
