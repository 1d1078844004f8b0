// The macro preprocessor, the IF conditions, macro files and API commands.
#include "documents/placeholders/macrofile.h"
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/macrohost.h"
#include "foundation/base/apitools.h"
#include "foundation/base/globals.h"
#include "foundation/base/regtool.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/textcodec.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Macro files and includes deeper than this are taken for a file that calls itself.
constexpr int MaxMacroDepth = 16;
int macroDepth = 0;

struct DepthScope
{
    explicit DepthScope(const QString &fileName)
    {
        if (macroDepth >= MaxMacroDepth)
            throw Exception(QStringLiteral("Makro: zu tief verschachtelte Makrodateien (ruft sich ") + fileName
                            + QStringLiteral(" selbst auf?)"));
        ++macroDepth;
    }
    ~DepthScope() { --macroDepth; }
};

QStringList readMacroFile(const QString &fileName)
{
    QString text = ReadTextFile(fileName);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isCommentOrEmpty(const QString &line)
{
    if (line.isEmpty())
        return true;
    for (QChar c : line) {
        if (c == u'#')
            return true;
        if (c != u' ' && c != u'\t')
            return false;
    }
    return false;   // a line of blanks stays
}

int countContaining(const QStringList &lines, QLatin1StringView tag)
{
    int n = 0;
    for (const QString &l : lines)
        if (l.contains(tag, Qt::CaseInsensitive))
            ++n;
    return n;
}

void resolveIncludes(QStringList &lines, int count)
{
    const QLatin1StringView tag("{includemacrofile:");
    for (int i = 0; i < count; ++i) {
        const qsizetype at = std::find_if(lines.begin(), lines.end(),
                                          [&](const QString &l) { return l.contains(tag, Qt::CaseInsensitive); })
                             - lines.begin();
        if (at >= lines.size())
            return;
        MacroMonitorLog(QStringLiteral("IncludeMacroFile, Datei: ") + lines.at(at));
        const QString fileName = ExpandMacroString(lines.at(at).trimmed());
        const DepthScope depth(fileName);
        QStringList included = readMacroFile(fileName);
        PrepareMacroLines(included);
        lines.removeAt(at);
        for (qsizetype k = 0; k < included.size(); ++k)
            lines.insert(at + k, included.at(k));
    }
}

QString resolveConditions(QString text)
{
    const QLatin1StringView ifTag("{if:");
    const QLatin1StringView endTag("{endif}");
    for (;;) {
        const qsizetype start = text.indexOf(ifTag, 0, Qt::CaseInsensitive);
        if (start < 0)
            return text;
        const qsizetype close = text.indexOf(u'}', start);
        const qsizetype end = close < 0 ? -1 : text.indexOf(endTag, close, Qt::CaseInsensitive);
        const QString condition = close < 0 ? text.mid(start + ifTag.size())
                                            : text.mid(start + ifTag.size(), close - start - ifTag.size());
        if (end < 0)
            throw Exception(QStringLiteral("Makro: {ENDIF} fehlt zu {IF:") + condition + QStringLiteral("}"));
        if (TestMacroCondition(condition)) {
            MacroMonitorLog(QStringLiteral("IF-Bedingung erfüllt: ") + condition);
            text.remove(end, endTag.size());
            text.remove(start, close - start + 1);
        } else {
            MacroMonitorLog(QStringLiteral("IF-Bedingung nicht erfüllt: ") + condition);
            text.remove(start, end + endTag.size() - start);
        }
    }
}

QString runSetupBlocks(QString text)
{
    const QLatin1StringView tag("{dobeforeexecute}");
    const QLatin1StringView endTag("{end}");
    for (;;) {
        const qsizetype start = text.indexOf(tag, 0, Qt::CaseInsensitive);
        if (start < 0)
            return text;
        const qsizetype end = text.indexOf(endTag, start + tag.size(), Qt::CaseInsensitive);
        if (end < 0)
            throw Exception(QStringLiteral("Makro: {End} fehlt zu {DoBeforeExecute}"));
        const QString content = text.mid(start + tag.size(), end - start - tag.size());
        MacroMonitorLog(QStringLiteral("DoBeforeExecute: ") + content);
        text.remove(start, end + endTag.size() - start);
        ExpandMacroString(content);   // for its side effects only
    }
}

void reportWindowMissing(const QString &command)
{
    MessageDlg(QStringLiteral("Der API-Befehl ") + command
                   + QStringLiteral(" ist hier nicht verfügbar: das Hauptfenster ist nicht geöffnet."),
               mtInformation, TMsgDlgButtons{mbOK}, 0);
}

// A command the host does not carry out says so.
void reportIfMissing(bool done, const QString &command)
{
    if (!done)
        reportWindowMissing(command);
}

} // namespace

void PrepareMacroLines(QStringList &lines)
{
    MacroMonitorLog(QStringLiteral("Makro wird vorbereitet..."));
    MacroMonitorLog(QStringLiteral("entferne Kommentare und Leerzeilen"));
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (isCommentOrEmpty(lines.at(i)))
            lines.removeAt(i);
    const int includes = countContaining(lines, QLatin1StringView("{includemacrofile:"));
    const int conditions = countContaining(lines, QLatin1StringView("{if:"));
    const int setups = countContaining(lines, QLatin1StringView("{dobeforeexecute}"));
    if (includes > 0)
        resolveIncludes(lines, includes);
    if (conditions > 0)
        lines = resolveConditions(lines.join(u'\n')).split(u'\n');
    if (setups > 0)
        lines = runSetupBlocks(lines.join(u'\n')).split(u'\n');
}

