// The words of document files: side files, chunked reading with words across
// the chunk border, the read limit, raw bytes, HTML without its tags, the
// temporary text files of the converters and a converter that hangs.
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftifiles.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FtiFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = {CurrCfg.CommonFilesPath, TempPath, FtiCfg};
        CurrCfg.CommonFilesPath = m_dir.path() + u'/';   // the error log; no stop words
        TempPath = m_dir.filePath(QStringLiteral("temp")) + u'/';
        QDir().mkpath(TempPath);
        FtiCfg = TFtiCfgRec();
        SetWordChars(FtiCfg.IgnoreDigits);
    }
    void TearDown() override
    {
        qputenv("PATH", m_savedPath);
        CurrCfg.CommonFilesPath = m_saved.common;
        TempPath = m_saved.temp;
        FtiCfg = m_saved.fti;
    }
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QStringList wordsOf(const QString &fileName)
    {
        QString list = QStringLiteral(".");
        ExtractFileText(fileName, list);
        return WordListWords(list);
    }
    // A program of that name found first on PATH, running the shell script.
    void fakeProgram(const QString &name, const QString &script)
    {
        const QString bin = m_dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        const QString path = bin + u'/' + name;
        write(QStringLiteral("bin/") + name, "#!/bin/sh\n" + script.toUtf8() + '\n');
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin) + ':' + m_savedPath);
    }
    QString errorLog() const { return ReadTextFile(m_dir.filePath(QStringLiteral("Error.log"))); }
    QStringList tempFiles() const { return QDir(TempPath).entryList(QDir::Files); }

    QTemporaryDir m_dir;
    QByteArray m_savedPath = qgetenv("PATH");
    struct
    {
        QString common, temp;
        TFtiCfgRec fti;
    } m_saved;
};

// Filler without words: blanks and punctuation.
QByteArray filler(qsizetype bytes)
{
    QByteArray b;
    while (b.size() < bytes)
        b += ", . ; ";
    b.truncate(bytes);
    return b;
}

TEST_F(FtiFiles, AWordAcrossTheChunkBorderIsFoundOnceAndWhole)
{
    // "grenzwort" begins four bytes before the first megabyte ends.
    const QByteArray bytes = filler(1048576 - 4) + "Grenzwort " + filler(2000) + "Schluss";
    FtiCfg.MaxFileSize = 0;
    EXPECT_EQ(wordsOf(write(QStringLiteral("grenze.txt"), bytes)), QStringList({"grenzwort", "schluss"}));
}

TEST_F(FtiFiles, OnlyTheFirstMegabytesOfALargeFileAreRead)
{
    // Words at the start, before and after the 2 MB limit, and one cut by it.
    QByteArray bytes = "Anfang " + filler(1500000) + "Mittelwort ";
    bytes += filler(2 * 1048576 - 3 - bytes.size()) + "Randwort " + filler(800000) + "Spaetwort ";
    bytes += filler(5 * 1048576 - bytes.size());
    ASSERT_EQ(bytes.size(), 5 * 1048576);
    const QString file = write(QStringLiteral("gross.txt"), bytes);
    FtiCfg.MaxFileSize = 2;
    EXPECT_EQ(wordsOf(file), QStringList({"anfang", "mittelwort", "randwort"}));
    FtiCfg.MaxFileSize = 0;
    EXPECT_EQ(wordsOf(file), QStringList({"anfang", "mittelwort", "randwort", "spaetwort"}));
}

TEST_F(FtiFiles, KindsOfFiles)
{
    FtiCfg.OleToTxt = false;
    static const char rawDoc[] = "\xD0\xCF\x11\xE0\x00\x01" "Angebot\xFF\x00\x02" "Lieferung\x00\x00";
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QStringList words;
    };
    const Case cases[] = {
        // Raw bytes: words standing in plain text, the rest separates them.
        {"brief.doc", QByteArray(rawDoc, sizeof(rawDoc) - 1), {"angebot", "lieferung"}},
        // Umlauts in UTF-8 and in Windows-1252.
        {"utf8.txt", "Gr\xC3\xBC\xC3\x9F" "e aus M\xC3\xBCnchen", {"gruesse", "muenchen"}},
        {"ansi.txt", "Gr\xFC\xDF" "e aus M\xFC" "nchen", {"gruesse", "muenchen"}},
        // HTML without tags, head and script.
        {"seite.htm",
         "<html><head><title>Kopftitel</title></head><body><script>skriptwort()</script>"
         "<p class=\"absatzklasse\">Rechnung <b>Betrag</b></p></body></html>",
         {"rechnung", "betrag"}},
        {"leer.txt", "", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wordsOf(write(QString::fromLatin1(c.name), c.bytes)), c.words) << c.name;
    QString list = QStringLiteral(".");
    EXPECT_THROW(ExtractFileText(m_dir.filePath(QStringLiteral("fehlt.txt")), list), EInOutError);
    EXPECT_EQ(list, QStringLiteral("."));
}

TEST_F(FtiFiles, ASideFileComesFirstAndIsDeletedWhenSet)
{
    const QString drawing = write(QStringLiteral("plan.dwg"), "binary");
    for (const bool deleteIt : {true, false}) {
        FtiCfg.DeleteQvftiFile = deleteIt;
        write(QStringLiteral("plan.dwg.qvfti"), ".mauer.fenster.");
        QString list = QStringLiteral(".neubau.mauer.");
        ReadQvftiFile(drawing, list);
        EXPECT_EQ(list, QStringLiteral(".mauer.fenster.neubau."));
        EXPECT_EQ(QFile::exists(drawing + QStringLiteral(".qvfti")), !deleteIt);
    }
}

