// admin.ini under stress, written through the dialog by real programs: two
// programs pressing "&Übernehmen" at once, a program killed (SIGKILL) while
// it writes, and a full or write-protected disk. admin.ini must always parse
// and hold one complete set of settings, or keep the old one with a message.
#include "optionsfixture.h"
#include "mainwindow/common/optionen.h"
#include "platform/db/tests/smalldisk.h"
#include "platform/runtime/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QThread>

namespace {

// "<common folder>|<marker>|<rounds>[|<marker the start must read>]"
constexpr char childVariable[] = "QV_OPTIONS_WRITER";

// The keys every write of the dialog sets from the marker: a file whose keys
// disagree is a mixture of two writes.
const std::pair<const char *, const char *> markedKeys[] = {
    {"Document", "DefaultFileName"}, {"Admin", "ErrorMessage"}, {"Import", "SoundFile"}, {"eMail", "SaveFormatEx"}};

// The marker the file holds, "" when it is missing; fails on a mixture.
QString markerOf(const QString &file)
{
    const TMemIniFile ini(file);
    QString marker;
    for (const auto &[section, key] : markedKeys) {
        const QString value = ini.ReadString(QLatin1String(section), QLatin1String(key), QString());
        if (value.isEmpty())
            continue;
        const QString m = value.section(u'|', 1, 1);
        if (!marker.isEmpty() && m != marker)
            return QStringLiteral("MIXED:") + marker + u'/' + m;
        marker = m;
    }
    // Every dialog write also keeps the file's other keys.
    if (ini.ReadString(QStringLiteral("Fremd"), QStringLiteral("Schluessel"), QString()) != QLatin1String("bleibt"))
        return QStringLiteral("LOST");
    return marker;
}

class OptionsReliability : public OptionsTest
{
protected:
    // killAt: a moment of the kill-point library ("rename:admin.ini"), "" for none.
    QProcess *startWriter(const QString &common, const QString &marker, int rounds, const QString &mustRead = {},
                          const QString &killAt = {})
    {
        auto *child = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QString job = common + u'|' + marker + u'|' + QString::number(rounds);
        if (!mustRead.isEmpty())
            job += u'|' + mustRead;
        env.insert(QLatin1String(childVariable), job);
        if (!killAt.isEmpty()) {
            env.insert(QStringLiteral("QV_KILL_AT"), killAt);
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_KILLPOINT_LIB));
        }
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=*OptionsWriterChild*")});
        return child;
    }
    void seedAdminIni()
    {
        TMemIniFile ini(adminIni());
        ini.WriteString(QStringLiteral("Fremd"), QStringLiteral("Schluessel"), QStringLiteral("bleibt"));
        ini.UpdateFile();
    }
};
INSTANTIATE_TEST_SUITE_P(Standard, OptionsReliability, ::testing::Values(TTestDriver::Standard),
                         [](const ::testing::TestParamInfo<TTestDriver> &i) { return testDriverLabel(i.param); });

// Runs only as a program started by the tests below: presses "&Übernehmen"
// again and again with the marker in every marked key.
TEST_P(OptionsReliability, OptionsWriterChild)
{
    const QStringList job = qEnvironmentVariable(childVariable).split(u'|');
    if (job.size() != 3 && job.size() != 4)
        GTEST_SKIP() << "runs only as a program of the admin.ini tests";
    CurrCfg.CommonFilesPath = job.at(0);
    DefaultCfg.CommonFilesPath = job.at(0);
    if (job.size() == 4) {
        // A start of the program: the settings come from the common admin.ini.
        ApplyAdminIni(job.at(0) + QStringLiteral("admin.ini"));
        AdminCfg.DefaultFilePath = folder() + QStringLiteral("Dokumente/");
    }
    TFormOptions &d = showDialog();
    if (job.size() == 4) {
        ASSERT_EQ(d.EditErrorMessage->text().section(u'|', 1, 1), job.at(3));
    }
    DialogAnswerer dialogs;
    const int rounds = job.at(2).toInt();
    for (int i = 0; i < rounds || rounds == 0; ++i) {
        const QString value = QStringLiteral("%1|%2|%3").arg(i).arg(job.at(1)).arg(i);
        d.EditDefaultFileName->setText(value);
        d.EditErrorMessage->setText(value);
        d.EditImpSoundFile->setText(value);
        d.EditOtherSaveFormat->setText(u'.' + value);
        d.UebernehmenBtn->click();
        ASSERT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    }
}

