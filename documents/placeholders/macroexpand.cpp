// The expansion loop, the splitting of a placeholder and the dispatch to the
// data objects (macroobjects.cpp) and the registered functions.
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/macroerrors.h"
#include "documents/placeholders/macrofunctions.h"
#include "documents/placeholders/macroobjects.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include <QHash>
#include <utility>

bool MacroStopped = false;
QString CurrDocFileName;
TSourceRec MacroSource;
TSourceRec MacroDest;
std::unique_ptr<TStringList> MacroPrivateVars;
bool AlreadyRunning = false;
QString ComApplName;
Variant OleServerObject;

namespace {

QHash<QString, MacroFunction> &functionTable()
{
    static QHash<QString, MacroFunction> table = [] {
        QHash<QString, MacroFunction> t;
        AddPlaceholderFunctions(t);
        return t;
    }();
    return table;
}

// Set while ExpandPathMacroString runs.
bool pathObjectsOnly = false;

// Set while ExpandPathPattern runs.
bool dotSegmentsDropped = false;

bool isPathObject(const QString &object)
{
    return object == u"self" || object == u"os";
}

// value without its path segments "." and ".." (blanks around them count
// for nothing), each with the separator that follows it.
QString withoutDotSegments(const QString &value)
{
    QString out;
    qsizetype start = 0;
    while (start <= value.size()) {
        qsizetype end = start;
        while (end < value.size() && value.at(end) != u'/' && value.at(end) != u'\\')
            ++end;
        const QString segment = value.mid(start, end - start).trimmed();
        const bool dots = segment == u"." || segment == u"..";
        if (!dots)
            out += value.mid(start, end - start + (end < value.size() ? 1 : 0));
        start = end + 1;
    }
    return out;
}

MacroMonitorSink &monitorSink()
{
    static MacroMonitorSink sink;
    return sink;
}

} // namespace

// ---- Parts of a placeholder -------------------------------------------------------

TMacroCall SplitMacroVariable(const QString &inner)
{
    TMacroCall call;
    call.Inner = inner;
    const qsizetype colon = inner.indexOf(u':');
    if (colon < 0) {
        call.Object = inner.toLower();
        return call;
    }
    call.Object = inner.left(colon).toLower();
    QString rest = inner.mid(colon + 1);
    const qsizetype comma = rest.lastIndexOf(u',');
    if (comma > 0) {
        if (rest.at(comma - 1) == u',') {
            rest.remove(comma, 1);   // ",," is one comma and no modifier
        } else {
            call.Modifier = rest.mid(comma + 1);
            call.HasModifier = true;
            rest.truncate(comma);
        }
    }
    call.Argument = rest;
    call.RawArgument = call.Argument;
    call.RawModifier = call.Modifier;
    return call;
}

QString MacroLiteral(const QString &text)
{
    // The expander's own words in a value are escaped first, so that no value
    // can ever turn into a brace or a mark.
    QString s = text;
    s.replace(MacroTokenPrefix, MacroEscapedPrefix);
    s.replace(u'{', MacroBraceBegin);
    s.replace(u'}', MacroBraceEnd);
    return MacroValueBegin + s + MacroValueEnd;
}

namespace {

// Decodes the expander's words in one pass from left to right, so that the
// text on both sides of a removed mark never joins into a word. With
// sqlQuotes, the apostrophes inside marked values are doubled.
QString decodeMacroText(const QString &text, bool sqlQuotes)
{
    int depth = 0;
    if (sqlQuotes) {
        // A value split by a comma of the placeholder leaves a mark without
        // its partner: an end mark first means the text begins inside a value.
        const qsizetype firstBegin = text.indexOf(MacroValueBegin);
        const qsizetype firstEnd = text.indexOf(MacroValueEnd);
        depth = firstEnd >= 0 && (firstBegin < 0 || firstEnd < firstBegin) ? 1 : 0;
    }
    QString out;
    out.reserve(text.size());
    const QStringView all(text);
    for (qsizetype i = 0; i < text.size();) {
        const QStringView rest = all.mid(i);
        if (rest.startsWith(MacroTokenPrefix)) {
            if (rest.startsWith(MacroValueBegin)) {
                ++depth;
                i += MacroValueBegin.size();
                continue;
            }
            if (rest.startsWith(MacroValueEnd)) {
                depth = qMax(0, depth - 1);
                i += MacroValueEnd.size();
                continue;
            }
            if (rest.startsWith(MacroBraceBegin)) {
                out += u'{';
                i += MacroBraceBegin.size();
                continue;
            }
            if (rest.startsWith(MacroBraceEnd)) {
                out += u'}';
                i += MacroBraceEnd.size();
                continue;
            }
            if (rest.startsWith(MacroEscapedPrefix)) {
                out += MacroTokenPrefix;
                i += MacroEscapedPrefix.size();
                continue;
            }
        }
        const QChar c = text.at(i++);
        out += c;
        if (sqlQuotes && depth > 0 && c == QuoteChar)
            out += c;
    }
    return out;
}

} // namespace

