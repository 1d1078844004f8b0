// The index server's services on the user's service manager, with a
// recording systemctl on the PATH (no manager runs on test machines): what
// is asked of systemctl, the unit file written (checked by systemd-analyze
// where installed), and the messages.
#include "foundation/base/ntservice.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/shell/systemctl.h"
#include "tests/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// systemctl as the tests need it: records each call's arguments, answers
// "show" from a state file per unit and changes that file as start, stop,
// freeze and thaw would.
const char *const standIn = R"(#!/bin/sh
echo "$*" >> "$QV_SYSTEMCTL_DIR/calls"
unit=""; verb=""
for a in "$@"; do
  case "$a" in --*) ;; *) if [ -z "$verb" ]; then verb="$a"; else unit="$a"; fi ;; esac
done
state="$QV_SYSTEMCTL_DIR/$unit.state"
case "$verb" in
  show)
    if [ -f "$state" ]; then cat "$state"; else printf 'LoadState=not-found\nActiveState=inactive\nSubState=dead\nFreezerState=running\n'; fi ;;
  start) printf 'LoadState=loaded\nActiveState=active\nSubState=running\nFreezerState=running\n' > "$state" ;;
  stop) printf 'LoadState=loaded\nActiveState=inactive\nSubState=dead\nFreezerState=running\n' > "$state" ;;
  freeze) sed -i 's/FreezerState=.*/FreezerState=frozen/' "$state" ;;
  thaw) sed -i 's/FreezerState=.*/FreezerState=running/' "$state" ;;
  enable) printf 'LoadState=loaded\nActiveState=inactive\nSubState=dead\nFreezerState=running\n' > "$state" ;;
  disable) rm -f "$state" ;;
esac
exit 0
)";

class NtService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedPath = qgetenv("PATH");
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        writeFile(m_dir.filePath("bin/systemctl"), standIn);
        QFile::setPermissions(m_dir.filePath("bin/systemctl"), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner);
        qputenv("PATH", QFile::encodeName(m_dir.filePath("bin")) + ':' + m_savedPath);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
        qputenv("QV_SYSTEMCTL_DIR", QFile::encodeName(m_dir.path()));
    }
    void TearDown() override
    {
        qputenv("PATH", m_savedPath);
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
    }
    QStringList calls() const
    {
        return QString::fromUtf8(readFile(m_dir.filePath("calls"))).split(u'\n', Qt::SkipEmptyParts);
    }
    void setState(const char *unit, const char *text) { writeFile(m_dir.filePath(QStringLiteral("%1.service.state").arg(QLatin1String(unit))), text); }

    QTemporaryDir m_dir;
    QByteArray m_savedPath, m_savedConfig;
};

} // namespace

TEST_F(NtService, AMissingUnitIsReportedAsNotInstalled)
{
    DialogAnswerer dialogs;
    EXPECT_FALSE(ControlNtService(QString(), QStringLiteral("qvServiceIndexer"), nscStart));
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(dialogs.requests().at(0).text, QStringLiteral("Fehler OpenService, ist der Dienst \"qvServiceIndexer\" installiert?"));
    EXPECT_EQ(ShowServiceState(QString(), QStringLiteral("qvServiceDirwatch")), 0);
    EXPECT_EQ(dialogs.requests().at(1).text,
              QStringLiteral("Der NT-Dienst \"qvServiceDirwatch\" scheint nicht installiert, Fehlermeldung:\rDer Service ist nicht installiert."));
    EXPECT_EQ(calls().size(), 2) << "only asked, nothing started";
}

