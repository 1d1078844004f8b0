#include "capture/fulltext/ftifiles.h"
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftimsg.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/textcodec.h"
#include "platform/shell/desktop.h"
#include "platform/shell/process.h"
#include "platform/shell/regularfile.h"

#include <QFile>
#include <QStandardPaths>

namespace {

constexpr qint64 MegaByte = 1048576;
// Scanned at once: the memory a file's text takes stays bounded by this.
constexpr qint64 ChunkSize = MegaByte;
// Bytes read on past a border for the rest of a cut word at most (30
// characters of up to four bytes).
constexpr int MaxWordTail = 128;

// Bytes at the end that start a UTF-8 sequence whose rest is missing.
int incompleteUtf8Tail(const QByteArray &bytes)
{
    const qsizetype n = bytes.size();
    for (int k = 1; k <= 3 && k <= n; ++k) {
        const uchar c = uchar(bytes.at(n - k));
        if ((c & 0xC0) == 0x80)
            continue;   // a continuation byte: look further back
        const int needed = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return needed > k ? k : 0;
    }
    return 0;
}

QString tempFolder()
{
    return TempPath.isEmpty() ? TempFolder() : IncludeTrailingPathDelimiter(TempPath);
}

// The PDF converter: beside the program first, else the system's.
QString pdfToTextProgram()
{
    const QString own = ProgramPath + QStringLiteral("pdftotext");
    if (FileExists(own))
        return own;
    return QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
}

// A byte that may belong to a word: a word character of the current rules,
// or a byte of a character beyond ASCII (an umlaut in UTF-8).
bool mayBeWordByte(const TFtiWordRules &rules, char c)
{
    const uchar u = uchar(c);
    return u >= 0x80 || rules.WordCharSet.test(u);
}

EInOutError unreadable(const QString &fileName)
{
    return EInOutError(QStringLiteral("Die Datei \"") + fileName + QStringLiteral("\" kann nicht gelesen werden."));
}

// Only a regular file is read: a FIFO would wait for a writer, a device (a
// link to /dev/zero) never end. Such a document is indexed by its record only.
bool notRegularLogged(const QString &fileName)
{
    if (shell::fileKind(fileName) != shell::TFileKind::NotRegular)
        return false;
    WriteErrorLog(QStringLiteral("Volltextindex: \"") + fileName + QStringLiteral("\" ist keine gewöhnliche Datei (")
                  + shell::fileKindText(fileName)
                  + QStringLiteral(") und wird nicht gelesen; nur die Datenfelder des Dokuments werden indexiert."));
    return true;
}

// At most the limit of MaxFileSize from the start of the file (below 1: the
// size the file had when it was opened); a word cut at that border is read
// on to its end.
QByteArray readStart(const QString &fileName, bool &cut)
{
    shell::TRegularFile f;
    const shell::TFileKind kind = f.open(fileName);
    if (kind != shell::TFileKind::Regular)
        throw unreadable(fileName);
    const qint64 limit = FtiCfg.MaxFileSize >= 1 ? qint64(FtiCfg.MaxFileSize) * MegaByte : f.size();
    QByteArray bytes;
    if (!f.read(limit, bytes))
        throw unreadable(fileName);
    QByteArray tail;
    cut = FtiCfg.MaxFileSize >= 1 && bytes.size() == limit && f.read(MaxWordTail, tail) && !tail.isEmpty();
    if (cut) {
        const TFtiWordRules rules = CurrentFtiWordRules();
        for (qsizetype k = 0; k < tail.size() && !bytes.isEmpty() && mayBeWordByte(rules, bytes.back()); ++k)
            bytes.append(tail.at(k));
    }
    return bytes;
}

} // namespace

QString MakeOfficeTempName(const QString &fileName)
{
    QString name = tempFolder() + u'~' + ExtractFileName(ChangeFileExt(fileName, QStringLiteral(".tmp")));
    MakeUniqueFileName(name);
    return name;
}

void ReadQvftiFile(const QString &fileName, QString &list)
{
    const QString sideFile = fileName + QStringLiteral(".qvfti");
    if (notRegularLogged(sideFile))
        return;
    // A word list: never larger than the text of a file read for the index.
    shell::TRegularFile f;
    QByteArray bytes;
    if (f.open(sideFile) != shell::TFileKind::Regular || !f.read(qMin(f.size(), ConverterOutputLimit()), bytes))
        throw unreadable(sideFile);
    f.close();
    QString text = DecodeText(bytes).trimmed();
    if (FtiCfg.DeleteQvftiFile)
        QFile::remove(sideFile);
    if (text.isEmpty())
        return;
    // The side file is a word list already; a writer that left out the frame
    // points still gets its words read.
    if (!text.startsWith(u'.'))
        text.prepend(u'.');
    if (!text.endsWith(u'.'))
        text.append(u'.');
    ExtractWords(list, text);
    list = text;
}

