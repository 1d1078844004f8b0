// libFuzzer target: a layout file of arbitrary bytes; every section's designed
// resolution and every value are read as the main window reads them, and each
// parsed value is written and read again, also with some of its items
// replaced as the designer writes a moved control back.
#include "mainwindow/common/layoutvalue.h"
#include "platform/runtime/inifile.h"

#include <QFile>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = QStringLiteral("/tmp/qv-fuzz-layout-%1.lay").arg(::getpid());
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const TMemIniFile ini(path);
    for (const QString &section : ini.ReadSections()) {
        ReadLayoutOptionsFor(ini, section, 120);
        if (LayoutOptions.DesignedPixelsPerInch <= 0)
            std::abort();   // every later length would divide by it
        for (const QString &key : ini.ReadSection(section)) {
            TQvLayCompo entry;
            ParseLayoutValue(entry, ini.ReadString(section, key, QString()));
            if (qAbs(entry.Left) > 100000 || qAbs(entry.Width) > 100000)
                std::abort();   // scaled lengths stay within the bounds of a screen
            TQvLayCompo again;
            ParseLayoutValue(again, BuildLayoutValue({entry.ClassName, QString::number(entry.Type), entry.LeftText,
                                                      entry.TopText, entry.WidthText, entry.HeightText, entry.Caption,
                                                      entry.Table, entry.Field, entry.LookupTable, entry.LookupField}));
            if (again.Caption != entry.Caption || again.Field != entry.Field || again.Type != entry.Type)
                std::abort();   // what is written is read back unchanged
            // The designer's write-back of a moved control: only the items replaced change.
            const QString value = ini.ReadString(section, key, QString());
            TQvLayCompo moved;
            ParseLayoutValue(moved, ReplaceLayoutItems(value, {{2, QStringLiteral("7")}, {6, entry.Caption}, {11, QStringLiteral("1")}}));
            if (moved.LeftText != QLatin1String("7") || !moved.Transparent || moved.Caption != entry.Caption
                || moved.Field != entry.Field || moved.Type != entry.Type || moved.TopText != entry.TopText)
                std::abort();
        }
    }
    return 0;
}
