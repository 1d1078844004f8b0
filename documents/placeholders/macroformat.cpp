// The format modifiers of placeholder values: file-name parts, folder levels,
// quoting, cutting and padding, dates and times.
#include "documents/placeholders/macroerrors.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/qvfileutil.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/paths.h"
#include <QStringList>
#include <algorithm>

namespace {

QString quoted(const QString &value)
{
    QString inner = value;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

// A three-digit number at 1-based position pos of the modifier.
int numberAt(const QString &modifier, int pos)
{
    return StrToInt(modifier.mid(pos - 1, 3));
}

// The folder of a path without its leading "/" ("/a/b/x.doc" gives "a/b").
QString folderWithoutDrive(const QString &fileName)
{
    QString dir = ExtractFileDir(fileName);
    while (dir.startsWith(u'/'))
        dir.remove(0, 1);
    return dir;
}

int dirPartIndex(const QStringList &items, int index)
{
    const QString item = index < items.size() ? items.at(index).trimmed() : QString();
    int value = 0;
    if (!TryStrToInt(item, value)) {
        ShowMacroError(QStringLiteral("Fehler in Makro-Formatparameter DirPart"), 0);
        return 0;
    }
    return value;
}

// "dirpart,<from>[,<to>]": the levels from..to of the value's folder (of the
// value itself when it names no existing file), counted from the end when
// negative.
QString dirPart(const QString &value, const QString &modifier)
{
    const QString path = FileExists(value) ? folderWithoutDrive(value) : value;
    const QStringList items = modifier.split(u',');
    int from = dirPartIndex(items, 1);
    int to = items.size() > 2 ? dirPartIndex(items, 2) : from;

    const QStringList levels = path.split(u'/', Qt::SkipEmptyParts);
    const int n = int(levels.size());
    if (from < 0)
        from += n + 1;
    if (to < 0)
        to += n + 1;
    if (to < from)
        std::swap(from, to);
    if (from > n)
        return QString();
    from = std::clamp(from, 1, std::max(n, 1));
    to = std::clamp(to, 1, std::max(n, 1));
    if (n == 0)
        return QString();
    return levels.mid(from - 1, to - from + 1).join(u'/');
}

} // namespace

QString ApplyFormatModifier(const QString &value, const QString &modifierText)
{
    if (value.isEmpty())
        return QString();
    const QString modifier = modifierText.toLower();

    if (modifier == u"file")
        return ExtractFileName(value);
    if (modifier == u"name") {
        const QString file = ExtractFileName(value);
        return file.left(file.size() - ExtractFileExt(file).size());
    }
    if (modifier == u"fileext")
        return ExtractFileExt(value).mid(1);
    if (modifier == u"filepath")
        return ExtractFilePath(value);
    if (modifier == u"filedir")
        return ExtractFileDir(value);
    if (modifier == u"filedrive" || modifier == u"drive")
        return ExtractFileDrive(value);
    if (modifier == u"dir")
        return folderWithoutDrive(value);
    if (modifier.startsWith(u"dirpart,"))
        return dirPart(value, modifier);
    if (modifier == u"asunc" || modifier == u"short")
        return value;   // no mapped drives and no short names here
    if (modifier == u"main") {
        const qsizetype p = value.indexOf(u'\\');
        return p < 0 ? value : value.left(p);
    }
    if (modifier == u"nospace") {
        QString s = value;
        return s.remove(u' ');
    }
    if (modifier == u"quote" || modifier == u"quoteever") {
        // In a command line each value is one argument by itself: quotes
        // would become part of it.
        if (MacroExpandingArguments())
            return value;
        return modifier == u"quoteever" || value.contains(u' ') ? quoted(value) : value;
    }
    if (modifier == u"validate") {
        QString valid;
        MakeValidFileName(value, false, valid);
        return valid;
    }
    if (modifier == u"fileattr")
        return QString();
    if (modifier.contains(u"copychar")) {
        const int start = numberAt(modifier, 9);
        const int count = numberAt(modifier, 12);
        return start < 1 ? value.left(std::max(0, count + start - 1)) : value.mid(start - 1, count);
    }
    if (modifier.contains(u"fillleft")) {
        const int width = numberAt(modifier, 9);
        const QChar fill = modifier.size() >= 12 ? modifier.at(11) : QChar(u' ');
        return value.size() >= width ? value : QString(width - value.size(), fill) + value;
    }
    if (modifier.contains(u"fillright")) {
        const int width = numberAt(modifier, 10);
        const QChar fill = modifier.size() >= 13 ? modifier.at(12) : QChar(u' ');
        return value.size() >= width ? value : value + QString(width - value.size(), fill);
    }
    if (modifier == u"date")
        return DateToStr(StrToDateTime(value));
    if (modifier == u"time")
        return TimeToStr(StrToDateTime(value));
    return value;
}
