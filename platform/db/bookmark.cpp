#include "platform/db/bookmark.h"
#include "platform/db/dberrors.h"

namespace {
const QChar kSep(0x1f);       // between values of a tuple
const QChar kPartSep(0x1e);   // between order values and identity
const QChar kEsc(0x1b);

QString escaped(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c == kSep || c == kPartSep || c == kEsc)
            out += kEsc;
        out += c;
    }
    return out;
}

[[noreturn]] void badBookmark()
{
    throw EDatabaseError(QStringLiteral("Ungültiges Lesezeichen"));
}
} // namespace

QString EncodeKeyTuple(const QList<Variant> &values)
{
    QString out;
    for (int i = 0; i < values.size(); ++i) {
        if (i)
            out += kSep;
        const Variant &v = values[i];
        switch (v.type()) {
        case VarType::Empty: out += QLatin1Char('E'); break;
        case VarType::Null: out += QLatin1Char('N'); break;
        case VarType::Boolean: out += QLatin1Char('L') + QString::number(v.toBool() ? 1 : 0); break;
        case VarType::Integer: out += QLatin1Char('I') + QString::number(v.toInt64()); break;
        case VarType::Float: out += QLatin1Char('F') + QString::number(v.toDouble(), 'g', 17); break;
        case VarType::Date: out += QLatin1Char('D') + QString::number(v.toDouble(), 'g', 17); break;
        case VarType::String: out += QLatin1Char('S') + escaped(v.toString()); break;
        case VarType::Bytes: out += QLatin1Char('B') + QString::fromLatin1(v.toBytes().toHex()); break;
        }
    }
    return out;
}

QList<Variant> DecodeKeyTuple(const QString &text)
{
    QList<Variant> out;
    if (text.isEmpty())
        return out;
    QStringList parts;
    QString cur;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == kEsc && i + 1 < text.size()) {
            cur += text[++i];
        } else if (c == kSep) {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts << cur;
    for (const QString &p : parts) {
        if (p.isEmpty())
            badBookmark();
        const QString body = p.mid(1);
        bool ok = true;
        switch (p[0].unicode()) {
        case 'E': out << Variant(); break;
        case 'N': out << Variant::Null(); break;
        case 'L': out << Variant(body == QLatin1String("1")); break;
        case 'I': out << Variant(body.toLongLong(&ok)); break;
        case 'F': out << Variant(body.toDouble(&ok)); break;
        case 'D': out << Variant::fromDate(body.toDouble(&ok)); break;
        case 'S': out << Variant(body); break;
        case 'B': out << Variant(QByteArray::fromHex(body.toLatin1())); break;
        default: badBookmark();
        }
        if (!ok)
            badBookmark();
    }
    return out;
}

TBookmark MakeBookmark(const QList<Variant> &orderValues, const QString &identity)
{
    return EncodeKeyTuple(orderValues) + kPartSep + identity;
}

bool SplitBookmark(const TBookmark &bookmark, QList<Variant> &orderValues, QString &identity)
{
    // The part separator is never escaped inside the order values' text.
    int at = -1;
    for (int i = 0; i < bookmark.size(); ++i) {
        if (bookmark[i] == kEsc) { ++i; continue; }
        if (bookmark[i] == kPartSep) { at = i; break; }
    }
    if (at < 0)
        return false;
    try {
        orderValues = DecodeKeyTuple(bookmark.left(at));
        identity = bookmark.mid(at + 1);
        DecodeKeyTuple(identity);
    } catch (const EDatabaseError &) {
        return false;
    }
    return !identity.isEmpty();
}

bool BookmarkIdentityNumber(const TBookmark &bookmark, qint64 &number)
{
    // A whole number's identity holds no separator: the last part separator
    // begins it, unless that one is escaped (then the slow way decides).
    const qsizetype at = bookmark.lastIndexOf(kPartSep);
    if (at < 0 || (at > 0 && bookmark[at - 1] == kEsc))
        return false;
    const QStringView id = QStringView(bookmark).sliced(at + 1);
    // only the text EncodeKeyTuple writes: "I", an optional minus and the
    // digits without a leading zero ("I-12", not "I+12", "I012" or "I-0")
    const qsizetype first = id.size() > 1 && id[1] == QLatin1Char('-') ? 2 : 1;
    if (id.size() <= first || id[0] != QLatin1Char('I') || (id[first] == QLatin1Char('0') && (id.size() > first + 1 || first == 2)))
        return false;
    for (qsizetype i = first; i < id.size(); ++i)
        if (id[i] < QLatin1Char('0') || id[i] > QLatin1Char('9'))
            return false;
    bool ok = false;
    number = id.sliced(1).toLongLong(&ok);
    return ok;
}

int CompareKeyTuples(const QList<Variant> &a, const QList<Variant> &b, const QList<bool> &descending)
{
    const int n = int(std::min(a.size(), b.size()));
    for (int i = 0; i < n; ++i) {
        const Variant &x = a[i], &y = b[i];
        int c;
        // Empty and Null both count as the database's NULL.
        const bool nx = x.isEmptyOrNull(), ny = y.isEmptyOrNull();
        if (nx || ny)
            c = nx == ny ? 0 : (nx ? -1 : 1);
        else
            c = Variant::compare(x, y);
        if (c != 0)
            return (i < descending.size() && descending[i]) ? -c : c;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
