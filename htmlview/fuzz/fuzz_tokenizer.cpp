// libFuzzer target: the HTML tokenizer over arbitrary bytes, with the include
// handler set and the reading modes the parser switches.
#include "htmlview/htmltokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t modes = data[0];
    THtmlTokenizer t(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    t.InPre = modes & 1;
    t.NoBreak = modes & 2;
    t.InScript = modes & 4;
    if (modes & 8)
        t.OnInclude = [](QObject *, const QString &, QStringList, QByteArray &buffer) { buffer = "<b>x&amp;</b>"; };
    try {
        t.ReadChar();
        // Every token consumes input, so the token count is bounded by the size.
        for (size_t n = 0; n <= 4 * size + 16; ++n) {
            t.ReadToken();
            if (t.Sy == EofSy)
                break;
            for (int i = 0; i < t.LCToken.Leng(); ++i)
                (void)t.LCToken.Position(i);
        }
        if (t.Sy != EofSy)
            __builtin_trap(); // the tokenizer stopped making progress
    } catch (const EParseError &) {
    }
    return 0;
}