TEST_P(OptionsReliability, TwoProgramsApplyingTogetherLeaveOneCompleteSet)
{
    seedAdminIni();
    std::unique_ptr<QProcess> a(startWriter(commonFolder(), QStringLiteral("A"), 400));
    std::unique_ptr<QProcess> b(startWriter(commonFolder(), QStringLiteral("B"), 400));
    // Meanwhile every read finds a whole file of one program.
    int reads = 0;
    while (a->state() != QProcess::NotRunning || b->state() != QProcess::NotRunning) {
        const QString marker = markerOf(adminIni());
        ASSERT_TRUE(marker.isEmpty() || marker == QLatin1String("A") || marker == QLatin1String("B")) << marker.toStdString();
        ++reads;
        a->waitForFinished(5);
        b->waitForFinished(5);
    }
    for (QProcess *p : {a.get(), b.get()}) {
        ASSERT_EQ(p->exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(p->exitCode(), 0) << p->readAll().right(2000).toStdString();
    }
    const QString marker = markerOf(adminIni());
    EXPECT_TRUE(marker == QLatin1String("A") || marker == QLatin1String("B")) << marker.toStdString();
    EXPECT_GT(reads, 0);
    // Python reads it too, every section and key once.
    const QStringList values = configParserValues(adminIni());
    EXPECT_TRUE(values.contains(QStringLiteral("Fremd/Schluessel=bleibt"))) << values.join(u'\n').toStdString();
    EXPECT_TRUE(values.contains(QStringLiteral("Document/DefaultFileName=399|") + marker + QStringLiteral("|399")))
        << values.join(u'\n').toStdString();
}

TEST_P(OptionsReliability, AProgramKilledWhileWritingLeavesTheOldOrTheNewFile)
{
    seedAdminIni();
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const QString marker = QStringLiteral("K%1").arg(round);
        std::unique_ptr<QProcess> child(startWriter(commonFolder(), marker, 0));
        ASSERT_TRUE(child->waitForStarted());
        // Until it has written once, then at a moment of its writing.
        QElapsedTimer timer;
        timer.start();
        while (markerOf(adminIni()) != marker && timer.elapsed() < 60000)
            QThread::msleep(5);
        ASSERT_EQ(markerOf(adminIni()), marker);
        QThread::msleep(QRandomGenerator::global()->bounded(1, 40));
        child->kill();   // SIGKILL
        ASSERT_TRUE(child->waitForFinished());
        EXPECT_EQ(markerOf(adminIni()), marker);
    }
}

// Killed right before and right after the written file takes admin.ini's
// place: the old file with the whole new one beside it, or the new file; the
// next start reads admin.ini alone and writes over it.
TEST_P(OptionsReliability, AProgramKilledAtTheRenameLeavesTheOldOrTheNewFileForTheNextStart)
{
    seedAdminIni();
    const auto readAll = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto runWriter = [&](const QString &marker, const QString &mustRead, const QString &killAt) {
        std::unique_ptr<QProcess> child(startWriter(commonFolder(), marker, 1, mustRead, killAt));
        EXPECT_TRUE(child->waitForFinished(120000));
        return std::pair{child->exitStatus() == QProcess::CrashExit ? -9 : child->exitCode(), child->readAll()};
    };
    const auto leftovers = [&] {
        return QDir(commonFolder()).entryList({QStringLiteral("admin.ini.*")}, QDir::Files | QDir::Hidden);
    };
    ASSERT_EQ(runWriter(QStringLiteral("OLD"), {}, {}).first, 0);
    const QByteArray old = readAll(adminIni());
    ASSERT_EQ(markerOf(adminIni()), QStringLiteral("OLD"));

    struct Case
    {
        const char *killAt;
        const char *left;   // the marker admin.ini holds afterwards
        int temporaries;    // written files left beside it
    };
    for (const Case c : {Case{"rename:admin.ini", "OLD", 1}, Case{"renamed:admin.ini", "NEW", 0}}) {
        SCOPED_TRACE(c.killAt);
        {
            QFile f(adminIni());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(old);
        }
        const auto [killed, output] = runWriter(QStringLiteral("NEW"), QStringLiteral("OLD"), QLatin1String(c.killAt));
        ASSERT_EQ(killed, -9) << output.right(2000).toStdString();
        EXPECT_EQ(markerOf(adminIni()), QLatin1String(c.left));
        if (QLatin1String(c.left) == QLatin1String("OLD")) {
            EXPECT_EQ(readAll(adminIni()), old);
        }
        const QStringList temporaries = leftovers();
        ASSERT_EQ(temporaries.size(), c.temporaries) << temporaries.join(u' ').toStdString();
        // What was left beside it is the whole new file, never a part.
        for (const QString &t : temporaries)
            EXPECT_EQ(markerOf(commonFolder() + t), QStringLiteral("NEW"));

        // The next start finds the settings of admin.ini, not those beside it, and replaces it.
        const auto [code, next] = runWriter(QStringLiteral("NEXT"), QLatin1String(c.left), {});
        ASSERT_EQ(code, 0) << next.right(2000).toStdString();
        ASSERT_TRUE(next.contains("[  PASSED  ] 1 test")) << next.right(2000).toStdString();
        EXPECT_EQ(markerOf(adminIni()), QStringLiteral("NEXT"));
        const QStringList values = configParserValues(adminIni());
        EXPECT_TRUE(values.contains(QStringLiteral("Admin/ErrorMessage=0|NEXT|0"))) << values.join(u'\n').toStdString();
        // Its write removed what the killed one left.
        EXPECT_EQ(leftovers(), QStringList());
    }
    // A power cut at any moment leaves the old file or the whole new one: the
    // new file is on the disk before it takes the name, its folder entry after.
    const auto [code, said] = runWriter(QStringLiteral("SYNCED"), QStringLiteral("NEXT"), QStringLiteral("powercut:admin.ini"));
    EXPECT_EQ(code, 0) << said.right(2000).toStdString();
    EXPECT_EQ(markerOf(adminIni()), QStringLiteral("SYNCED"));
}