bool TestMacroCondition(const QString &condition)
{
    QString cond = condition;
    const qsizetype comma = cond.indexOf(u',');
    QString keyword = (comma >= 0 ? cond.left(comma) : cond).toLower();
    const QString argument = comma >= 0 ? cond.mid(comma + 1) : QString();
    bool negate = false;
    if (keyword.startsWith(QLatin1StringView("not "))) {
        negate = true;
        keyword.remove(0, 4);
        cond.remove(0, 4);
    }
    keyword = keyword.trimmed();
    bool result = false;
    if (keyword == u"alreadyrunning") {
        result = AlreadyRunning;
    } else if (keyword == u"fileexists") {
        result = QFileInfo::exists(argument);
    } else if (keyword == u"messagedlg") {
        result = ConfirmSystemModal(ProductTitle, argument);
    } else if (const qsizetype eq = cond.indexOf(u'='); eq >= 0) {
        result = cond.left(eq).compare(cond.mid(eq + 1), Qt::CaseInsensitive) == 0;
    } else if (const qsizetype like = cond.indexOf(QLatin1StringView(" like "), 0, Qt::CaseInsensitive); like >= 0) {
        result = MatchesMask(cond.left(like), cond.mid(like + 6));
    } else if (keyword == u"true") {
        result = true;
    } else if (keyword == u"false") {
        result = false;
    } else {
        throw Exception(QStringLiteral("Makro: unbekannte Bedingung ") + keyword + QStringLiteral(" in IF-Anweisung"));
    }
    return negate ? !result : result;
}

QString ExecuteMacroFile(const QString &fileName)
{
    MacroStopped = false;
    CurrDocFileName = MacroApiHost().CurrentDocFileName();
    MacroMonitorLog(QStringLiteral("ExecuteMacroFile: ") + fileName + QStringLiteral("..."));
    const DepthScope depth(fileName);
    QStringList lines = readMacroFile(fileName);
    PrepareMacroLines(lines);
    QString output;
    for (const QString &line : std::as_const(lines)) {
        if (line.contains(u'#') || line.trimmed().isEmpty())
            continue;
        QString value;
        if (ExpandMacroString(line, value))
            output += value;
        if (MacroStopped)
            break;
    }
    return output;
}

QString TMacroApiHost::CurrentDocFileName() { return CurrDocFileName; }

QString TMacroApiHost::AdminIniPath() { return CommonFilesPath() + QStringLiteral("admin.ini"); }

TMacroApiHost &MacroApiHost()
{
    static TMacroApiHost defaults;
    TMacroApiHost *host = TMacroApiHostScope::Current();
    return host ? *host : defaults;
}

bool ExecuteMainAction(const QString &name)
{
    TMacroApiHost &host = MacroApiHost();
    if (!host.HasMainActions()) {
        reportWindowMissing(name);
        return false;
    }
    return host.ExecuteMainAction(name);
}

void ExecuteApiCommand(const QString &command, const QString &parameter)
{
    const QString cmd = command.toLower();
    TMacroApiHost &host = MacroApiHost();
    const QString programFile = QCoreApplication::applicationFilePath();
    if (cmd == u"registerqvp") {
        if (RegisterAccessFileType(programFile, ProductTitle))
            MessageDlg(QStringLiteral("Dateityp \".qvp\" wurde mit ") + programFile + QStringLiteral(" verknüpft."),
                       mtInformation, TMsgDlgButtons{mbOK}, 0);
        else
            MessageDlg(QStringLiteral("Verküpfung fehlgeschlagen!"), mtError, TMsgDlgButtons{mbOK}, 0);
    } else if (cmd == u"createdemodocs") {
        reportIfMissing(host.AddDemoDocuments(), command);
    } else if (cmd == u"listmainmenuentries") {
        reportIfMissing(host.ListMainMenuEntries(), command);
    } else if (cmd == u"setautorun") {
        SetAutoStart(parameter == u"1", programFile);
    } else if (cmd == u"setdbctrldir") {
        reportIfMissing(host.SetNetDir(parameter), command);
    } else if (cmd == u"setdbtempdir") {
        reportIfMissing(host.SetPrivateDir(parameter), command);
    } else if (cmd == u"traausimportfiles") {
        reportIfMissing(host.TraAusImportFiles(parameter), command);
    } else if (cmd.startsWith(QLatin1StringView("updateitemlist:"))) {
        reportIfMissing(host.UpdateItemList(command.mid(15)), command);
    } else if (host.HasMainActions()) {
        host.ExecuteMainAction(command);
    } else {
        reportWindowMissing(command);
    }
}

bool MatchesMask(const QString &text, const QString &mask)
{
    QString pattern;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == u'*') {
            pattern += QStringLiteral(".*");
        } else if (c == u'?') {
            pattern += u'.';
        } else if (c == u'[') {
            const qsizetype close = mask.indexOf(u']', i + 1);
            if (close < 0) {
                pattern += QRegularExpression::escape(QString(c));
                continue;
            }
            QString set = mask.mid(i + 1, close - i - 1);
            QString cls = QStringLiteral("[");
            if (set.startsWith(u'!')) {
                cls += u'^';
                set.remove(0, 1);
            }
            for (QChar s : set)
                cls += s == u'-' ? QString(s) : QRegularExpression::escape(QString(s));
            pattern += cls + u']';
            i = close;
        } else {
            pattern += QRegularExpression::escape(QString(c));
        }
    }
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
                                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re.match(text).hasMatch();
}
