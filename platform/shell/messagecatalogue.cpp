#include "platform/shell/messagecatalogue.h"
#include "platform/shell/regularfile.h"

#include <QtEndian>

namespace shell {

namespace {

constexpr quint32 kMagic = 0x950412deu;
constexpr qint64 kMaxCatalogue = 16 * 1024 * 1024;

// The words of the file in the byte order its magic number shows.
class TWords
{
public:
    explicit TWords(const QByteArray &data) : m_data(data)
    {
        if (data.size() < 20)
            return;
        const quint32 little = qFromLittleEndian<quint32>(data.constData());
        if (little == kMagic)
            m_valid = true;
        else if (qFromBigEndian<quint32>(data.constData()) == kMagic)
            m_valid = m_bigEndian = true;
    }
    bool valid() const { return m_valid; }
    // The word at a byte offset; false when it lies outside the data.
    bool at(quint64 offset, quint32 &out) const
    {
        if (offset > quint64(m_data.size()) || quint64(m_data.size()) - offset < 4)
            return false;
        const char *p = m_data.constData() + offset;
        out = m_bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
        return true;
    }
    // String i of the table at tableOffset (length, offset pairs).
    bool string(quint32 tableOffset, quint32 i, QByteArray &out) const
    {
        quint32 length = 0, offset = 0;
        const quint64 entry = quint64(tableOffset) + quint64(i) * 8;
        if (!at(entry, length) || !at(entry + 4, offset))
            return false;
        if (quint64(offset) + length > quint64(m_data.size()))
            return false;
        out = m_data.mid(offset, length);
        return true;
    }

private:
    const QByteArray &m_data;
    bool m_valid = false;
    bool m_bigEndian = false;
};

} // namespace

TMessageCatalogue TMessageCatalogue::fromData(const QByteArray &data)
{
    TMessageCatalogue catalogue;
    const TWords words(data);
    quint32 revision = 0, count = 0, originals = 0, translations = 0;
    if (!words.valid() || !words.at(4, revision) || !words.at(8, count) || !words.at(12, originals)
        || !words.at(16, translations))
        return catalogue;
    if ((revision >> 16) > 1 || quint64(count) * 8 > quint64(data.size()))
        return catalogue;
    QHash<QByteArray, QByteArray> raw;
    bool utf8 = false;
    for (quint32 i = 0; i < count; ++i) {
        QByteArray original, translation;
        if (!words.string(originals, i, original) || !words.string(translations, i, translation))
            return catalogue;
        if (original.isEmpty()) {
            // The header: its charset says how the translations are written.
            utf8 = translation.toLower().contains("charset=utf-8");
            continue;
        }
        if (original.contains('\x04') || original.contains('\0') || translation.isEmpty())
            continue;
        raw.insert(original, translation);
    }
    catalogue.m_texts.reserve(raw.size());
    for (auto it = raw.cbegin(); it != raw.cend(); ++it) {
        const QByteArray &t = it.value();
        catalogue.m_texts.insert(it.key(), utf8 ? QString::fromUtf8(t) : QString::fromLatin1(t));
    }
    return catalogue;
}

TMessageCatalogue TMessageCatalogue::fromFile(const QString &fileName)
{
    TRegularFile file;
    if (file.open(fileName) != TFileKind::Regular || file.size() > kMaxCatalogue)
        return {};
    QByteArray data;
    if (!file.read(kMaxCatalogue, data))
        return {};
    return fromData(data);
}

const TMessageCatalogue &TMessageCatalogue::scannerGerman()
{
    static const TMessageCatalogue catalogue =
        fromFile(QStringLiteral("/usr/share/locale/de/LC_MESSAGES/sane-backends.mo"));
    return catalogue;
}

QString TMessageCatalogue::translate(const QByteArray &text) const
{
    const auto it = m_texts.constFind(text);
    return it != m_texts.cend() ? it.value() : QString::fromUtf8(text);
}

} // namespace shell
