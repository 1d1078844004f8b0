// libFuzzer target: an INI file of arbitrary bytes read, listed and written back.
#include "platform/runtime/inifile.h"

#include <QFile>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = QStringLiteral("/tmp/qv-fuzz-ini-%1.ini").arg(::getpid());
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        TMemIniFile ini(path);
        for (const QString &section : ini.ReadSections()) {
            (void)ini.ReadSectionValues(section);
            for (const QString &key : ini.ReadSection(section)) {
                (void)ini.ReadString(section, key, QString());
                (void)ini.ReadInteger(section, key, 0);
                (void)ini.ReadBool(section, key, false);
                (void)ini.ReadFloat(section, key, 0.0);
                (void)ini.ReadDateTime(section, key, 0.0);
            }
        }
        ini.WriteString(QStringLiteral("Neu"), QStringLiteral("Wert"), QStringLiteral("a=b"));
        ini.UpdateFile();
        TMemIniFile again(path);
        if (again.ReadString(QStringLiteral("Neu"), QStringLiteral("Wert"), QString()) != QStringLiteral("a=b"))
            __builtin_trap(); // a written value must read back
    } catch (const Exception &) {
    }
    return 0;
}
