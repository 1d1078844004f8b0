#include "platform/widgets/sysfonts.h"

namespace {

TFont tahoma(TFontStyles style)
{
    TFont f;
    f.SetName(QStringLiteral("Tahoma"));
    f.SetHeight(-11);
    f.SetStyle(style);
    return f;
}

} // namespace

TFont GetMenuFont() { return tahoma(0); }
TFont GetStatusFont() { return tahoma(0); }
TFont GetSmallCaptionFont() { return tahoma(fsBold); }
TFont GetIconTitleFont() { return tahoma(0); }
