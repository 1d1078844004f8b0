#include "capture/tools/match.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/textcodec.h"

#include <QFile>

namespace {

constexpr int MaxLineLength = 255;
constexpr qint64 LineReadBytes = 4096;   // more than 255 characters of any encoding

QChar fold(QChar c, bool caseSensitive)
{
    if (!caseSensitive && c >= u'a' && c <= u'z')
        return QChar(c.unicode() - (u'a' - u'A'));
    return c;
}

} // namespace

TMatch::TMatch()
{
    m_files.BreakString = QStringLiteral(";");
}

QString TMatch::Pattern() const
{
    return m_pattern.mid(1, m_pattern.size() - 2);
}

void TMatch::SetPattern(const QString &value)
{
    m_pattern = u'*' + value + u'*';
}

QString TMatch::Source() const
{
    if (!SourceIsFile)
        return m_source;
    TBrkApart join = m_files;
    join.JoinParts();
    return join.BaseString;
}

void TMatch::SetSource(const QString &value)
{
    if (SourceIsFile) {
        m_files.BaseString = value;
        m_files.BreakApart();
    } else {
        m_source = value;
    }
}

// The usual two-pointer walk: on a mismatch the last "*" takes one more
// character. It answers as trying every split at every "*" would, in time
// bounded by the product of the lengths instead of growing exponentially.
bool TMatch::MatchWildcard(QStringView text, QStringView pattern, bool caseSensitive)
{
    if (pattern.isEmpty())
        return true;
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size()
                   && (pattern[p] == u'?' || fold(pattern[p], caseSensitive) == fold(text[t], caseSensitive))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

void TMatch::SetSourceFiles(const QStringList &files)
{
    TStringList list;
    list.AddStrings(files);
    m_files.SetStringList(list);
}

bool TMatch::Execute()
{
    if (!SourceIsFile)
        return MatchWildcard(m_source, m_pattern, CaseSensitive);
    for (int i = 0; i < m_files.StringList().Count(); ++i) {
        const QString fileName = m_files.StringList()[i];
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EInOutError(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2")
                                  .arg(fileName, file.errorString()));
        while (!file.atEnd()) {
            // Only the start of a line counts: a long line (or a binary file
            // without line breaks) is never held whole.
            QByteArray line = file.readLine(LineReadBytes);
            if (!line.endsWith('\n')) {
                while (!file.atEnd() && !file.readLine(LineReadBytes).endsWith('\n')) {
                }
                // A character cut at the read bound is left out.
                while (!line.isEmpty() && (uchar(line.back()) & 0xC0) == 0x80)
                    line.chop(1);
                if (!line.isEmpty() && uchar(line.back()) >= 0xC0)
                    line.chop(1);
            }
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            const QString text = DecodeText(line).left(MaxLineLength);
            if (MatchWildcard(text, m_pattern, CaseSensitive))
                return true;
        }
    }
    return false;
}
