// libFuzzer target: a title-block template of arbitrary bytes (the first
// byte picks DXF or CDL and the field value's shape), read as lines, every
// line passed through the placeholder rules and written back. Each template
// line gives exactly one output line, a line without a placeholder stays as
// it was, and no value brings a line break into its line.
#include "capture/dialogs/cad/titleblocklines.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const TTitleBlockFormat format = data[0] & 1 ? TTitleBlockFormat::Cdl : TTitleBlockFormat::Dxf;
    const QString value = data[0] & 2 ? QStringLiteral("Zeile\r\nZwei Ω €") : QString(data[0] >> 2, u'x');
    const TTitleBlockValue fieldValue = [&value](const QString &) { return value; };
    TTitleBlockText text = ReadTitleBlockText(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)), format);
    const qsizetype lines = text.Lines.size();
    for (QString &line : text.Lines) {
        const bool placeholder = line.contains(QStringLiteral("*DTM_"));
        const QString out = format == TTitleBlockFormat::Dxf ? DxfTitleBlockLine(line, fieldValue)
                                                             : CdlTitleBlockLine(line, fieldValue).Line;
        if (!placeholder && out != line)
            __builtin_trap();
        const auto breaks = [](const QString &t) { return t.count(u'\n') + t.count(u'\r'); };
        if (breaks(out) > breaks(line))
            __builtin_trap();   // the value brought a line break
        line = out;
    }
    const QByteArray written = WriteTitleBlockText(text, format);
    if (ReadTitleBlockText(written, format).Lines.size() != lines && !text.Lines.join(QString()).contains(u'\r'))
        __builtin_trap();
    return 0;
}
