// libFuzzer target: an edit mask and a text (separated by the first NUL byte)
// through the mask functions the editor calls, at every offset.
#include "treelist/editors/editmask.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    const void *nul = std::memchr(bytes, 0, size);
    const size_t maskLength = nul ? size_t(static_cast<const char *>(nul) - bytes) : size;
    const QString mask = QString::fromUtf8(bytes, qsizetype(maskLength));
    const QString text = nul ? QString::fromUtf8(bytes + maskLength + 1, qsizetype(size - maskLength - 1)) : QString();

    (void)MaskGetMaskSave(mask);
    (void)MaskGetMaskBlank(mask);
    const QString empty = MaskEmptyText(mask);
    const int length = MaskTextLength(mask);
    if (length < 0)
        __builtin_trap();
    (void)MaskValueToText(mask, text);
    (void)MaskTextToValue(mask, text);
    (void)MaskRawValue(mask, text);
    (void)MaskFirstPosition(mask);
    for (int offset = -1; offset <= length + 1; ++offset) {
        (void)MaskOffsetToOffset(mask, offset);
        (void)MaskOffsetOfTextOffset(mask, offset);
        (void)MaskIsLiteralChar(mask, offset);
        (void)MaskLiteralAt(mask, offset);
        (void)MaskNextPosition(mask, offset);
        (void)MaskPrevPosition(mask, offset);
        QChar converted;
        (void)MaskCharIsValid(mask, offset, text.isEmpty() ? QLatin1Char('1') : text.at(0), &converted);
    }
    for (int position = 0; position <= int(mask.size()) + 1; ++position) {
        (void)MaskGetCharType(mask, position);
        (void)MaskGetCurrentDirectives(mask, position);
    }
    (void)empty;
    return 0;
}
