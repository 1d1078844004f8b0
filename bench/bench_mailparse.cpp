// The mail parser against Python's email package over the same corpus of
// mails made by the package (capture/dialogs/mail/tests/mailcorpus.py): each side
// reads every file and takes out the header values, the date, the text and
// HTML bodies and the attachment names. Ours is the median of three runs;
// Python's time is measured inside Python (without its start). The ratio is
// taken against the package as one writes it for speed: the compat32 policy
// with decode_header (bench/mailparse_compat32.py); the default policy, which
// builds header objects, is printed beside it.
//
//   bench_mailparse [MAILS (10000)] [FOLDER (a new temporary one)]
#include "capture/dialogs/mail/mailparse.h"
#include "capture/tools/internetdatetime.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

QString corpusScript()
{
    return QStringLiteral(QV_SOURCE_ROOT "/capture/dialogs/mail/tests/mailcorpus.py");
}

QString compat32Script()
{
    return QStringLiteral(QV_SOURCE_ROOT "/bench/mailparse_compat32.py");
}

QString runPython(const QStringList &arguments, const QString &script = corpusScript())
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{script} + arguments);
    python.waitForFinished(-1);
    return QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError()).trimmed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    QTemporaryDir temp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.filePath(QStringLiteral("mails"));
    if (QDir(folder).entryList({QStringLiteral("*.eml")}, QDir::Files).size() != count) {
        QElapsedTimer made;
        made.start();
        runPython({QStringLiteral("generate"), folder, QString::number(count)});
        std::printf("corpus of %d mails made in %.1f s\n", count, made.elapsed() / 1000.0);
    }
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
    qint64 bytes = 0;
    for (const QString &f : files)
        bytes += QFileInfo(folder + u'/' + f).size();
    std::printf("%lld mails, %.1f MB\n", qint64(files.size()), bytes / 1048576.0);

    QList<double> ours;
    qint64 checksum = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        for (const QString &name : files) {
            QFile f(folder + u'/' + name);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            RMailProperties mail;
            ParseMailText(f.readAll(), mail);
            const TDateTime date = InternetDateToDateTimeDef(mail.Date, 0);
            checksum += mail.Subject.size() + mail.TextBody.size() + mail.HtmlBody.size() + mail.AttachmentNames.size() + (date > 0);
        }
        ours << t.nsecsElapsed() / 1e9;
    }
    std::sort(ours.begin(), ours.end());
    const double python = runPython({folder}, compat32Script()).toDouble();
    const double pythonDefault = runPython({QStringLiteral("time"), folder}).toDouble();
    std::printf("ours %.3f s (runs %.3f %.3f %.3f, checksum %lld)\n", ours[1], ours[0], ours[1], ours[2], checksum);
    std::printf("Python's email package, compat32 policy and decode_header %.3f s (default policy %.3f s)\n", python,
                pythonDefault);
    std::printf("ours is %.1f times faster than compat32 (target: 10); %.1f times the default policy\n",
                ours[1] > 0 ? python / ours[1] : 0.0, ours[1] > 0 ? pythonDefault / ours[1] : 0.0);
    return 0;
}
