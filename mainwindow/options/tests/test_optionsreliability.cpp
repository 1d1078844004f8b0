// admin.ini under stress, written through the dialog by real programs: two
// programs pressing "&Übernehmen" at once, a program killed (SIGKILL) while
// it writes, and a full or write-protected disk. admin.ini must always parse
// and hold one complete set of settings, or keep the old one with a message.
#include "optionsfixture.h"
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

constexpr char childVariable[] = "QV_OPTIONS_WRITER";   // "<common folder>|<marker>|<rounds>"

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
    QProcess *startWriter(const QString &common, const QString &marker, int rounds)
    {
        auto *child = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(childVariable), common + u'|' + marker + u'|' + QString::number(rounds));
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
    if (job.size() != 3)
        GTEST_SKIP() << "runs only as a program of the admin.ini tests";
    CurrCfg.CommonFilesPath = job.at(0);
    DefaultCfg.CommonFilesPath = job.at(0);
    TFormOptions &d = showDialog();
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

} // namespace
