#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"
#include "tests/testfiles.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(TextCodec, Windows1252Table)
{
    const std::pair<unsigned char, char16_t> cases[] = {
        {0x41, 0x0041}, {0x80, 0x20AC}, {0x8A, 0x0160}, {0x93, 0x201C}, {0x9F, 0x0178},
        {0xA0, 0x00A0}, {0xDF, 0x00DF}, {0xFC, 0x00FC}, {0x81, 0x0081}, {0x9D, 0x009D},
    };
    for (const auto &[byte, code] : cases) {
        const QString s = DecodeWindows1252(QByteArray(1, char(byte)));
        ASSERT_EQ(s.size(), 1);
        EXPECT_EQ(s[0].unicode(), code) << int(byte);
        EXPECT_EQ(EncodeWindows1252(s), QByteArray(1, char(byte))) << int(byte);
    }
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(EncodeWindows1252(DecodeWindows1252(all)), all);
    EXPECT_EQ(EncodeWindows1252(QString::fromUtf8("a\xE2\x86\x92z")), QByteArray("a?z"));   // arrow has no byte
}

TEST(TextCodec, Utf8WhenValidElseWindows1252)
{
    const std::pair<QByteArray, bool> validity[] = {
        {"plain", true}, {"M\xC3\xBCller", true}, {"\xE2\x82\xAC", true}, {"\xF0\x9F\x98\x80", true},
        {"M\xFCller", false}, {"\xC3", false}, {"\xC0\xAF", false}, {"\xE0\x80\xAF", false},
        {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xE2\x82", false},
    };
    for (const auto &[bytes, valid] : validity)
        EXPECT_EQ(IsValidUtf8(bytes), valid) << bytes.toHex().constData();
    EXPECT_EQ(DecodeText("\xEF\xBB\xBFM\xC3\xBCller"), QString::fromUtf8("Müller"));
    EXPECT_EQ(DecodeText("M\xFCller \x80"), QString::fromUtf8("Müller €"));
}

TEST(TextCodec, FilesAreWrittenAsUtf8AndReplacedWhole)
{
    QTemporaryDir dir;
    const QString f = dir.filePath("a.txt");
    WriteTextFile(f, QString::fromUtf8("Grüße"));
    EXPECT_EQ(ReadBinaryFile(f), QByteArray("Gr\xC3\xBC\xC3\x9F" "e"));
    EXPECT_EQ(ReadTextFile(f), QString::fromUtf8("Grüße"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"a.txt"}));   // no temporary file left
    EXPECT_THROW(ReadTextFile(dir.filePath("missing.txt")), EInOutError);
    EXPECT_THROW(WriteTextFile(dir.filePath("no/folder/x.txt"), "x"), EInOutError);
}

// A write of a file removes what killed writes of it left beside it, but not
// the file of a write that is running (in another program: its lock is held
// through a descriptor of its own), nor another file's.
TEST(TextCodec, AWriteRemovesTheTemporaryFilesOfKilledWritesOnly)
{
    QTemporaryDir dir;
    const QString f = dir.filePath("admin.ini");
    const auto make = [&](const QString &name) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("halb");
    };
    for (const char *name : {"admin.ini.qvneu-tot1", "admin.ini.qvneu-tot2", "admin.ini.qvneu-laeuft", "document.fld.qvneu-tot"})
        make(QString::fromLatin1(name));
    const int running = ::open(QFile::encodeName(dir.filePath("admin.ini.qvneu-laeuft")).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(running, 0);
    ASSERT_EQ(::flock(running, LOCK_EX), 0);
    WriteTextFile(f, "[A]\nB=1\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"admin.ini", "admin.ini.qvneu-laeuft", "document.fld.qvneu-tot"}));
    ::close(running);
    WriteTextFile(f, "[A]\nB=2\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"admin.ini", "document.fld.qvneu-tot"}));
    EXPECT_EQ(ReadBinaryFile(f), "[A]\nB=2\n");
}

// A write-protected file stays as it is, for the superuser too: the
// temporary file must not take its place.
TEST(TextCodec, AWriteProtectedFileIsRefusedAndKept)
{
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("admin.ini"));
    WriteBinaryFile(f, "alt\n");
    for (const unsigned mode : {0444u, 0400u, 0u}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), mode), 0);
        try {
            WriteBinaryFile(f, "neu\n");
            ADD_FAILURE() << "written over a write-protected file";
        } catch (const EInOutError &e) {
            EXPECT_TRUE(e.message().contains(f) && e.message().contains(QStringLiteral("schreibgeschützt")))
                << qPrintable(e.message());
        }
        ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0600), 0);
        EXPECT_EQ(ReadBinaryFile(f), QByteArray("alt\n"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"admin.ini"})) << "no temporary file left";
    }
}

