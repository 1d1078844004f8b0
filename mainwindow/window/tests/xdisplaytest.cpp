#include "xdisplaytest.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

bool onOwnXDisplay(bool sessionBus, const QStringList &neededPrograms, QString *skipReason)
{
    if (qEnvironmentVariable("QV_X_TEST_CHILD") == QLatin1String("1"))
        return true;
    QStringList needed = neededPrograms;
    needed << QStringLiteral("Xvfb");
    if (sessionBus)
        needed << QStringLiteral("dbus-run-session");
    for (const QString &program : needed)
        if (QStandardPaths::findExecutable(program).isEmpty()) {
            *skipReason = program + QStringLiteral(" is not installed");
            return false;
        }
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                                        QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb.waitForReadyRead(20000)) {
        ADD_FAILURE() << "Xvfb did not start";
        return false;
    }
    const QString display = QLatin1Char(':') + QString::fromLatin1(xvfb.readLine()).trimmed();
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_X_TEST_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    QStringList arguments{QCoreApplication::applicationFilePath(),
                          QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()))};
    QString program = arguments.takeFirst();
    if (sessionBus) {
        arguments.prepend(program);
        arguments.prepend(QStringLiteral("--"));
        program = QStringLiteral("dbus-run-session");
    }
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, arguments);
    const bool ended = child.waitForFinished(240000);
    if (!ended)
        child.kill();
    const QByteArray output = child.readAll();
    EXPECT_TRUE(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
    xvfb.kill();
    xvfb.waitForFinished(5000);
    return false;
}
