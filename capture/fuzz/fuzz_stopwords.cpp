// libFuzzer target: the stop-word list derived from the administrator's
// stop-word text of arbitrary bytes (any encoding the text reader takes),
// with any minimum length and either word rule: the list must stay sorted,
// and every word of it lower-case letters (and digits when they count),
// between the minimum length and 30 characters.
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftilists.h"
#include "platform/runtime/textcodec.h"

#include <QByteArray>
#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int minLength = data[0] % 8;
    const bool ignoreDigits = data[0] & 8;
    SetWordChars(ignoreDigits);
    const QString text = DecodeText(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    const QStringList words = StopWordsFromText(text, minLength);
    if (!std::is_sorted(words.begin(), words.end()))
        __builtin_trap();
    for (const QString &w : words) {
        if (w.isEmpty() || w.size() > 30 || w.size() < minLength)
            __builtin_trap();
        for (QChar c : w)
            if (!((c >= u'a' && c <= u'z') || (!ignoreDigits && c >= u'0' && c <= u'9')))
                __builtin_trap();
    }
    return 0;
}