// A new file gets what the umask leaves; a file that holds a password is
// its owner's only, also where the umask would allow more; a replaced file
// keeps its rights (less those of other users for a password's file).
TEST(TextCodec, WrittenFilesFollowTheUmaskAndPasswordsStayWithTheOwner)
{
    QTemporaryDir dir;
    struct Case { mode_t umask; TFileReaders readers; unsigned before; unsigned after; };
    const Case cases[] = {
        {077, TFileReaders::Default, 0, 0600},
        {022, TFileReaders::Default, 0, 0644},
        {002, TFileReaders::Default, 0, 0664},
        {022, TFileReaders::OwnerOnly, 0, 0600},
        {077, TFileReaders::OwnerOnly, 0, 0600},
        {077, TFileReaders::Default, 0664, 0664},
        {022, TFileReaders::OwnerOnly, 0664, 0660},
        {022, TFileReaders::OwnerOnly, 0644, 0640},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask << " before " << c.before);
        const QString f = dir.filePath(QStringLiteral("f%1.ini").arg(++n));
        if (c.before) {
            writeFile(f, "alt");
            ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), c.before), 0);
        }
        const UmaskScope mask(c.umask);
        WriteBinaryFile(f, "PASSWORD=geheim\n", c.readers);
        EXPECT_EQ(fileMode(f), c.after) << std::oct << fileMode(f);
        EXPECT_EQ(ReadBinaryFile(f), QByteArray("PASSWORD=geheim\n"));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), n) << "no temporary file left";
}

// An office shares its common folder with a group (a set-group-ID folder):
// a new file there gets the folder's group and the group's read right (write
// right where the group may write the folder) whatever the umask, a password
// file excepted; a replaced file keeps the group and rights the owner gave it.
TEST(TextCodec, WrittenFilesKeepTheGroupOfASharedFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files another group needs the superuser";
    const gid_t office = 100;   // "users", a group the writer is not in
    const auto groupOf = [](const QString &path) {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
    };
    QTemporaryDir dir;
    struct Case
    {
        const char *what;
        unsigned folderMode;   // with the office's group
        TFileReaders readers;
        unsigned before;       // an existing file of the office's group, 0: a new one
        unsigned after;
        bool officeGroup;
    };
    const Case cases[] = {
        {"new, shared folder", 02750, TFileReaders::Default, 0, 0640, true},
        {"new, shared folder the group writes", 02770, TFileReaders::Default, 0, 0660, true},
        {"new password file, shared folder", 02770, TFileReaders::OwnerOnly, 0, 0600, true},
        {"new, folder not shared", 0770, TFileReaders::Default, 0, 0600, false},
        {"replaced, widened by the administrator", 0755, TFileReaders::Default, 0644, 0644, true},
        {"replaced, the group's", 0755, TFileReaders::Default, 0660, 0660, true},
        {"replaced password file", 0755, TFileReaders::OwnerOnly, 0644, 0640, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.filePath(QStringLiteral("f%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QByteArray name = QFile::encodeName(folder);
        ASSERT_EQ(::chown(name.constData(), uid_t(-1), office), 0);
        ASSERT_EQ(::chmod(name.constData(), c.folderMode), 0);
        const QString f = folder + QStringLiteral("/admin.ini");
        if (c.before) {
            writeFile(f, "alt");
            ASSERT_EQ(::chown(QFile::encodeName(f).constData(), uid_t(-1), office), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), c.before), 0);
        }
        const UmaskScope mask(077);
        WriteBinaryFile(f, "[Secure]\n", c.readers);
        EXPECT_EQ(fileMode(f), c.after) << std::oct << fileMode(f);
        EXPECT_EQ(groupOf(f) == office, c.officeGroup) << groupOf(f);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("admin.ini")});
    }
}

