// The expansion loop, the splitting of a placeholder and the dispatch to the
// data objects (macroobjects.cpp) and the registered functions.
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/macroerrors.h"
#include "documents/placeholders/macroobjects.h"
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
    static QHash<QString, MacroFunction> table;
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
    return call;
}

QString MacroLiteral(const QString &text)
{
    QString s = text;
    s.replace(u'{', MacroBraceBegin);
    s.replace(u'}', MacroBraceEnd);
    return s;
}

// ---- Expanding ------------------------------------------------------------------

QString ExpandMacroVariable(const QString &placeholder)
{
    MacroStopped = false;
    QString value;
    const QString inner = placeholder.mid(1, placeholder.size() - 2);
    try {
        const TMacroCall call = SplitMacroVariable(inner);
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
    s.replace(MacroBraceBegin, QStringLiteral("{"));
    s.replace(MacroBraceEnd, QStringLiteral("}"));
    result = s;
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
