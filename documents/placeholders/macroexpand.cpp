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
    QString s = text;
    s.replace(u'{', MacroBraceBegin);
    s.replace(u'}', MacroBraceEnd);
    return MacroValueBegin + s + MacroValueEnd;
}

QString MacroPlainText(const QString &text)
{
    QString s = text;
    s.remove(MacroValueBegin);
    s.remove(MacroValueEnd);
    s.replace(MacroBraceBegin, QStringLiteral("{"));
    s.replace(MacroBraceEnd, QStringLiteral("}"));
    return s;
}

QString MacroSqlText(const QString &text)
{
    // A value split by a comma of the placeholder leaves a mark without its
    // partner: an end mark first means the text begins inside a value.
    const qsizetype firstBegin = text.indexOf(MacroValueBegin);
    const qsizetype firstEnd = text.indexOf(MacroValueEnd);
    int depth = firstEnd >= 0 && (firstBegin < 0 || firstEnd < firstBegin) ? 1 : 0;
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        if (text.mid(i, MacroValueBegin.size()) == MacroValueBegin) {
            ++depth;
            i += MacroValueBegin.size();
        } else if (text.mid(i, MacroValueEnd.size()) == MacroValueEnd) {
            depth = qMax(0, depth - 1);
            i += MacroValueEnd.size();
        } else {
            const QChar c = text.at(i++);
            out += c;
            if (depth > 0 && c == QuoteChar)
                out += c;
        }
    }
    out.replace(MacroBraceBegin, QStringLiteral("{"));
    out.replace(MacroBraceEnd, QStringLiteral("}"));
    return out;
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
        if (!ExpandDataObject(call, value)) {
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