// The converter's text goes through a temporary file, removed afterwards
// when DeleteQvftiFile is on.
TEST_F(FtiFiles, TheConvertersTemporaryFileIsRemovedWhenSet)
{
    fakeProgram(QStringLiteral("antiword"), QStringLiteral("echo Konvertiert Wordtext"));
    const QString doc = write(QStringLiteral("brief.doc"), "Rohbytes");
    for (const bool deleteIt : {true, false}) {
        FtiCfg.DeleteQvftiFile = deleteIt;
        EXPECT_EQ(wordsOf(doc), QStringList({"konvertiert", "wordtext"}));
        EXPECT_EQ(tempFiles().size(), deleteIt ? 0 : 1) << tempFiles().join(u' ').toStdString();
    }
}

// A converter that hangs is stopped at the time limit: the file's raw bytes
// are read instead and the failure is logged once.
TEST_F(FtiFiles, AHangingConverterIsStoppedAndTheRawBytesAreRead)
{
    fakeProgram(QStringLiteral("antiword"), QStringLiteral("sleep 60"));
    fakeProgram(QStringLiteral("catdoc"), QStringLiteral("sleep 60"));
    FtiCfg.ConverterTimeout = 1;
    const QString doc = write(QStringLiteral("brief.doc"), QByteArray("\x00\x01Rohtext\x00", 10));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(wordsOf(doc), QStringList({"rohtext"}));
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(errorLog().count(QStringLiteral("Word-Datei konnte zur Indexierung nicht in Textdatei konvertiert werden")), 1);
    EXPECT_TRUE(tempFiles().isEmpty());
}

// A FIFO, a device or a folder under a document's name: nothing waits on it
// and nothing is read, the record keeps its own words and the error log
// says why. Each extraction runs beside the test, which opens a FIFO for
// writing when it waits on it anyway, so that a fault fails instead of hanging.
TEST_F(FtiFiles, OnlyRegularFilesAreRead)
{
    struct Case
    {
        const char *name;
        const char *kind;   // FIFO, device link, folder
    } const cases[] = {
        {"rohr.txt", "fifo"}, {"rohr.pdf", "fifo"}, {"rohr.msg", "fifo"}, {"rohr.doc", "fifo"},
        {"null.txt", "zero"}, {"ordner.txt", "folder"},
    };
    FtiCfg.MaxFileSize = 0;   // the whole file: a device would never end
    for (const Case &c : cases) {
        const QString path = m_dir.filePath(QString::fromLatin1(c.name));
        const QByteArray local = QFile::encodeName(path);
        if (qstrcmp(c.kind, "fifo") == 0)
            ASSERT_EQ(::mkfifo(local.constData(), 0600), 0);
        else if (qstrcmp(c.kind, "zero") == 0)
            ASSERT_EQ(::symlink("/dev/zero", local.constData()), 0);
        else
            ASSERT_TRUE(QDir().mkpath(path));
        QFile::remove(m_dir.filePath(QStringLiteral("Error.log")));
        auto extraction = std::async(std::launch::async, [path] {
            QString list = QStringLiteral(".angebot.");
            ExtractFileText(path, list);
            return list;
        });
        if (extraction.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << c.name << ": the extraction waits on the file";
            if (qstrcmp(c.kind, "fifo") != 0)
                std::abort();   // a device read cannot be stopped from here
            const int writer = ::open(local.constData(), O_WRONLY);
            ::close(writer);
        }
        EXPECT_EQ(extraction.get(), QStringLiteral(".angebot.")) << c.name;
        EXPECT_TRUE(errorLog().contains(QStringLiteral("ist keine gewöhnliche Datei"))) << c.name << errorLog().toStdString();
        EXPECT_TRUE(errorLog().contains(path)) << c.name;
    }

    // A FIFO as the side file of ready words: left alone, and logged.
    const QString drawing = write(QStringLiteral("plan.dwg"), "binary");
    ASSERT_EQ(::mkfifo(QFile::encodeName(drawing + QStringLiteral(".qvfti")).constData(), 0600), 0);
    auto side = std::async(std::launch::async, [drawing] {
        QString list = QStringLiteral(".neubau.");
        ReadQvftiFile(drawing, list);
        return list;
    });
    ASSERT_EQ(side.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the side file is waited on";
    EXPECT_EQ(side.get(), QStringLiteral(".neubau."));
    EXPECT_TRUE(QFileInfo::exists(drawing + QStringLiteral(".qvfti")));

    // A regular file behind a link is read; with a limit, no more than it.
    FtiCfg.MaxFileSize = 1;
    const QString text = write(QStringLiteral("gross.txt"), "Anfang " + filler(3 * 1048576) + " Ende");
    ASSERT_EQ(::symlink(QFile::encodeName(text).constData(), QFile::encodeName(m_dir.filePath("link.txt")).constData()), 0);
    EXPECT_EQ(wordsOf(m_dir.filePath(QStringLiteral("link.txt"))), QStringList{"anfang"});
}

} // namespace
