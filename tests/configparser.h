#pragma once
// A settings file as Python's configparser reads it (strict: no section or
// key twice, names in their case, no interpolation), the independent reader
// the tests hold our ini files against.
#include <QProcess>
#include <QString>
#include <QStringList>

// "section/key=value" for every value, sorted; configparser's error instead
// when it refuses the file.
inline QStringList configParserValues(const QString &file)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import configparser,sys\n"
                                 "c=configparser.ConfigParser(interpolation=None,strict=True)\n"
                                 "c.optionxform=str\n"
                                 "c.read(sys.argv[1],encoding='utf-8')\n"
                                 "for s in c.sections():\n"
                                 "    for k,v in c[s].items(): print(s+'/'+k+'='+v)\n"),
                  file});
    if (!python.waitForFinished(30000))
        return {QStringLiteral("python3 did not end")};
    QStringList lines = QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError())
                            .split(u'\n', Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}
