// The mail parser against Python's email package: a corpus of a few hundred
// mails made by the package (every transfer encoding, many charsets, parts
// three deep, RFC 2231 names, attached mails, LF and CR LF, broken mails) is
// read by the parser, its reading written as JSON and compared by the package
// (mailcorpus.py) with its own reading of the same files.
#include "capture/dialogs/mail/mailparse.h"
#include "capture/tools/internetdatetime.h"
#include "platform/runtime/datetime.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

QString corpusScript()
{
    return qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/capture/dialogs/mail/tests/mailcorpus.py");
}

QString runCorpusScript(const QStringList &arguments, int &exitCode)
{
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{corpusScript()} + arguments);
    if (!python.waitForFinished(300000)) {
        python.kill();
        python.waitForFinished();
        exitCode = -1;
        return QStringLiteral("python3 did not end");
    }
    exitCode = python.exitStatus() == QProcess::NormalExit ? python.exitCode() : -1;
    return QString::fromUtf8(python.readAll());
}

QJsonObject readingOf(const QString &name, const QByteArray &raw)
{
    RMailProperties mail;
    ParseMailText(raw, mail);
    QJsonObject o;
    o[QStringLiteral("file")] = name;
    o[QStringLiteral("subject")] = mail.Subject;
    o[QStringLiteral("from")] = mail.From;
    o[QStringLiteral("to")] = mail.To;
    o[QStringLiteral("text")] = mail.TextBody;
    o[QStringLiteral("html")] = mail.HtmlBody;
    o[QStringLiteral("attachments")] = QJsonArray::fromStringList(mail.AttachmentNames);
    const TDateTime date = InternetDateToDateTimeDef(mail.Date, 0);
    o[QStringLiteral("date")] = date == 0 ? QJsonValue() : QJsonValue(double(DateTimeToQt(date).toSecsSinceEpoch()));
    return o;
}

TEST(MailCorpus, ThePythonEmailPackageReadsTheSameValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString corpus = dir.filePath(QStringLiteral("mails"));
    int code = 0;
    const QString made = runCorpusScript({QStringLiteral("generate"), corpus, QStringLiteral("300")}, code);
    ASSERT_EQ(code, 0) << made.toStdString();
    QJsonArray readings;
    const QStringList files = QDir(corpus).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 300);
    for (const QString &name : files) {
        QFile f(corpus + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        readings.append(readingOf(name, f.readAll()));
    }
    const QString ours = dir.filePath(QStringLiteral("ours.json"));
    QFile out(ours);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(readings).toJson(QJsonDocument::Compact));
    out.close();
    const QString report = runCorpusScript({QStringLiteral("compare"), corpus, ours}, code);
    std::printf("%s\n", qPrintable(report.section(u'\n', 0, 0)));
    EXPECT_EQ(code, 0) << report.toStdString();
    EXPECT_TRUE(report.startsWith(QStringLiteral("compared"))) << report.toStdString();
}

} // namespace
