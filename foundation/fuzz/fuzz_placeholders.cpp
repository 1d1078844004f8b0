// libFuzzer target: arbitrary text expanded by the placeholder expander, whose
// acting functions (dialogs, files, programs, statements) only return their
// argument and whose data objects find no dataset. A text made literal
// (MacroLiteral) must come out of every expansion exactly as it went in.
#include "foundation/fuzz/fuzzsetup.h"
#include "documents/placeholders/macroexpand.h"
#include "platform/runtime/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        fuzzFolder();
        installHarmlessExpander(false);
        return true;
    }();
    (void)ready;
    if (size > 4096)
        return 0;
    clearErrorLog();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    MacroStopped = false;
    MacroPrivateVars.reset();
    try {
        QString result;
        (void)ExpandMacroString(text, result);
        (void)ExpandPathPattern(text, result);
        (void)ExpandPathMacroString(text);
        (void)MacroSqlText(text);
        (void)SplitMacroVariable(text);

        const QString literal = MacroLiteral(text);
        if (MacroPlainText(literal) != text)
            __builtin_trap(); // a literal must decode to its text
        MacroStopped = false;
        QString expanded;
        if (ExpandMacroString(literal, expanded) && expanded != text)
            __builtin_trap(); // a literal must never be expanded
        MacroStopped = false;
        if (ExpandMacroString(QStringLiteral("{Chr:65}") + literal, expanded)
            && expanded != QStringLiteral("A") + text)
            __builtin_trap();
    } catch (const Exception &) {
    }
    MacroPrivateVars.reset();
    return 0;
}
