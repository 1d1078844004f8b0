#include "platform/shell/xdgregistration.h"

#include "platform/shell/desktop.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

#include <QFile>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace shell {

namespace {

QString PackageFile(const QString &mimeType)
{
    return IncludeTrailingPathDelimiter(knownFolder(KnownFolder::Data)) + QStringLiteral("mime/packages/")
           + QString(mimeType).replace(QLatin1Char('/'), QLatin1Char('-')) + QStringLiteral(".xml");
}

QString DataHome() { return IncludeTrailingPathDelimiter(knownFolder(KnownFolder::Data)); }
QString ConfigHome() { return IncludeTrailingPathDelimiter(knownFolder(KnownFolder::Config)); }
QString AutostartFile(const QString &id)
{
    return IncludeTrailingPathDelimiter(knownFolder(KnownFolder::Autostart)) + id + QStringLiteral(".desktop");
}

bool WriteFile(const QString &fileName, const QString &text)
{
    try {
        ForceDirectories(ExtractFilePath(fileName));
        WriteTextFile(fileName, text);
        return true;
    } catch (const Exception &) {
        return false;
    }
}

QString XmlEscape(QString s)
{
    return s.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

// Values of desktop entries are one line each.
QString EntryValue(QString s)
{
    return s.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

} // namespace

QString XdgQuoteArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needs = argument.isEmpty();
    for (QChar c : argument)
        if (reserved.contains(c))
            needs = true;
    // A percent sign would start a field code ("%f"): a literal one is doubled.
    QString q = argument;
    q.replace(QLatin1Char('%'), QLatin1String("%%"));
    if (!needs)
        return q;
    q.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('`'), QLatin1String("\\`"))
        .replace(QLatin1Char('$'), QLatin1String("\\$"));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool RegisterXdgFileType(const TXdgFileType &type)
{
    const QString data = DataHome();
    const QString package = PackageFile(type.MimeType);
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"%1\">\n"
        "    <comment>%2</comment>\n"
        "    <glob pattern=\"%3\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n").arg(XmlEscape(type.MimeType), XmlEscape(type.Comment), XmlEscape(type.Glob));
    if (!WriteFile(package, xml))
        return false;

    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %f\nMimeType=%3;\nNoDisplay=true\n")
                        .arg(EntryValue(type.Name), EntryValue(type.Exec), type.MimeType);
    if (!type.Icon.isEmpty())
        entry += QStringLiteral("Icon=%1\n").arg(EntryValue(type.Icon));
    if (!type.EditExec.isEmpty())
        entry += QStringLiteral("Actions=edit;\n\n[Desktop Action edit]\nName=Bearbeiten\nExec=%1 %f\n").arg(EntryValue(type.EditExec));
    if (!WriteFile(data + QStringLiteral("applications/") + type.DesktopId, entry))
        return false;

    // The program entry becomes the default for the type.
    try {
        const QString mimeapps = ConfigHome() + QStringLiteral("mimeapps.list");
        ForceDirectories(ConfigHome());
        TMemIniFile ini(mimeapps);
        ini.WriteString(QStringLiteral("Default Applications"), type.MimeType, type.DesktopId);
        ini.UpdateFile();
    } catch (const Exception &) {
        return false;
    }

    // The user's MIME database learns the new type; without the tool the
    // package is read the next time any program updates it.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (!tool.isEmpty())
        runForOutput(tool, {data + QStringLiteral("mime")}, 10000);
    return true;
}

QString XdgFileTypeComment(const QString &mimeType)
{
    QFile file(PackageFile(mimeType));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QXmlStreamReader xml(&file);
    bool inType = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("mime-type"))
            inType = xml.attributes().value(QLatin1String("type")) == mimeType;
        else if (xml.isEndElement() && xml.name() == QLatin1String("mime-type"))
            inType = false;
        else if (inType && xml.isStartElement() && xml.name() == QLatin1String("comment")
                 && !xml.attributes().hasAttribute(QLatin1String("xml:lang")))
            return xml.readElementText().trimmed();
    }
    return QString();
}

bool WriteXdgAutostart(const QString &id, const QString &name, const QString &command)
{
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nX-GNOME-Autostart-enabled=true\n")
                              .arg(EntryValue(name), EntryValue(command));
    return WriteFile(AutostartFile(id), entry);
}

bool RemoveXdgAutostart(const QString &id)
{
    return QFile::remove(AutostartFile(id));
}

bool XdgAutostartExists(const QString &id)
{
    const QString file = AutostartFile(id);
    if (!FileExists(file))
        return false;
    TMemIniFile ini(file);
    return ini.ReadString(QStringLiteral("Desktop Entry"), QStringLiteral("Hidden"), QString()).compare(QLatin1String("true"), Qt::CaseInsensitive) != 0;
}

} // namespace shell
