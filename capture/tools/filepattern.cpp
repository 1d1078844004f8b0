#include "capture/tools/filepattern.h"

#include <QFileInfo>

namespace {

// The three characters as a number (a sign counts as one of them).
bool threeDigitNumber(QStringView digits, int &value)
{
    bool ok = false;
    value = digits.size() == 3 ? digits.toInt(&ok) : 0;
    if (!ok)
        value = 0;
    return ok;
}

using TTokenMaker = std::function<int(qsizetype at, QString &value)>;

// Every token, left to right, whatever its kind; text put in is never
// searched again (a path may hold braces). make gets the token's start and
// answers its length and replacement, or 0 for a token that is not shaped
// right (it stays).
void replaceTokens(QString &text, const QList<std::pair<QString, TTokenMaker>> &kinds)
{
    qsizetype from = 0;
    for (;;) {
        qsizetype at = -1;
        const TTokenMaker *make = nullptr;
        for (const auto &[opening, maker] : kinds) {
            const qsizetype i = text.indexOf(opening, from, Qt::CaseInsensitive);
            if (i >= 0 && (at < 0 || i < at)) {
                at = i;
                make = &maker;
            }
        }
        if (at < 0)
            return;
        QString value;
        const int length = (*make)(at, value);
        if (length <= 0) {
            from = at + 1;
            continue;
        }
        text.replace(at, length, value);
        from = at + value.size();
    }
}

QString folderOf(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    return slash < 0 ? QString() : fileName.left(slash + 1);
}

QString pathLevel(const QString &fileName, int level)
{
    if (level > 0) {
        QString rest = fileName;
        for (int i = 0; i < level; ++i) {
            const qsizetype slash = rest.indexOf(u'/');
            if (slash < 0)
                return QString();
            rest = rest.mid(slash + 1);
        }
        const qsizetype slash = rest.indexOf(u'/');
        if (slash < 0)
            return QString();   // the file itself is no folder
        rest.truncate(slash);
        return rest.contains(u'.') ? QString() : rest;
    }
    QStringList parts = fileName.split(u'/');
    for (int i = 0; i < -level && !parts.isEmpty(); ++i)
        parts.removeLast();
    return parts.isEmpty() ? QString() : parts.last();
}

} // namespace

QString ApplyCaseMode(const QString &text, QChar letter)
{
    switch (letter.toUpper().unicode()) {
    case u'G':
        return text.toUpper();
    case u'K':
        return text.toLower();
    case u'N':
        return text.left(1).toUpper() + text.mid(1).toLower();
    case u'O':
        return text;
    default:
        return QString();
    }
}

QString EvalFileNamePattern(const QString &text, const QString &fileName, const std::function<void(const QString &)> &onError)
{
    QString result = text;
    if (!result.contains(u'{'))
        return result;
    const auto report = [&onError](const char *name) {
        if (onError)
            onError(QString::fromLatin1(name));
    };
    const QFileInfo file(fileName);
    const struct { const char *name; QString value; } simple[] = {
        {"{DATEI,", fileName},
        {"{DATEINAME,", file.completeBaseName()},
        {"{DATEIENDUNG,", file.suffix()},
        {"{PFAD,", folderOf(fileName)},
    };
    QList<std::pair<QString, TTokenMaker>> kinds;
    for (const auto &kind : simple) {
        const QString opening = QString::fromLatin1(kind.name);
        kinds.append({opening, [&, opening, &k = kind](qsizetype at, QString &value) {
            const qsizetype letter = at + opening.size();
            if (letter + 1 >= result.size() || result.at(letter + 1) != u'}')
                return 0;
            value = ApplyCaseMode(k.value, result.at(letter));
            return int(opening.size() + 2);
        }});
    }
    const struct { const char *name, *patternName; QString source; } cuts[] = {
        {"{FILE,", "{File,sss,lll,s}", fileName},
        {"{FILENAME,", "{FileName,sss,lll,s}", file.fileName()},
    };
    for (const auto &kind : cuts) {
        const QString opening = QString::fromLatin1(kind.name);
        kinds.append({opening, [&, opening, &k = kind](qsizetype at, QString &value) {
            const qsizetype p = at + opening.size();   // sss,lll,s}
            if (p + 9 >= result.size() || result.at(p + 3) != u',' || result.at(p + 7) != u',' || result.at(p + 9) != u'}')
                return 0;
            int start = 0, length = 0;
            const bool startRead = threeDigitNumber(QStringView(result).mid(p, 3), start);
            const bool lengthRead = threeDigitNumber(QStringView(result).mid(p + 4, 3), length);
            if (!startRead || !lengthRead)
                report(k.patternName);
            value = ApplyCaseMode(start >= 1 && length > 0 ? k.source.mid(start - 1, length) : QString(), result.at(p + 8));
            return int(opening.size() + 10);
        }});
    }
    const QString opening = QStringLiteral("{PATH,");
    kinds.append({opening, [&](qsizetype at, QString &value) {
        const qsizetype p = at + opening.size();   // xxx,s}
        if (p + 5 >= result.size() || result.at(p + 3) != u',' || result.at(p + 5) != u'}')
            return 0;
        int level = 0;
        if (!threeDigitNumber(QStringView(result).mid(p, 3), level))
            report("{Path,xxx,s}");
        value = ApplyCaseMode(pathLevel(fileName, level), result.at(p + 4));
        return int(opening.size() + 6);
    }});
    replaceTokens(result, kinds);
    return result;
}
