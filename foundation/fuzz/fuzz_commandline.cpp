// libFuzzer target: the expansion of a document type's command line. Whatever
// a placeholder value holds (quotes, blanks, tabs, line breaks, braces, the
// expander's own words), it must come out as exactly the argument it stands
// in; arguments joined into a line must split back whole. The input is the
// value, after a first byte that picks the line; the input as a line of its
// own is expanded as well (it must not crash).
#include "foundation/fuzz/fuzzsetup.h"
#include "documents/placeholders/macroexpand.h"
#include "platform/runtime/exception.h"
#include "platform/shell/process.h"

#include <iterator>

namespace {

QString fuzzValue;

QStringList expected(int line, const QString &v)
{
    const QString prog = QStringLiteral("prog");
    switch (line) {
    case 0: return v.isEmpty() ? QStringList{prog} : QStringList{prog, v};
    case 1: return {prog, v};
    case 2: return {prog, QStringLiteral("-o") + v + QStringLiteral(".x"), QStringLiteral("last")};
    case 3: return v.isEmpty() ? QStringList{prog, QStringLiteral("a  b")} : QStringList{prog, QStringLiteral("a ") + v + QStringLiteral(" b"), v};
    default: return v.isEmpty() ? QStringList{prog, QStringLiteral("x\"y")} : QStringList{prog, QStringLiteral("x\"y") + v + v};
    }
}

const char *const lines[] = {
    "prog {FuzzWert}",
    "prog \"{FuzzWert}\"",
    "prog -o{FuzzWert}.x last",
    "prog \"a {FuzzWert} b\" {FuzzWert:v,quote}",
    "\"prog\" \"x\"\"y\"{FuzzWert}{FuzzWert:v,QuoteEver}",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        fuzzFolder();
        installHarmlessExpander(false);
        RegisterMacroFunction(QStringLiteral("FuzzWert"), [](const TMacroCall &call) {
            return call.Modifier.isEmpty() ? fuzzValue : ApplyFormatModifier(fuzzValue, call.Modifier);
        });
        return true;
    }();
    (void)ready;
    if (size < 1 || size > 4096)
        return 0;
    clearErrorLog();
    const int line = data[0] % int(std::size(lines));
    fuzzValue = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    MacroStopped = false;
    MacroPrivateVars.reset();
    QStringList arguments;
    if (!ExpandMacroArguments(QString::fromUtf8(lines[line]), arguments) || arguments != expected(line, fuzzValue))
        __builtin_trap(); // a value left its argument or was changed
    if (shell::splitCommandArguments(shell::joinCommandArguments(arguments)) != arguments)
        __builtin_trap(); // the launcher would not get these arguments
    const QStringList parts = fuzzValue.split(QChar(0));
    if (shell::splitCommandArguments(shell::joinCommandArguments(parts)) != parts)
        __builtin_trap();
    try {
        MacroStopped = false;
        QString plain;
        (void)ExpandMacroArguments(fuzzValue, arguments, &plain);
    } catch (const Exception &) {
    }
    MacroPrivateVars.reset();
    return 0;
}
