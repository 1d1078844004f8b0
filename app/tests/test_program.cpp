// The program as a new user starts it: the real binary on the offscreen
// platform with a fresh home folder. The first start creates the databases
// and shows the main window with the sample documents; the second start puts
// the window where it was and the grid's columns as they were. Pictures of
// the main window are kept in <build>/screenshots.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ProgramRun
{
    int exitCode = -1;
    QString output;
};

ProgramRun runProgram(const QTemporaryDir &home, const QString &screenshot)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "QUARVO_MACHINE_CONFIG", "QUARVO_SHARE_DIR"})
        env.remove(QString::fromLatin1(var));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUARVO_SCREENSHOT"), screenshot);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QV_PROGRAM), {});
    ProgramRun run;
    if (!program.waitForFinished(120000)) {
        program.kill();
        program.waitForFinished();
    }
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.output = QString::fromUtf8(program.readAllStandardOutput());
    return run;
}

QString userHive(const QTemporaryDir &home)
{
    QFile f(home.filePath(QStringLiteral(".config/Quarvo/registry-user.ini")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeUserHive(const QTemporaryDir &home, const QString &text)
{
    QFile f(home.filePath(QStringLiteral(".config/Quarvo/registry-user.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

} // namespace

TEST(Program, FirstStartShowsTheSampleDocumentsAndTheSecondRestoresTheWindow)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString shots = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(shots);

    const ProgramRun first = runProgram(home, shots + QStringLiteral("/program_first_start.png"));
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains(QStringLiteral("Hauptfenster: 10,10 "))) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains(QStringLiteral(": 5 Dokumente, "))) << first.output.toStdString();
    EXPECT_FALSE(first.output.contains(QStringLiteral("Meldung:"))) << first.output.toStdString();
    EXPECT_TRUE(QFile::exists(shots + QStringLiteral("/program_first_start.png")));

    // Closing stored the window's place and the grid; the user had moved the
    // window and widened a column.
    QString hive = userHive(home);
    ASSERT_TRUE(hive.contains(QStringLiteral("FormLeft=dword:10"))) << hive.left(2000).toStdString();
    ASSERT_TRUE(hive.contains(QStringLiteral("\\Component Settings\\FormMain.DBGridDoc]")));
    hive.replace(QStringLiteral("FormLeft=dword:10\n"), QStringLiteral("FormLeft=dword:60\n"));
    hive.replace(QStringLiteral("FormTop=dword:10\n"), QStringLiteral("FormTop=dword:50\n"));
    const QRegularExpression nameWidth(QStringLiteral("(\\\\Columns\\\\DocGridCol_NAME\\]\\n(?:[^\\[\\n]*\\n)*?Width=sz:)\\d+"));
    const QRegularExpressionMatch width = nameWidth.match(hive);
    ASSERT_TRUE(width.hasMatch());
    hive.replace(width.capturedStart(), width.capturedLength(), width.captured(1) + QStringLiteral("333"));
    writeUserHive(home, hive);

    const ProgramRun second = runProgram(home, shots + QStringLiteral("/program_second_start.png"));
    ASSERT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_TRUE(second.output.contains(QStringLiteral("Hauptfenster: 60,50 "))) << second.output.toStdString();
    EXPECT_TRUE(second.output.contains(QStringLiteral(": 5 Dokumente, "))) << second.output.toStdString();
    // The column kept its width through the second run (read, then stored again).
    EXPECT_TRUE(nameWidth.match(userHive(home)).captured(0).endsWith(QStringLiteral("Width=sz:333")));
}
