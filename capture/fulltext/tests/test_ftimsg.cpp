// Outlook message files: the test writes a small compound file with the
// message's parts (as a mail program stores them) and reads its words back,
// alone and through the indexing of a document file.
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftifiles.h"
#include "capture/fulltext/ftilists.h"
#include "capture/fulltext/ftimsg.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/runtime/textcodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringEncoder>
#include <QProcess>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>

namespace {

struct TProperty
{
    const char *stream;   // "__substg1.0_..." name
    QString value;
};

QByteArray utf16(const QString &s)
{
    return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

void writeStream(GsfOutfile *storage, const char *name, const QByteArray &bytes)
{
    GsfOutput *stream = gsf_outfile_new_child(storage, name, FALSE);
    ASSERT_TRUE(stream);
    gsf_output_write(stream, size_t(bytes.size()), reinterpret_cast<const guint8 *>(bytes.constData()));
    gsf_output_close(stream);
    g_object_unref(stream);
}

// A message with UTF-16 and 8-bit properties and two recipient storages.
void writeMessage(const QString &fileName)
{
    GError *error = nullptr;
    GsfOutput *sink = gsf_output_stdio_new(QFile::encodeName(fileName).constData(), &error);
    ASSERT_TRUE(sink) << (error ? error->message : "");
    GsfOutfile *message = gsf_outfile_msole_new(sink);
    writeStream(message, "__substg1.0_0037001F", utf16(QStringLiteral("Angebot Gewächshaus")));
    writeStream(message, "__substg1.0_0C1A001E", EncodeWindows1252(QStringLiteral("Jürgen Absender")));
    writeStream(message, "__substg1.0_1000001F",
                utf16(QStringLiteral("Sehr geehrte Frau Empfängerin,\r\nanbei die Preisliste.")) + QByteArray(2, '\0'));
    const char *const recipients[][2] = {{"Erika Mustermann", "erika@beispiel.example"},
                                         {"Hausverwaltung Nord", "nord@beispiel.example"}};
    for (int i = 0; i < 2; ++i) {
        const QByteArray name = "__recip_version1.0_#0000000" + QByteArray::number(i);
        GsfOutput *recipient = gsf_outfile_new_child(message, name.constData(), TRUE);
        writeStream(GSF_OUTFILE(recipient), "__substg1.0_3001001F", utf16(QString::fromLatin1(recipients[i][0])));
        writeStream(GSF_OUTFILE(recipient), "__substg1.0_39FE001F", utf16(QString::fromLatin1(recipients[i][1])));
        gsf_output_close(recipient);
        g_object_unref(recipient);
    }
    gsf_output_close(GSF_OUTPUT(message));
    g_object_unref(message);
    g_object_unref(sink);
}

class FtiMsg : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = FtiCfg;
        savedCommon = CurrCfg.CommonFilesPath;
        savedTemp = TempPath;
        CurrCfg.CommonFilesPath = dir.path() + u'/';
        TempPath = dir.path() + QStringLiteral("/tmp/");
        QDir().mkpath(TempPath);
        FtiCfg = TFtiCfgRec();
        SetWordChars(FtiCfg.IgnoreDigits);
        FreeFtiLists();
    }
    void TearDown() override
    {
        FtiCfg = saved;
        CurrCfg.CommonFilesPath = savedCommon;
        TempPath = savedTemp;
        FreeFtiLists();
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString errorLog() const { return QFile::exists(path("Error.log")) ? ReadTextFile(path("Error.log")) : QString(); }

    QTemporaryDir dir;
    TFtiCfgRec saved;
    QString savedCommon, savedTemp;
};

TEST_F(FtiMsg, SubjectSenderRecipientsAndBody)
{
    const QString file = path("angebot.msg");
    writeMessage(file);
    QString text;
    ASSERT_TRUE(ReadMsgText(file, text));
    for (const char *part : {"Angebot Gewächshaus", "Jürgen Absender", "Erika Mustermann", "erika@beispiel.example",
                             "Hausverwaltung Nord", "Preisliste."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(u'\0')));

    // Through the indexing of a document file: the words, and no temporary file left.
    QString list = QStringLiteral(".");
    ExtractFileText(file, list);
    for (const char *word : {"angebot", "gewaechshaus", "juergen", "absender", "erika", "mustermann", "hausverwaltung",
                             "nord", "preisliste", "empfaengerin"})
        EXPECT_TRUE(list.contains(u'.' + QString::fromLatin1(word) + u'.')) << word << "\n" << list.toStdString();
    EXPECT_TRUE(QDir(TempPath).entryList(QDir::Files).isEmpty());
}

TEST_F(FtiMsg, FilesThatAreNoMessage)
{
    // Plain text named .msg: no message, so the raw bytes are read and the failure is logged.
    QFile text(path("notiz.msg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Notiz zur Besprechung");
    text.close();
    QString out;
    EXPECT_FALSE(ReadMsgText(text.fileName(), out));
    QString list = QStringLiteral(".");
    ExtractFileText(text.fileName(), list);
    EXPECT_EQ(list, QStringLiteral(".notiz.besprechung."));
    EXPECT_TRUE(ReadTextFile(path("Error.log"))
                    .contains(QStringLiteral("Outlook MSG-Datei konnte zur Indexierung nicht in Textdatei konvertiert werden")));

    EXPECT_FALSE(ReadMsgText(path("fehlt.msg"), out));
    QFile empty(path("leer.msg"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_FALSE(ReadMsgText(empty.fileName(), out));
    EXPECT_FALSE(ConvertMsgFileToText(text.fileName(), path("tmp/x.tmp")));
    EXPECT_FALSE(QFile::exists(path("tmp/x.tmp")));
}

// Streams of a message that share a sector chain are read once: the file of
// the fuzz seeds has 250 recipients whose three properties all name the
// body's 128 KB chain (96 MB when each is read), and it reads as fast as a
// plain message. A budget of bytes ends a message that goes on anyway.
TEST_F(FtiMsg, SharedChainsAreReadOnceAndTheReadingIsBounded)
{
    const QString seed = qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/capture/fuzz/corpus/msg/shared-chains.msg");
    ASSERT_TRUE(QFile::exists(seed)) << seed.toStdString();
    QElapsedTimer timer;
    timer.start();
    QString text;
    ASSERT_TRUE(ReadMsgText(seed, text));
    EXPECT_LT(timer.elapsed(), 1000) << "milliseconds";
    EXPECT_TRUE(text.startsWith(QStringLiteral("Sehr geehrte Damen und Herren, anbei das Angebot.")));
    EXPECT_FALSE(errorLog().contains(QStringLiteral("nur ein Teil gelesen")));

    // The same kind, larger: a thousand recipients on a body of 2 MB (6 GB
    // read naively, many seconds), made by the seeds' own script.
    const QString large = path("gross.msg");
    QProcess make;
    make.start(QStringLiteral("python3"), {qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/capture/fuzz/make_msg_seeds.py"),
                                           QStringLiteral("shared"), large, QStringLiteral("1000"), QStringLiteral("2048")});
    ASSERT_TRUE(make.waitForFinished(60000) && make.exitCode() == 0) << make.readAllStandardError().toStdString();
    timer.restart();
    ASSERT_TRUE(ReadMsgText(large, text));
    EXPECT_LT(timer.elapsed(), 2000) << "milliseconds";
    EXPECT_TRUE(text.startsWith(QStringLiteral("Sehr geehrte Damen und Herren, anbei das Angebot.")));
    EXPECT_GE(text.size(), 1048576 - 1) << "the body whole";

    // Each case: the budget beyond twice the file, and whether the body is read whole.
    struct Case
    {
        qint64 extraBytes;
        int milliseconds;
        bool whole;
    } const cases[] = {
        {1048576, 5000, true},
        {-2 * 262144 + 100000, 5000, false},   // 100,000 bytes: not even the 131,072 of the body
        {1048576, -1, false},                   // no time at all
    };
    for (const Case &c : cases) {
        QFile::remove(path("Error.log"));
        timer.restart();
        ASSERT_TRUE(ReadMsgText(seed, text, {c.extraBytes, c.milliseconds}) || !c.whole);
        EXPECT_LT(timer.elapsed(), 1000);
        EXPECT_EQ(text.size() > 65000, c.whole) << c.extraBytes << " " << text.size();
        EXPECT_EQ(errorLog().contains(QStringLiteral("nur ein Teil gelesen")), !c.whole)
            << c.extraBytes;
    }
}

TEST_F(FtiMsg, AFifoIsNoMessage)
{
    const QString fifo = path("rohr.msg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    auto reading = std::async(std::launch::async, [fifo] {
        QString text;
        return ReadMsgText(fifo, text);
    });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the reader waits on the FIFO";
        ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY));
    }
    EXPECT_FALSE(reading.get());
}

} // namespace

