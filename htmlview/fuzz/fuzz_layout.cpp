// libFuzzer target: the HTML parser and the layout over arbitrary bytes, laid
// out at two widths with fixed text measures, then searched, mapped and copied.
#include "htmlview/htmlparser.h"

#include <QApplication>

namespace {

class FixedMetrics : public THtmlMetrics
{
public:
    THtmlFontInfo Info(const TMyFont &Font) override
    {
        THtmlFontInfo i;
        i.LineHeight = i.TextHeight = Font.Size + 2;
        i.Descent = Font.Size / 4;
        return i;
    }
    int TextWidth(const TMyFont &Font, const QChar *, int Count) override { return Count * (Font.Size / 2 + 1); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Form controls are widgets (the offscreen platform is set by the script).
    static int argc = 1;
    static char name[] = "fuzz_layout";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    if (size < 1)
        return 0;
    const bool text = data[0] & 1;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    TSectionList list;
    list.ShowImages = false; // no files are read
    list.OnLayoutError = [](const QString &) {};
    TAnchorList anchors;
    if (text)
        ParseTextBuffer(list, anchors, bytes);
    else
        ParseHtmlBuffer(list, anchors, bytes);
    FixedMetrics metrics;
    int maxWidth = 0;
    list.DoLayout(metrics, 600, maxWidth);
    list.DoLayout(metrics, 37, maxWidth);
    list.SelB = 0;
    list.SelE = list.Len;
    (void)list.SelectionText();
    (void)list.FindText(0, "a", false);
    (void)list.DocToSourcePos(list.Len / 2);
    (void)list.SourceToDocPos(int(size / 2), true);
    TCaretInfo caret;
    (void)list.CursorAtPoint(metrics, 20, 30, caret);
    return 0;
}