TEST_F(NtService, InstallingWritesASoundUnitWithoutThePasswordAndEnablesIt)
{
    DialogAnswerer dialogs;
    const QString program = m_dir.filePath("Corvane Server/qvindexer");
    writeFile(program, "#!/bin/sh\n");
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(InstallNtService(QStringLiteral("qvServiceIndexer"), QString(), program, QStringLiteral("geheim%1"),
                                 QStringLiteral(".\\corvane"), QStringLiteral("Quarvo Corvane")));
    const QString unit = NtServiceUnitFile(QStringLiteral("qvServiceIndexer"));
    EXPECT_EQ(unit, m_dir.filePath("config/systemd/user/qvServiceIndexer.service"));
    const QByteArray text = readFile(unit);
    EXPECT_FALSE(text.contains("geheim")) << "the password went into the unit";
    EXPECT_TRUE(text.contains("Description=Quarvo Corvane\n"));
    EXPECT_TRUE(text.contains(("ExecStart=\"" + program + "\"\n").toUtf8())) << text.constData();
    EXPECT_EQ(calls(), (QStringList{"--user --no-pager daemon-reload", "--user --no-pager enable qvServiceIndexer.service"}));
    EXPECT_EQ(shell::verifyUnitFile(unit), QString()) << "systemd-analyze finds fault with the unit";
    EXPECT_EQ(dialogs.requests().size(), 0);

    // Twice: refused, the unit stays as it was.
    EXPECT_FALSE(InstallNtService(QStringLiteral("qvServiceIndexer"), QString(), QStringLiteral("/anders"), {}, {}, QStringLiteral("x")));
    EXPECT_EQ(dialogs.requests().at(0).text, QStringLiteral("qvServiceIndexer: Der Service ist bereits installiert."));
    EXPECT_EQ(readFile(unit), text);

    // On a server: the state can be asked there, installing only here.
    EXPECT_FALSE(InstallNtService(QStringLiteral("qvServiceDirwatch"), QStringLiteral("server1"), program, {}, {}, QStringLiteral("x")));
    EXPECT_TRUE(dialogs.requests().at(1).text.startsWith(QStringLiteral("Dienste können nur auf diesem Computer installiert werden")));
    QueryServiceState(QStringLiteral("server1"), QStringLiteral("qvServiceDirwatch"));
    EXPECT_TRUE(calls().last().startsWith(QStringLiteral("--user --no-pager --host=server1 show "))) << qPrintable(calls().last());

    ASSERT_TRUE(UninstallNtService(QString(), QStringLiteral("qvServiceIndexer")));
    EXPECT_FALSE(QFile::exists(unit));
    EXPECT_FALSE(UninstallNtService(QString(), QStringLiteral("qvServiceIndexer")));
    EXPECT_EQ(dialogs.requests().last().text, QStringLiteral("qvServiceIndexer: Der Service ist nicht installiert."));
}

TEST_F(NtService, ControlCodesStartStopFreezeAndThaw)
{
    DialogAnswerer dialogs;
    setState("qvServiceIndexer", "LoadState=loaded\nActiveState=inactive\nSubState=dead\nFreezerState=running\n");
    const struct { int code; const char *verb; int state; } steps[] = {
        {nscStart, "start", nssRunning}, {nscPause, "freeze", nssPaused}, {nscContinue, "thaw", nssRunning}, {nscStop, "stop", nssStopped},
    };
    for (const auto &s : steps) {
        ASSERT_TRUE(ControlNtService(QString(), QStringLiteral("qvServiceIndexer"), s.code)) << s.verb;
        EXPECT_EQ(calls().last(), QStringLiteral("--user --no-pager %1 qvServiceIndexer.service").arg(QLatin1String(s.verb)));
        EXPECT_EQ(QueryServiceState(QString(), QStringLiteral("qvServiceIndexer")), s.state) << s.verb;
    }
    EXPECT_EQ(dialogs.requests().size(), 0);
    // Started twice; paused while stopped.
    ASSERT_TRUE(ControlNtService(QString(), QStringLiteral("qvServiceIndexer"), nscStart));
    EXPECT_FALSE(ControlNtService(QString(), QStringLiteral("qvServiceIndexer"), nscStart));
    EXPECT_EQ(dialogs.requests().last().text, QStringLiteral("qvServiceIndexer: An instance of the service is already running."));
    ASSERT_TRUE(ControlNtService(QString(), QStringLiteral("qvServiceIndexer"), nscStop));
    EXPECT_FALSE(ControlNtService(QString(), QStringLiteral("qvServiceIndexer"), nscPause));
    EXPECT_EQ(dialogs.requests().last().text, QStringLiteral("qvServiceIndexer: The service has not been started."));

    const struct { const char *state; const char *text; } shown[] = {
        {"ActiveState=active\nFreezerState=running", "wird ausgeführt (SERVICE_RUNNING)."},
        {"ActiveState=inactive\nFreezerState=running", "ist beendet (SERVICE_STOPPED)."},
        {"ActiveState=failed\nFreezerState=running", "ist beendet (SERVICE_STOPPED)."},
        {"ActiveState=activating\nFreezerState=running", "wird gerade gestartet (SERVICE_START_PENDING)."},
        {"ActiveState=deactivating\nFreezerState=running", "wird gerade beendet (SERVICE_STOP_PENDING)."},
        {"ActiveState=active\nFreezerState=frozen", "ist angehalten (SERVICE_PAUSED)."},
        {"ActiveState=active\nFreezerState=freezing", "wird gerade angehalten (SERVICE_PAUSE_PENDING)."},
        {"ActiveState=active\nFreezerState=thawing", "wird gerade fortgesetzt (SERVICE_CONTINUE_PENDING)."},
        {"ActiveState=maintenance\nFreezerState=running", ""},
    };
    for (const auto &s : shown) {
        setState("qvServiceDirwatch", (QByteArray("LoadState=loaded\n") + s.state + '\n').constData());
        ShowServiceState(QString(), QStringLiteral("qvServiceDirwatch"));
        EXPECT_EQ(dialogs.requests().last().text,
                  QStringLiteral("Der NT-Dienst \"qvServiceDirwatch\" auf \"localhost\" ") + QString::fromUtf8(s.text));
    }
}