namespace {

// A message whose 8-bit strings are in a code page (none: 0), with a
// delivery time and attachment storages.
void writeCodePageMessage(const QString &fileName, int codePage, const QByteArray &subject, quint64 deliveryTicks,
                          const QStringList &attachments)
{
    GError *error = nullptr;
    GsfOutput *sink = gsf_output_stdio_new(QFile::encodeName(fileName).constData(), &error);
    ASSERT_TRUE(sink) << (error ? error->message : "");
    GsfOutfile *message = gsf_outfile_msole_new(sink);
    QByteArray properties(32, '\0');
    const auto property = [&properties](quint32 tag, quint64 value) {
        QByteArray entry(16, '\0');
        for (int i = 0; i < 4; ++i)
            entry[i] = char(tag >> (8 * i) & 0xFF);
        for (int i = 0; i < 8; ++i)
            entry[8 + i] = char(value >> (8 * i) & 0xFF);
        properties += entry;
    };
    if (codePage)
        property(0x3FFD0003, quint64(codePage));
    if (deliveryTicks)
        property(0x0E060040, deliveryTicks);
    writeStream(message, "__properties_version1.0", properties);
    writeStream(message, "__substg1.0_0037001E", subject);
    writeStream(message, "__substg1.0_1000001E", subject + " im Text");
    for (int i = 0; i < attachments.size(); ++i) {
        const QByteArray name = "__attach_version1.0_#0000000" + QByteArray::number(i);
        GsfOutput *attachment = gsf_outfile_new_child(message, name.constData(), TRUE);
        if (!attachments.at(i).isEmpty())
            writeStream(GSF_OUTFILE(attachment), "__substg1.0_3707001F", utf16(attachments.at(i)));
        writeStream(GSF_OUTFILE(attachment), "__substg1.0_37010102", QByteArray("Inhalt"));
        gsf_output_close(attachment);
        g_object_unref(attachment);
    }
    gsf_output_close(GSF_OUTPUT(message));
    g_object_unref(message);
    g_object_unref(sink);
}

} // namespace

