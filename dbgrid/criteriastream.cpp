// The criteria stream: the root's items with their tagged values, all numbers
// little-endian, strings as UTF-8. Reading checks every length against what is
// left and builds a new tree that replaces the old one only when all went well.
#include "dbgrid/criteria.h"

#include <QBuffer>
#include <QIODevice>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

const QString readFault = QStringLiteral("Stream-Read-Fehler");
const QString writeFault = QStringLiteral("Stream-Write-Fehler");
constexpr int maxDepth = 200;   // nesting a damaged stream may claim before it is refused

enum Tag : quint8 {
    tagNull = 0, tagInt8 = 2, tagInt16 = 3, tagInt32 = 4, tagExtended = 5, tagShortString = 6,
    tagFalse = 8, tagTrue = 9, tagLongString = 12, tagEmpty = 13, tagSingle = 15, tagCurrency = 16,
    tagDate = 17, tagWideString = 18
};

// 80-bit extended float: sign and 15-bit exponent (bias 16383) over a 64-bit
// mantissa with an explicit integer bit.
QByteArray toExtended(double d)
{
    const quint64 bits = std::bit_cast<quint64>(d);
    const quint16 sign = quint16((bits >> 63) << 15);
    const int exp = int((bits >> 52) & 0x7FF);
    const quint64 frac = bits & ((quint64(1) << 52) - 1);
    quint64 mant = 0;
    int e = 0;
    if (exp == 0x7FF) {
        e = 0x7FFF;
        mant = (quint64(1) << 63) | (frac << 11);
    } else if (exp == 0) {
        if (frac != 0) {
            const int shift = std::countl_zero(frac);
            mant = frac << shift;
            e = 15372 - shift;
        }
    } else {
        mant = (quint64(1) << 63) | (frac << 11);
        e = exp - 1023 + 16383;
    }
    QByteArray out(10, 0);
    for (int i = 0; i < 8; ++i)
        out[i] = char((mant >> (8 * i)) & 0xFF);
    const quint16 top = sign | quint16(e);
    out[8] = char(top & 0xFF);
    out[9] = char(top >> 8);
    return out;
}

double fromExtended(const uchar *p)
{
    quint64 mant = 0;
    for (int i = 0; i < 8; ++i)
        mant |= quint64(p[i]) << (8 * i);
    const quint16 top = quint16(p[8] | (p[9] << 8));
    const bool negative = top & 0x8000;
    const int e = top & 0x7FFF;
    double v;
    if (e == 0x7FFF)
        v = (mant << 1) == 0 ? INFINITY : NAN;
    else
        v = std::ldexp(double(mant), e - 16383 - 63);
    return negative ? -v : v;
}

class Writer
{
public:
    QByteArray out;

    void byte(int b) { out.append(char(b)); }
    void int32(qint32 v)
    {
        for (int i = 0; i < 4; ++i)
            out.append(char((quint32(v) >> (8 * i)) & 0xFF));
    }
    void intN(qint64 v, int n)
    {
        for (int i = 0; i < n; ++i)
            out.append(char((quint64(v) >> (8 * i)) & 0xFF));
    }
    void string(const QString &s)
    {
        const QByteArray b = s.toUtf8();
        int32(qint32(b.size()));
        out.append(b);
    }
    void value(const Variant &v)
    {
        switch (v.type()) {
        case VarType::Empty: byte(tagEmpty); return;
        case VarType::Null: byte(tagNull); return;
        case VarType::Boolean: byte(v.toBool() ? tagTrue : tagFalse); return;
        case VarType::Integer: {
            const qint64 i = v.toInt64();
            if (i >= -128 && i <= 127) {
                byte(tagInt8);
                intN(i, 1);
            } else if (i >= -32768 && i <= 32767) {
                byte(tagInt16);
                intN(i, 2);
            } else if (i >= INT32_MIN && i <= INT32_MAX) {
                byte(tagInt32);
                intN(i, 4);
            } else {
                byte(tagExtended);
                out.append(toExtended(double(i)));
            }
            return;
        }
        case VarType::Float: byte(tagExtended); out.append(toExtended(v.toDouble())); return;
        case VarType::Date: {
            byte(tagDate);
            intN(qint64(std::bit_cast<quint64>(v.toDate())), 8);
            return;
        }
        case VarType::String: {
            const QByteArray b = v.toString().toUtf8();
            if (b.size() <= 255) {
                byte(tagShortString);
                byte(int(b.size()));
            } else {
                byte(tagLongString);
                int32(qint32(b.size()));
            }
            out.append(b);
            return;
        }
        case VarType::Bytes:
            break;
        }
        throw EWriteError(writeFault);
    }
    void item(const TuxCustomCriteriaItem &item)
    {
        byte(item.IsList() ? 1 : 0);
        byte(item.IsNot ? 1 : 0);
        if (item.IsList()) {
            const auto &list = static_cast<const TuxCriteriaItemList &>(item);
            byte(list.BoolOperator);
            items(list);
        } else {
            const auto &leaf = static_cast<const TuxCriteriaItem &>(item);
            string(leaf.DisplayValue);
            string(leaf.Name);
            byte(leaf.Operator);
            value(leaf.Value);
        }
    }
    void items(const TuxCriteriaItemList &list)
    {
        int32(list.GetCount());
        for (int i = 0; i < list.GetCount(); ++i)
            item(*list.GetItem(i));
    }
};

