#include "foundation/base/regtool.h"

#include "foundation/base/globals.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"
#include "platform/shell/desktop.h"
#include "platform/shell/xdgregistration.h"
#include "platform/widgets/graphics.h"

#include <QDir>
#include <QtEndian>

using namespace shell;

namespace {

const QString AutoStartId = QStringLiteral("quarvo");
const QString NoDefault;   // the default value of a key has the empty name

QString Relative(const QString &keyPath)
{
    QString k = keyPath;
    while (k.startsWith(QLatin1Char('\\')))
        k.remove(0, 1);
    return k;
}

} // namespace

bool ReadRegistryDefault(HKEY rootKey, const QString &keyPath, QString &value)
{
    TRegistry reg(KEY_READ);
    reg.SetRootKey(rootKey);
    if (!reg.OpenKeyReadOnly(Relative(keyPath)))
        return false;
    value = reg.ReadString(NoDefault);
    return true;
}

bool WriteRegistryDefault(HKEY rootKey, const QString &keyPath, const QString &value)
{
    TRegistry reg(KEY_WRITE);
    reg.SetRootKey(rootKey);
    if (!reg.OpenKey(Relative(keyPath), true))
        return false;
    reg.WriteString(NoDefault, value);
    return true;
}

bool DeleteRegistryKey(HKEY rootKey, const QString &keyPath)
{
    TRegistry reg(KEY_ALL_ACCESS);
    reg.SetRootKey(rootKey);
    return reg.DeleteKey(Relative(keyPath));
}

bool RegisterAccessFileType(const QString &programFile, const QString &description)
{
    TXdgFileType type;
    type.MimeType = QStringLiteral("application/x-quarvopro");
    type.Glob = QStringLiteral("*.qvp");
    type.Comment = description;
    type.DesktopId = QStringLiteral("quarvopro.desktop");
    type.Name = description;
    type.Exec = XdgQuoteArgument(programFile);
    type.Icon = QStringLiteral("quarvo");
    return RegisterXdgFileType(type);
}

bool RegisterMegaCadFileType(const QString &description, const QString &command)
{
    TXdgFileType type;
    type.MimeType = QStringLiteral("application/x-megacad-prt");
    type.Glob = QStringLiteral("*.prt");
    type.Comment = description;
    type.DesktopId = QStringLiteral("megacad-prt.desktop");
    // A type already known keeps its readable name; the command is written anew.
    const QString known = XdgFileTypeComment(type.MimeType);
    if (!known.isEmpty())
        type.Comment = known;
    type.Name = description;
    type.Exec = command;
    return RegisterXdgFileType(type);
}

bool GetShellNewEntry(const QString &ext, QString &kind, QString &value)
{
    kind.clear();
    value.clear();
    if (ext.isEmpty())
        return false;
    const QDir templates(knownFolder(KnownFolder::Templates));
    if (!templates.exists())
        return false;
    const QStringList files = templates.entryList({QLatin1Char('*') + ext}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &f : files) {
        if (f.endsWith(ext)) {   // the glob ignores case; the extension does not
            kind = QStringLiteral("FileName");
            value = templates.filePath(f);
            return true;
        }
    }
    return false;
}

void GetQuickViewCommand(QString &command)
{
    command.clear();
}

bool SetAutoStart(bool enable, const QString &command)
{
    if (enable)
        return WriteXdgAutostart(AutoStartId, ProductTitle.isEmpty() ? AutoStartId : ProductTitle,
                                 XdgQuoteArgument(command));
    return RemoveXdgAutostart(AutoStartId);
}

bool IsAutoStartSet()
{
    return XdgAutostartExists(AutoStartId);
}

QByteArray FontToRegistryValue(const TFont &font)
{
    QByteArray v(64, '\0');
    char *p = v.data();
    qToLittleEndian<qint32>(font.Height(), p);
    qToLittleEndian<qint32>((font.Style() & fsBold) ? 700 : 400, p + 16);
    p[20] = (font.Style() & fsItalic) ? 1 : 0;
    p[21] = (font.Style() & fsUnderline) ? 1 : 0;
    p[22] = (font.Style() & fsStrikeOut) ? 1 : 0;
    p[23] = 1; // default character set
    const QByteArray face = EncodeWindows1252(font.Name()).left(31);
    memcpy(p + 28, face.constData(), size_t(face.size()));
    qToLittleEndian<quint32>(quint32(font.Color()), p + 60);
    return v;
}

bool FontFromRegistryValue(const QByteArray &value, TFont &font)
{
    if (value.size() != 64)
        return false;
    const char *p = value.constData();
    const qint32 height = qFromLittleEndian<qint32>(p);
    const qint32 weight = qFromLittleEndian<qint32>(p + 16);
    TFontStyles style = 0;
    if (weight >= 600)
        style |= fsBold;
    if (p[20])
        style |= fsItalic;
    if (p[21])
        style |= fsUnderline;
    if (p[22])
        style |= fsStrikeOut;
    const QByteArray face(p + 28, int(qstrnlen(p + 28, 32)));
    if (!face.isEmpty())
        font.SetName(DecodeWindows1252(face));
    if (height != 0)
        font.SetHeight(height);
    font.SetStyle(style);
    font.SetColor(TColor(qFromLittleEndian<quint32>(p + 60)));
    return true;
}

void LoadFontFromRegistry(const QString &keyPath, const QString &valueName, TFont &font)
{
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(Relative(keyPath)) || !reg.ValueExists(valueName))
        return;
    if (reg.GetDataSize(valueName) != 64)
        return;
    FontFromRegistryValue(reg.ReadBinaryData(valueName), font);
}

void SaveFontToRegistry(const QString &keyPath, const QString &valueName, const TFont &font)
{
    TRegistry reg(KEY_WRITE);
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKey(Relative(keyPath), true))
        return;
    reg.WriteBinaryData(valueName, FontToRegistryValue(font));
}
