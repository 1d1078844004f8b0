// The expansion loop, the splitting of a placeholder and the dispatch to the
// data objects (macroobjects.cpp) and the registered functions.
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/macroerrors.h"
#include "documents/placeholders/macrofunctions.h"
#include "documents/placeholders/macroobjects.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/shell/process.h"
#include <QHash>
#include <QScopedValueRollback>
#include <array>
#include <memory>
#include <utility>
#include <vector>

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

// Set while ExpandDataMacroString runs.
bool dataObjectsOnly = false;

// Set while ExpandPathPattern runs.
bool dotSegmentsDropped = false;

// Set while ExpandMacroArguments runs (and not within the plain expansions
// that placeholders make meanwhile).
bool argumentsMode = false;

bool isPathObject(const QString &object)
{
    return object == u"self" || object == u"os";
}

// value without its path segments "." and ".." (blanks around them count
// for nothing), each with the separator that follows it. The levels of a
// value (a project "Bau\Halle") become folders: "\" is "/" here.
QString pathPatternValue(const QString &text)
{
    if (!text.contains(u'.'))
        return QString(text).replace(u'\\', u'/');   // no segment can be "." or ".."
    const QString value = QString(text).replace(u'\\', u'/');
    QString out;
    qsizetype start = 0;
    while (start <= value.size()) {
        qsizetype end = start;
        while (end < value.size() && value.at(end) != u'/')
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
// sqlQuotes, the apostrophes inside marked values are doubled. The text
// between two words is copied as one piece.
QString decodeMacroText(const QString &text, bool sqlQuotes)
{
    const QStringView all(text);
    qsizetype next = all.indexOf(MacroTokenPrefix);
    if (next < 0)
        return text;   // no word, so no marked value either: the text as it is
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
    const auto appendPlain = [&](QStringView piece) {
        if (!sqlQuotes || depth == 0) {
            out += piece;
            return;
        }
        for (const QChar c : piece) {
            out += c;
            if (c == QuoteChar)
                out += c;
        }
    };
    qsizetype i = 0;
    while (i < text.size()) {
        if (next < 0)
            next = text.size();
        appendPlain(all.sliced(i, next - i));
        i = next;
        if (i >= text.size())
            break;
        const QStringView rest = all.sliced(i);
        if (rest.startsWith(MacroValueBegin)) {
            ++depth;
            i += MacroValueBegin.size();
        } else if (rest.startsWith(MacroValueEnd)) {
            depth = qMax(0, depth - 1);
            i += MacroValueEnd.size();
        } else if (rest.startsWith(MacroBraceBegin)) {
            out += u'{';
            i += MacroBraceBegin.size();
        } else if (rest.startsWith(MacroBraceEnd)) {
            out += u'}';
            i += MacroBraceEnd.size();
        } else if (rest.startsWith(MacroEscapedPrefix)) {
            out += MacroTokenPrefix;
            i += MacroEscapedPrefix.size();
        } else {
            appendPlain(all.sliced(i, 1));   // the prefix alone is no word: its first letter is text
            ++i;
        }
        next = all.indexOf(MacroTokenPrefix, i);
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

namespace {

// The value of one placeholder whose parts are split and decoded already;
// MacroStopped is set when it stopped.
QString placeholderValue(const TMacroCall &call)
{
    QString value;
    try {
        if (pathObjectsOnly && !isPathObject(call.Object)) {
            WriteErrorLog(QStringLiteral("Makro-Variable {") + call.Inner
                          + QStringLiteral("} ist in Zugriffsdateien nicht erlaubt und wurde nicht ausgeführt"));
            value = u'{' + call.Inner + u'}';
        } else if (dataObjectsOnly) {
            if (!ExpandDataObject(call, value)) {
                WriteErrorLog(QStringLiteral("Makro-Variable {") + call.Inner
                              + QStringLiteral("} ist in Eingaben nicht erlaubt und wurde nicht ausgeführt"));
                value = u'{' + call.Inner + u'}';
            }
        } else if (!ExpandDataObject(call, value)) {
            const auto it = functionTable().constFind(call.Object);
            value = it != functionTable().constEnd() ? (*it)(call) : call.Inner;
        }
    } catch (const EAbort &) {
        MacroStopped = true;
    } catch (const Exception &e) {
        ShowMacroError(QStringLiteral("Interpreterfehler bei Makro-Variable ") + call.Inner + QStringLiteral(": ")
                           + e.message(),
                       20201);
        MacroStopped = true;
    } catch (const std::exception &e) {
        ShowMacroError(QStringLiteral("Interpreterfehler bei Makro-Variable ") + call.Inner + QStringLiteral(": ")
                           + QString::fromLocal8Bit(e.what()),
                       20201);
        MacroStopped = true;
    }
    return value;
}

// A text split once into its pieces: text and placeholders side by side.
// Only a text whose placeholders stand each alone (none inside another, no
// closing brace without its opening one) and that holds none of the
// expander's words is split; it is expanded piece by piece from left to
// right, which is what the general loop does with it, without building and
// decoding the text in between.
struct TSplitText
{
    struct Piece
    {
        QString text;          // the text before the placeholder (or the text's end)
        TMacroCall call;       // the placeholder, when placeholder is set
        bool placeholder = false;
        bool pathObject = false;
    };
    bool flat = false;         // false: the general loop expands the text
    std::vector<Piece> pieces;
};

std::shared_ptr<const TSplitText> splitText(const QString &text)
{
    auto split = std::make_shared<TSplitText>();
    if (text.contains(MacroTokenPrefix))
        return split;
    qsizetype from = 0;   // where the text after the last placeholder begins
    for (;;) {
        const qsizetype close = text.indexOf(u'}', from);
        if (close < 0)
            break;
        const qsizetype open = text.lastIndexOf(u'{', close);
        if (open < from)
            return split;   // inside another placeholder, or no opening brace at all
        TSplitText::Piece piece;
        piece.text = text.sliced(from, open - from);
        piece.call = SplitMacroVariable(text.sliced(open + 1, close - open - 1));
        piece.placeholder = true;
        piece.pathObject = isPathObject(piece.call.Object);
        split->pieces.push_back(std::move(piece));
        from = close + 1;
    }
    TSplitText::Piece last;
    last.text = text.sliced(from);
    split->pieces.push_back(std::move(last));
    split->flat = true;
    return split;
}

// The texts split last, looked up by their text: a changed setting is a new
// text and is split anew.
std::shared_ptr<const TSplitText> splitTextOf(const QString &text)
{
    struct Entry
    {
        QString text;
        std::shared_ptr<const TSplitText> split;
    };
    static std::array<Entry, 8> recent;
    static std::size_t nextSlot = 0;
    for (const Entry &e : recent)
        if (e.split && e.text == text)
            return e.split;
    Entry &slot = recent[nextSlot];
    nextSlot = (nextSlot + 1) % recent.size();
    slot.text = text;
    slot.split = splitText(text);
    return slot.split;
}

// Expands the placeholders of text innermost first, each value marked as a
// value (MacroLiteral); false when a placeholder stopped the expansion.
bool expandMarked(const QString &text, QString &s)
{
    s = text;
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
    return true;
}

// An expanded text cut at its value marks into the administrator's text and
// the values, each decoded.
using TCommandPiece = shell::TCommandLinePiece;

std::vector<TCommandPiece> commandPieces(const QString &marked)
{
    std::vector<TCommandPiece> pieces;
    QString raw;
    int depth = 0;
    const auto flush = [&](bool value) {
        if (!raw.isEmpty())
            pieces.push_back({MacroPlainText(raw), value});
        raw.clear();
    };
    const QStringView all(marked);
    qsizetype i = 0;
    while (i < all.size()) {
        qsizetype next = all.indexOf(MacroTokenPrefix, i);
        if (next < 0)
            next = all.size();
        raw += all.sliced(i, next - i);
        i = next;
        if (i >= all.size())
            break;
        const QStringView rest = all.sliced(i);
        if (rest.startsWith(MacroValueBegin)) {
            if (depth++ == 0)
                flush(false);
            i += MacroValueBegin.size();
        } else if (rest.startsWith(MacroValueEnd)) {
            if (depth > 0 && --depth == 0)
                flush(true);
            i += MacroValueEnd.size();
        } else {
            // Any other word stays for MacroPlainText; its prefix cannot begin a mark.
            raw += all.sliced(i, MacroTokenPrefix.size());
            i += MacroTokenPrefix.size();
        }
    }
    flush(depth > 0);
    return pieces;
}

} // namespace

QString ExpandMacroVariable(const QString &placeholder)
{
    MacroStopped = false;
    const QString rawInner = placeholder.mid(1, placeholder.size() - 2);
    const QString inner = MacroPlainText(rawInner);
    TMacroCall call = SplitMacroVariable(rawInner);
    call.Inner = inner;
    call.Object = MacroPlainText(call.Object);
    call.Argument = MacroPlainText(call.RawArgument);
    call.Modifier = MacroPlainText(call.RawModifier);
    QString value = placeholderValue(call);
    if (dotSegmentsDropped && !isPathObject(SplitMacroVariable(inner).Object))
        value = pathPatternValue(value);
    // A value is data: it never opens a placeholder of its own.
    return MacroLiteral(value);
}

bool ExpandMacroString(const QString &text, QString &result)
{
    // A text a placeholder expands for itself is no command line.
    const QScopedValueRollback plainValues(argumentsMode, false);
    if (!text.contains(u'}') && !text.contains(MacroTokenPrefix)) {
        result = text;   // nothing to expand and nothing to decode
        return true;
    }
    // Held while the pieces are expanded: a placeholder may expand texts of
    // its own and so push this one out of the recent splits.
    const std::shared_ptr<const TSplitText> split = splitTextOf(text);
    if (split->flat) {
        // Each value enters as it is: marked as a value and decoded again,
        // it would come out the same, since no word of the expander can
        // reach across the mark around it.
        QString out;
        for (const TSplitText::Piece &piece : split->pieces) {
            out += piece.text;
            if (!piece.placeholder)
                continue;
            MacroStopped = false;
            QString value = placeholderValue(piece.call);
            if (MacroStopped)
                return false;
            if (dotSegmentsDropped && !piece.pathObject)
                value = pathPatternValue(value);
            out += value;
        }
        result = out;
        return true;
    }
    QString s;
    if (!expandMarked(text, s))
        return false;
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

QString ExpandDataMacroString(const QString &text)
{
    struct Restriction
    {
        bool previous = std::exchange(dataObjectsOnly, true);
        ~Restriction() { dataObjectsOnly = previous; }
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

bool ExpandMacroArguments(const QString &text, QStringList &arguments, QString *plainText)
{
    const QScopedValueRollback commandLine(argumentsMode, true);
    QString marked;
    if (!expandMarked(text, marked))
        return false;
    arguments = shell::splitCommandPieces(commandPieces(marked));
    if (plainText)
        *plainText = MacroPlainText(marked);
    return true;
}

bool MacroExpandingArguments()
{
    return argumentsMode;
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