class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}

    qint64 position() const { return m_pos; }

    const uchar *take(qint64 n)
    {
        if (n < 0 || n > m_data.size() - m_pos)
            throw EReadError(readFault);
        const uchar *p = reinterpret_cast<const uchar *>(m_data.constData()) + m_pos;
        m_pos += n;
        return p;
    }
    int byte() { return *take(1); }
    qint64 intN(int n)
    {
        const uchar *p = take(n);
        quint64 v = 0;
        for (int i = 0; i < n; ++i)
            v |= quint64(p[i]) << (8 * i);
        // sign-extend
        const int shift = 64 - 8 * n;
        return shift ? qint64(v << shift) >> shift : qint64(v);
    }
    qint32 count()
    {
        const qint64 n = intN(4);
        if (n < 0)
            throw EReadError(readFault);
        return qint32(n);
    }
    QString string()
    {
        const qint32 n = count();
        const uchar *p = take(n);
        return QString::fromUtf8(reinterpret_cast<const char *>(p), n);
    }
    Variant value()
    {
        switch (byte()) {
        case tagNull: return Variant::Null();
        case tagInt8: return Variant(intN(1));
        case tagInt16: return Variant(intN(2));
        case tagInt32: return Variant(intN(4));
        case tagExtended: return Variant(fromExtended(take(10)));
        case tagShortString: {
            const int n = byte();
            return Variant(QString::fromUtf8(reinterpret_cast<const char *>(take(n)), n));
        }
        case tagFalse: return Variant(false);
        case tagTrue: return Variant(true);
        case tagLongString: return Variant(string());
        case tagEmpty: return Variant();
        case tagSingle: {
            const quint32 bits = quint32(intN(4));
            return Variant(double(std::bit_cast<float>(bits)));
        }
        case tagCurrency: return Variant(double(intN(8)) / 10000.0);
        case tagDate: return Variant::fromDate(std::bit_cast<double>(quint64(intN(8))));
        case tagWideString: {
            const qint32 n = count();
            if (n > (m_data.size() - m_pos) / 2)
                throw EReadError(readFault);
            const uchar *p = take(qint64(n) * 2);
            QString s(n, Qt::Uninitialized);
            for (int i = 0; i < n; ++i)
                s[i] = QChar(ushort(p[2 * i] | (p[2 * i + 1] << 8)));
            return Variant(s);
        }
        default:
            throw EReadError(readFault);
        }
    }
    void items(TuxCriteriaItemList &list, int depth)
    {
        if (depth > maxDepth)
            throw EReadError(readFault);
        const qint32 n = count();
        if (n > (m_data.size() - m_pos) / 2)   // every item takes two header bytes at least
            throw EReadError(readFault);
        for (qint32 i = 0; i < n; ++i)
            item(list, depth);
    }
    void item(TuxCriteriaItemList &list, int depth)
    {
        const int isList = byte(), isNot = byte();
        if (isList > 1 || isNot > 1)
            throw EReadError(readFault);
        TuxCustomCriteriaItem *item;
        if (isList) {
            const int op = byte();
            if (op > boOr)
                throw EReadError(readFault);
            TuxCriteriaItemList *child = list.AddList(op);
            items(*child, depth + 1);
            item = child;
        } else {
            const QString display = string(), name = string();
            const int op = byte();
            if (op >= uxOperatorCount)
                throw EReadError(readFault);
            item = list.AddItem(name, op, display, value());
        }
        item->IsNot = isNot;
        item->AfterRead();
    }

private:
    const QByteArray &m_data;
    qint64 m_pos = 0;
};

} // namespace

QByteArray TuxCriteria::SaveToBytes() const
{
    Writer w;
    w.items(*m_root);
    return w.out;
}

void TuxCriteria::SaveToStream(QIODevice &stream) const
{
    const QByteArray bytes = SaveToBytes();
    if (stream.write(bytes) != bytes.size())
        throw EWriteError(writeFault);
}

void TuxCriteria::LoadFromBytes(const QByteArray &bytes)
{
    // Bytes after the tree are damage too: the new tree is kept only when
    // it used them all.
    loadTree(bytes, true);
}

void TuxCriteria::LoadFromStream(QIODevice &stream)
{
    // Only the tree's own bytes are taken from the stream; what follows stays.
    const QByteArray bytes = stream.peek(qMax<qint64>(stream.bytesAvailable(), 0));
    stream.skip(loadTree(bytes, false));
}

qint64 TuxCriteria::loadTree(const QByteArray &bytes, bool whole)
{
    std::unique_ptr<TuxCriteriaItemList> root = newRoot();
    Reader r(bytes);
    r.items(*root, 0);
    if (whole && r.position() != bytes.size())
        throw EReadError(readFault);
    m_root = std::move(root);
    return r.position();
}