TEST(Paths, FileNameParts)
{
    struct Case { const char *name, *path, *dir, *file, *ext; };
    const Case cases[] = {
        {"/home/u/doc.txt", "/home/u/", "/home/u", "doc.txt", ".txt"},
        {"/home/u/archiv.tar.gz", "/home/u/", "/home/u", "archiv.tar.gz", ".gz"},
        {"/home/u.d/readme", "/home/u.d/", "/home/u.d", "readme", ""},
        {"/x", "/", "/", "x", ""},
        {"doc.txt", "", "", "doc.txt", ".txt"},
        {"/home/u/", "/home/u/", "/home/u", "", ""},
    };
    for (const auto &c : cases) {
        const QString n = QString::fromUtf8(c.name);
        EXPECT_EQ(ExtractFilePath(n), QString::fromUtf8(c.path)) << c.name;
        EXPECT_EQ(ExtractFileDir(n), QString::fromUtf8(c.dir)) << c.name;
        EXPECT_EQ(ExtractFileName(n), QString::fromUtf8(c.file)) << c.name;
        EXPECT_EQ(ExtractFileExt(n), QString::fromUtf8(c.ext)) << c.name;
    }
    EXPECT_EQ(ChangeFileExt("/a.b/c.txt", ".bak"), QStringLiteral("/a.b/c.bak"));
    EXPECT_EQ(ChangeFileExt("/a.b/c", ".bak"), QStringLiteral("/a.b/c.bak"));
    EXPECT_EQ(ChangeFileExt("c.txt", ""), QStringLiteral("c"));
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), QStringLiteral("/a/"));
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), QStringLiteral("/a/"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), QStringLiteral("/a"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), QStringLiteral("/"));
    EXPECT_TRUE(HasDrive("/a"));
    EXPECT_FALSE(HasDrive("a/b"));
    EXPECT_FALSE(SameFileName("/a/Doc.txt", "/a/doc.txt"));
    EXPECT_TRUE(SameFileName("/a/doc.txt", "/a/doc.txt"));
}

TEST(Paths, ExpandAndFolders)
{
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString cwd = QDir::currentPath();
    EXPECT_EQ(ExpandFileName("x/../y/./z.txt"), cwd + "/y/z.txt");
    EXPECT_EQ(ExpandFileName("/a/b/../c/"), QStringLiteral("/a/c/"));
    QDir::setCurrent(old);
    EXPECT_TRUE(ForceDirectories(dir.filePath("p/q/r")));
    EXPECT_TRUE(DirectoryExists(dir.filePath("p/q/r")));
    EXPECT_FALSE(FileExists(dir.filePath("p/q")));

    qputenv("XDG_CONFIG_HOME", dir.filePath("cfg").toUtf8());
    qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
    EXPECT_EQ(ConfigFolder(), dir.filePath("cfg") + "/Quarvo/");
    EXPECT_EQ(TempFolder(), dir.filePath("cache") + "/Quarvo/tmp/");
    qputenv("QUARVO_SHARE_DIR", dir.filePath("share").toUtf8());
    EXPECT_EQ(ShareFolder(), dir.filePath("share") + "/");
    qunsetenv("QUARVO_SHARE_DIR");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CACHE_HOME");
    EXPECT_TRUE(DocumentsFolder().endsWith('/'));
}

} // namespace