TEST_F(FtiMsg, EightBitStringsAreReadInTheMessagesCodePage)
{
    const struct
    {
        int codePage;
        const char *charset;   // of the subject's bytes
        const char *subject;
    } cases[] = {
        {1251, "windows-1251", "Привет из Москвы"},
        {1253, "windows-1253", "Καλημέρα"},
        {932, "Shift_JIS", "日本語の件名"},
        {950, "Big5", "中文測試"},
        {20866, "KOI8-R", "Привет"},
        {65001, "UTF-8", "Grüße 😀"},
        {0, "windows-1252", "Grüße „aus“ München €"},
    };
    for (const auto &c : cases) {
        QStringEncoder encode(c.charset);
        ASSERT_TRUE(encode.isValid()) << c.charset;
        const QString file = path("cp.msg");
        QFile::remove(file);
        const QString subject = QString::fromUtf8(c.subject);
        writeCodePageMessage(file, c.codePage, encode.encode(subject), 0, {});
        TMsgMessage message;
        ASSERT_TRUE(ReadMsgMessage(file, message)) << c.codePage;
        EXPECT_EQ(message.CodePage, c.codePage);
        EXPECT_EQ(message.Subject, subject) << c.codePage;
        EXPECT_EQ(message.Body, subject + QStringLiteral(" im Text")) << c.codePage;
        QString text;
        ASSERT_TRUE(ReadMsgText(file, text));
        EXPECT_TRUE(text.startsWith(subject)) << text.toStdString();
    }
}

TEST_F(FtiMsg, DeliveryTimeAndAttachmentNames)
{
    const QString file = path("anlagen.msg");
    // 2001-12-03 09:15:00 UTC in 100 ns steps since 1601
    const quint64 ticks = (quint64(1007370900) + 11644473600ULL) * 10000000ULL;
    writeCodePageMessage(file, 1252, "Anlagen", ticks, {QString::fromUtf8("Angebot Gewächshaus Nord.pdf"), QString(), QStringLiteral("b.txt")});
    TMsgMessage message;
    ASSERT_TRUE(ReadMsgMessage(file, message));
    EXPECT_EQ(message.DeliveryTime, QDateTime(QDate(2001, 12, 3), QTime(9, 15), Qt::UTC));
    EXPECT_EQ(message.AttachmentCount, 3);
    EXPECT_EQ(message.AttachmentNames, QStringList({QString::fromUtf8("Angebot Gewächshaus Nord.pdf"), QStringLiteral("b.txt")}));

    writeCodePageMessage(path("ohne.msg"), 0, "Ohne", 0, {});
    ASSERT_TRUE(ReadMsgMessage(path("ohne.msg"), message));
    EXPECT_FALSE(message.DeliveryTime.isValid());
    EXPECT_EQ(message.AttachmentCount, 0);
}