void ExtractFileText(const QString &fileName, QString &list)
{
    // Looked at before any converter is given the file: a converter would
    // wait on a FIFO as long as the reading here would.
    if (notRegularLogged(fileName))
        return;
    QString textFile = fileName;
    bool converted = false;
    const QString ext = ExtractFileExt(fileName).toLower();

    const auto convert = [&](bool (*converter)(const QString &, const QString &), const char *failure) {
        const QString target = MakeOfficeTempName(fileName);
        if (converter(fileName, target) && FileExists(target)) {
            textFile = target;
            converted = true;
        } else {
            QFile::remove(target);
            WriteErrorLog(QString::fromUtf8(failure));
        }
    };

    if (ext == u".pdf") {
        const QString program = pdfToTextProgram();
        if (program.isEmpty()) {
            WriteErrorLog(QStringLiteral("PDF-Dateien können nicht indexiert werden, weil das Hilfsprogramm \"")
                          + ProgramPath + QStringLiteral("pdftotext\" nicht gefunden wurde."));
            return;
        }
        textFile = MakeOfficeTempName(fileName);
        converted = true;
        const auto result = shell::runBounded(program, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), fileName, QStringLiteral("-")},
                                              textFile, ConverterTimeoutMs(), ConverterOutputLimit(),
                                              ConverterMemoryLimit());
        if (result != shell::BoundedRunResult::Finished || !FileExists(textFile)) {
            // A PDF the converter cannot read has no words; the document keeps
            // those of its record.
            QFile::remove(textFile);
            WriteErrorLog(QStringLiteral("PDF-Datei konnte zur Indexierung nicht in Textdatei konvertiert werden")
                          + (result == shell::BoundedRunResult::TimedOut
                                 ? QStringLiteral(" (nach %1 Sekunden abgebrochen): ").arg(ConverterTimeoutMs() / 1000)
                                 : QStringLiteral(": "))
                          + fileName);
            return;
        }
    } else if (FtiCfg.OleToTxt) {
        if (ext == u".doc" || ext == u".rtf")
            convert(ConvertWordToText, "Word-Datei konnte zur Indexierung nicht in Textdatei konvertiert werden");
        else if (ext == u".xls")
            convert(ConvertExcelToText, "Excel-Datei konnte zur Indexierung nicht in Textdatei konvertiert werden");
        else if (ext == u".msg")
            convert(ConvertMsgFileToText, "Outlook MSG-Datei konnte zur Indexierung nicht in Textdatei konvertiert werden");
        else if (ext == u".dwg")
            WriteErrorLog(QStringLiteral("Texte konnten zur Indexierung nicht aus AutoCAD DWG-Datei gelesen werden"));
    }

    const auto removeTextFile = onScopeExit([&] {
        if (converted && FtiCfg.DeleteQvftiFile && ExtractFileExt(textFile).toLower() == u".tmp")
            QFile::remove(textFile);
    });
    bool cut = false;
    const QByteArray bytes = readStart(textFile, cut);
    const QString textExt = ExtractFileExt(textFile).toLower();
    const bool html = textExt == u".htm" || textExt == u".html";
    const TFtiWordRules rules = CurrentFtiWordRules();
    // One reading for the whole file: UTF-8 when its bytes are, else Windows-1252.
    const bool utf8 = IsValidUtf8(bytes.left(bytes.size() - (cut ? incompleteUtf8Tail(bytes) : 0)));
    // Scanned a megabyte at a time; a chunk ends after the word its last byte
    // belongs to, so no word is cut at a chunk border.
    for (qsizetype from = 0; from < bytes.size();) {
        qsizetype to = qMin<qsizetype>(from + ChunkSize, bytes.size());
        while (to < bytes.size() && mayBeWordByte(rules, bytes.at(to - 1)))
            ++to;
        const QByteArray chunk = QByteArray::fromRawData(bytes.constData() + from, to - from);
        QString text = utf8 ? QString::fromUtf8(chunk) : DecodeWindows1252(chunk);
        if (html)
            HtmlToPlainText(QString(text), text);
        ExtractWords(text, list);
        from = to;
    }
}