QString MacroPlainText(const QString &text)
{
    return decodeMacroText(text, false);
}

QString MacroSqlText(const QString &text)
{
    return decodeMacroText(text, true);
}

// ---- Expanding ------------------------------------------------------------------

QString ExpandMacroVariable(const QString &placeholder)
{
    MacroStopped = false;
    QString value;
    const QString rawInner = placeholder.mid(1, placeholder.size() - 2);
    const QString inner = MacroPlainText(rawInner);
    try {
        TMacroCall call = SplitMacroVariable(rawInner);
        call.Inner = inner;
        call.Object = MacroPlainText(call.Object);
        call.Argument = MacroPlainText(call.RawArgument);
        call.Modifier = MacroPlainText(call.RawModifier);
        if (pathObjectsOnly && !isPathObject(call.Object)) {
            WriteErrorLog(QStringLiteral("Makro-Variable {") + inner
                          + QStringLiteral("} ist in Zugriffsdateien nicht erlaubt und wurde nicht ausgeführt"));
            value = u'{' + inner + u'}';
        } else if (!ExpandDataObject(call, value)) {
            const auto it = functionTable().constFind(call.Object);
            value = it != functionTable().constEnd() ? (*it)(call) : inner;
        }
    } catch (const EAbort &) {
        MacroStopped = true;
    } catch (const Exception &e) {
        ShowMacroError(QStringLiteral("Interpreterfehler bei Makro-Variable ") + inner + QStringLiteral(": ") + e.message(),
                       20201);
        MacroStopped = true;
    } catch (const std::exception &e) {
        ShowMacroError(QStringLiteral("Interpreterfehler bei Makro-Variable ") + inner + QStringLiteral(": ")
                           + QString::fromLocal8Bit(e.what()),
                       20201);
        MacroStopped = true;
    }
    if (dotSegmentsDropped && !isPathObject(SplitMacroVariable(MacroPlainText(rawInner)).Object))
        value = withoutDotSegments(value);
    // A value is data: it never opens a placeholder of its own.
    return MacroLiteral(value);
}

bool ExpandMacroString(const QString &text, QString &result)
{
    QString s = text;
    for (;;) {
        const qsizetype close = s.indexOf(u'}');
        if (close < 0)
            break;
        const qsizetype open = s.lastIndexOf(u'{', close);
        if (open < 0) {
            MessageDlg(QStringLiteral("Fehlerhafte Befehlszeile."), mtError, TMsgDlgButtons{mbOK}, 0);
            break;
        }
        const QString value = ExpandMacroVariable(s.mid(open, close - open + 1));
        if (MacroStopped)
            return false;
        s.replace(open, close - open + 1, value);
    }
    result = MacroPlainText(s);
    return true;
}

QString ExpandMacroString(const QString &text)
{
    QString result;
    ExpandMacroString(text, result);
    return result;
}

QString ExpandPathMacroString(const QString &text)
{
    struct Restriction
    {
        bool previous = std::exchange(pathObjectsOnly, true);
        ~Restriction() { pathObjectsOnly = previous; }
    } restriction;
    return ExpandMacroString(text);
}

bool ExpandPathPattern(const QString &text, QString &result)
{
    struct Restriction
    {
        bool previous = std::exchange(dotSegmentsDropped, true);
        ~Restriction() { dotSegmentsDropped = previous; }
    } restriction;
    return ExpandMacroString(text, result);
}

// ---- Seams ------------------------------------------------------------------------

void RegisterMacroFunction(const QString &name, MacroFunction function)
{
    functionTable().insert(name.toLower(), std::move(function));
}

void UnregisterMacroFunction(const QString &name)
{
    functionTable().remove(name.toLower());
}

MacroMonitorSink SetMacroMonitor(MacroMonitorSink sink)
{
    MacroMonitorSink previous = std::move(monitorSink());
    monitorSink() = std::move(sink);
    return previous;
}

bool MacroMonitorOpen()
{
    return bool(monitorSink());
}

void MacroMonitorLog(const QString &line)
{
    if (monitorSink())
        monitorSink()(line);
}