TEST_P(OptionsReliability, AFullOrWriteProtectedDiskShowsPathAndCauseAndKeepsTheOldFile)
{
    TSmallDisk disk(512);
    if (!disk.ok())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString common = disk.path() + u'/';
    const QString file = common + QStringLiteral("admin.ini");
    {
        TMemIniFile ini(file);
        ini.WriteString(QStringLiteral("Document"), QStringLiteral("DefaultFileName"), QStringLiteral("alt.doc"));
        ini.UpdateFile();
    }
    const QByteArray before = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    CurrCfg.CommonFilesPath = common;
    DefaultCfg.CommonFilesPath = common;
    disk.fill(QStringLiteral("ballast"));
    for (const char *state : {"full", "write-protected"}) {
        SCOPED_TRACE(state);
        if (QLatin1String(state) == QLatin1String("write-protected")) {
            QFile::remove(common + QStringLiteral("ballast"));
            ASSERT_TRUE(disk.setReadOnly());
        }
        TFormOptions &d = showDialog();
        DialogAnswerer dialogs({mrOk});
        d.EditDefaultFileName->setText(QStringLiteral("neu.doc"));
        d.OkBitBtn->click();
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_TRUE(dialogs.texts().at(0).contains(file)) << dialogs.texts().at(0).toStdString();
        EXPECT_TRUE(dialogs.texts().at(0).contains(QStringLiteral("kann nicht geschrieben werden")))
            << dialogs.texts().at(0).toStdString();
        EXPECT_TRUE(d.isVisible());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        EXPECT_EQ(QDir(common).entryList(QDir::Files).filter(QStringLiteral("admin.ini")), QStringList{QStringLiteral("admin.ini")});
    }
}

// A write-protected admin.ini or access file (no write right, as the
// read-only attribute leaves it): OK names the file and the cause, the
// dialog stays open and the file keeps its bytes.
TEST_P(OptionsReliability, AWriteProtectedAdminIniOrAccessFileIsReportedAndKept)
{
    const QString qvp = folder() + QStringLiteral("archiv.qvp");
    {
        TMemIniFile ini(qvp);
        ini.WriteString(QStringLiteral("DocDB"), QStringLiteral("Path"), folder());
        ini.WriteInteger(QStringLiteral("FullTextIndex"), QStringLiteral("CreateMode"), 1);
        ini.UpdateFile();
    }
    seedAdminIni();
    CurrCfg.DocDbFile = qvp;
    const auto bytesOf = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    struct Case
    {
        const char *what;
        QString file;
        const char *message;
    };
    const Case cases[] = {
        {"access file", qvp, "Der Volltextindex-Modus konnte nicht in \""},
        {"admin.ini", adminIni(), "Die Einstellungen konnten nicht in \""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = bytesOf(c.file);
        ASSERT_TRUE(QFile::setPermissions(c.file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        TFormOptions &d = showDialog();
        DialogAnswerer dialogs({mrOk});
        d.EditErrorMessage->setText(QStringLiteral("gesperrt"));
        d.CoBoxFtiCreateMode->setCurrentIndex(0);
        d.OkBitBtn->click();
        ASSERT_EQ(dialogs.requests().size(), 1) << dialogs.texts().join(u'|').toStdString();
        const QString text = dialogs.texts().at(0);
        EXPECT_TRUE(text.startsWith(QLatin1String(c.message)) && text.contains(c.file) && text.contains(QStringLiteral("schreibgeschützt")))
            << text.toStdString();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(bytesOf(c.file), before);
        ASSERT_TRUE(QFile::setPermissions(c.file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        CurrCfg.FtiCreateMode = 1;
    }
    EXPECT_EQ(QDir(commonFolder()).entryList({QStringLiteral("admin.ini*")}, QDir::Files), QStringList{QStringLiteral("admin.ini")})
        << "no temporary file left";
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("archiv.qvp*")}, QDir::Files), QStringList{QStringLiteral("archiv.qvp")});
}

} // namespace
