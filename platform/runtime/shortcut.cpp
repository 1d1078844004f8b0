#include "platform/runtime/shortcut.h"
#include <QStringList>

namespace {

// German key names of the keys that have no character of their own.
struct KeyName
{
    int key;
    const char *name;
};

const KeyName keyNames[] = {
    {0x08, "Rücktaste"}, {0x09, "Tab"},      {0x0D, "Eingabe"},   {0x1B, "Esc"},
    {0x20, "Leer"},      {0x21, "Bild auf"}, {0x22, "Bild ab"},   {0x23, "Ende"},
    {0x24, "Pos1"},      {0x25, "Links"},    {0x26, "Nach oben"}, {0x27, "Rechts"},
    {0x28, "Nach unten"}, {0x2D, "Einfg"},   {0x2E, "Entf"},
};

QString keyText(int key)
{
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return QString(QChar(key));
    if (key >= 0x70 && key <= 0x87)   // F1 .. F24
        return QStringLiteral("F%1").arg(key - 0x70 + 1);
    if (key >= 0x60 && key <= 0x69)   // number pad digits
        return QStringLiteral("Num %1").arg(key - 0x60);
    for (const KeyName &k : keyNames)
        if (k.key == key)
            return QString::fromUtf8(k.name);
    return QString();
}

} // namespace

TShortCut MakeShortCut(int key, bool shift, bool ctrl, bool alt)
{
    TShortCut s = TShortCut(key & 0xFF);
    if (shift)
        s |= scShift;
    if (ctrl)
        s |= scCtrl;
    if (alt)
        s |= scAlt;
    return s;
}

QString ShortCutToText(TShortCut shortCut)
{
    const QString key = keyText(ShortCutKey(shortCut));
    if (key.isEmpty())
        return QString();
    QString text;
    if (shortCut & scShift)
        text += QStringLiteral("Umschalt+");
    if (shortCut & scCtrl)
        text += QStringLiteral("Strg+");
    if (shortCut & scAlt)
        text += QStringLiteral("Alt+");
    return text + key;
}

TShortCut TextToShortCut(const QString &text)
{
    QString rest = text.trimmed();
    TShortCut mods = 0;
    for (;;) {
        if (rest.startsWith(QStringLiteral("Umschalt+"), Qt::CaseInsensitive)) {
            mods |= scShift;
            rest = rest.mid(9);
        } else if (rest.startsWith(QStringLiteral("Strg+"), Qt::CaseInsensitive)) {
            mods |= scCtrl;
            rest = rest.mid(5);
        } else if (rest.startsWith(QStringLiteral("Alt+"), Qt::CaseInsensitive)) {
            mods |= scAlt;
            rest = rest.mid(4);
        } else {
            break;
        }
    }
    if (rest.isEmpty())
        return 0;
    for (int key = 1; key < 256; ++key) {
        const QString name = keyText(key);
        if (!name.isEmpty() && name.compare(rest, Qt::CaseInsensitive) == 0)
            return TShortCut(key | mods);
    }
    return 0;
}
