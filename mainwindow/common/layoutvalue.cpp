#include "mainwindow/common/layoutvalue.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/stringlist.h"

#include <QtGlobal>

TLayoutOptions LayoutOptions;

namespace {

int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

void ReadLayoutOptionsFor(const TCustomIniFile &ini, const QString &section, int screenPixelsPerInch)
{
    LayoutOptions.LabelAutoSize = ini.ReadBool(QStringLiteral("Options"), QStringLiteral("LabelAutoSize"), false);
    int designed = ini.ReadInteger(QStringLiteral("DesignedPixelsPerInch"), section, 100);
    // A damaged value would divide by zero or blow every length up.
    if (designed < 24 || designed > 1200)
        designed = 100;
    LayoutOptions.DesignedPixelsPerInch = designed;
    LayoutOptions.ScreenPixelsPerInch = screenPixelsPerInch > 0 ? screenPixelsPerInch : 96;
}

int ScaleLayoutLength(int value)
{
    const qint64 scaled = qint64(value) * LayoutOptions.ScreenPixelsPerInch;
    const int designed = LayoutOptions.DesignedPixelsPerInch;
    const qint64 rounded = scaled >= 0 ? (scaled + designed / 2) / designed : -((-scaled + designed / 2) / designed);
    return int(qBound(qint64(-100000), rounded, qint64(100000)));
}

void ParseLayoutValue(TQvLayCompo &e, const QString &value)
{
    TStringList items;
    items.SetCommaText(value);
    auto item = [&](int i) { return i < items.Count() ? items[i] : QString(); };
    e.ClassName = item(0);
    e.Type = numberOr(item(1), 501);
    e.LeftText = item(2);
    e.TopText = item(3);
    e.WidthText = item(4);
    e.HeightText = item(5);
    e.Left = ScaleLayoutLength(numberOr(e.LeftText, 0));
    e.Top = ScaleLayoutLength(numberOr(e.TopText, 0));
    e.Width = ScaleLayoutLength(numberOr(e.WidthText, 0));
    e.Height = ScaleLayoutLength(numberOr(e.HeightText, 0));
    e.Caption = item(6);
    e.Table = item(7);
    e.Field = item(8).toUpper();
    e.LookupTable = item(9);
    e.LookupField = item(10);
    e.Transparent = item(11) == QLatin1String("1");
}

QString BuildLayoutValue(const QStringList &items)
{
    TStringList list(items);
    return list.CommaText();
}