TEST_F(NtService, WithoutSystemctlEveryFunctionSaysSo)
{
    DialogAnswerer dialogs;
    qputenv("PATH", QFile::encodeName(m_dir.filePath("leer")));
    EXPECT_EQ(ShowServiceState(QString(), QStringLiteral("qvServiceIndexer")), 0);
    EXPECT_FALSE(ControlNtService(QString(), QStringLiteral("qvServiceIndexer"), nscStop));
    ASSERT_EQ(dialogs.requests().size(), 2);
    for (const DialogRequest &r : dialogs.requests())
        EXPECT_EQ(r.text, QStringLiteral("Keine Verbindung zum ServiceManager: systemctl ist auf diesem Computer nicht vorhanden."));
}

// A power cut right after the install leaves the whole unit or none: the
// unit's bytes are on the disk before it takes its name, and its folder entry
// after (the child program, this test program, dies where a power cut would
// lose the file: tests/killpoint.c).
TEST_F(NtService, InstallingInAChildProgram)
{
    if (qEnvironmentVariableIsEmpty("QV_NTSERVICE_CHILD"))
        GTEST_SKIP() << "started by NtService.TheUnitIsOnTheDiskWhenTheInstallEnds";
    const QString program = QString::fromLocal8Bit(qgetenv("QV_NTSERVICE_CHILD"));
    qputenv("XDG_CONFIG_HOME", qgetenv("QV_NTSERVICE_CONFIG"));   // the unit where the test looks
    ASSERT_TRUE(InstallNtService(QStringLiteral("qvServiceIndexer"), QString(), program, {}, {}, QStringLiteral("Quarvo Corvane")));
}

TEST_F(NtService, TheUnitIsOnTheDiskWhenTheInstallEnds)
{
    const QString program = m_dir.filePath("qvindexer");
    writeFile(program, "#!/bin/sh\n");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_NTSERVICE_CHILD"), program);
    env.insert(QStringLiteral("QV_NTSERVICE_CONFIG"), m_dir.filePath("config"));
    env.insert(QStringLiteral("QV_KILL_AT"), QStringLiteral("powercut:.service"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_KILLPOINT_LIB));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=NtService.InstallingInAChildProgram")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "a power cut would have lost the unit\n" << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_TRUE(readFile(NtServiceUnitFile(QStringLiteral("qvServiceIndexer"))).contains("Description=Quarvo Corvane\n"));
}
