// The framing of the grid filter's layout value.
#include "dbgrid/filterlayout.h"
#include "dbgrid/criteria.h"

#include <QDataStream>
#include <QIODevice>

namespace {

constexpr quint32 kMagic = 0x51564746;   // "FGVQ" in the file, little-endian "QVGF"
constexpr quint16 kVersion = 1;
constexpr qint64 kHeader = 4 + 2 + 4 + 12 + 4;
constexpr uint8_t kLastStatus = 2;

} // namespace

QByteArray WriteFilterLayout(const TuxFilterLayout &layout)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << kMagic << kVersion << quint8(layout.Active) << quint8(layout.AutoDataSetFilter)
        << quint8(layout.CaseInsensitive) << quint8(layout.FilterStatus) << qint32(layout.DropDownCount)
        << qint32(layout.DropDownWidth) << qint32(layout.MaxDropDownCount) << quint32(layout.Criteria.size());
    out.writeRawData(layout.Criteria.constData(), int(layout.Criteria.size()));
    return bytes;
}

TuxFilterLayout ReadFilterLayout(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    quint32 magic = 0, length = 0;
    quint16 version = 0;
    quint8 active = 0, autoFilter = 0, caseInsensitive = 0, status = 0;
    qint32 dropDownCount = 0, dropDownWidth = 0, maxDropDownCount = 0;
    in >> magic >> version >> active >> autoFilter >> caseInsensitive >> status >> dropDownCount >> dropDownWidth
        >> maxDropDownCount >> length;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion || active > 1 || autoFilter > 1
        || caseInsensitive > 1 || status > kLastStatus || qint64(length) != bytes.size() - kHeader)
        throw EReadError(QStringLiteral("Stream-Read-Fehler"));
    TuxFilterLayout layout;
    layout.Active = active;
    layout.AutoDataSetFilter = autoFilter;
    layout.CaseInsensitive = caseInsensitive;
    layout.FilterStatus = status;
    layout.DropDownCount = dropDownCount;
    layout.DropDownWidth = dropDownWidth;
    layout.MaxDropDownCount = maxDropDownCount;
    layout.Criteria = bytes.mid(kHeader);
    return layout;
}
