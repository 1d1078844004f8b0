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

} // namespace
