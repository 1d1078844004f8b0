#include "treelist/editors/picturehelpers.h"

#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/exception.h"
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QtEndian>

void TuxPicture::changed()
{
    if (OnChange)
        OnChange();
}

void TuxPicture::Clear()
{
    if (m_image.isNull() && m_format.isEmpty())
        return;
    m_image = QImage();
    m_format.clear();
    changed();
}

void TuxPicture::Assign(const QImage &image, const QByteArray &format)
{
    m_image = image;
    m_format = image.isNull() ? QByteArray() : (format.isEmpty() ? QByteArray("png") : format.toLower());
    changed();
}

void TuxPicture::Assign(const TuxPicture &source)
{
    m_image = source.m_image;
    m_format = source.m_format;
    m_transparent = source.m_transparent;
    changed();
}

bool IsGraphicClassRegistered(const TuxGraphicClass &graphicClass)
{
    if (graphicClass.isEmpty())
        return true;
    const QByteArray wanted = graphicClass.toLower();
    for (const QByteArray &f : QImageReader::supportedImageFormats())
        if (f.toLower() == wanted)
            return true;
    return false;
}

bool TuxPicture::LoadFromData(const QByteArray &data, const TuxGraphicClass &graphicClass)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, graphicClass.toLower());
    if (!graphicClass.isEmpty())
        reader.setAutoDetectImageFormat(false);
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull()) {
        Clear();
        return false;
    }
    Assign(image, format);
    return true;
}

bool TuxPicture::LoadFromFile(const QString &fileName)
{
    QImageReader reader(fileName);
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    Assign(image, format);
    return true;
}

QByteArray TuxPicture::SaveToData() const
{
    if (m_image.isNull())
        return QByteArray();
    QByteArray format = m_format;
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        format = "png";
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    m_image.save(&buffer, format.constData());
    return data;
}

bool TuxPicture::SaveToFile(const QString &fileName) const
{
    return !m_image.isNull() && m_image.save(fileName);
}

bool IsPictureEmpty(const TuxPicture &picture)
{
    return picture.IsEmpty();
}

QByteArray PictureDataOfString(const QByteArray &data)
{
    if (data.size() < 8)
        return QByteArray();
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    const bool header = qFromLittleEndian<quint16>(p) == 1 && qFromLittleEndian<quint16>(p + 2) == 0x0100
        && qFromLittleEndian<quint32>(p + 4) == quint32(data.size() - 8);
    return header ? data.mid(8) : data;
}

void LoadPictureFromVariant(TuxPicture &picture, const Variant &value)
{
    LoadPictureFromVariant(picture, TuxGraphicClass(), value);
}

void LoadPictureFromVariant(TuxPicture &picture, const TuxGraphicClass &graphicClass, const Variant &value)
{
    if (value.type() != VarType::Bytes && value.type() != VarType::String) {
        picture.Clear();
        return;
    }
    const QByteArray data = PictureDataOfString(value.toBytes());
    if (data.isEmpty()) {
        picture.Clear();
        return;
    }
    picture.LoadFromData(data, graphicClass);
}

QByteArray SavePictureToString(const TuxPicture &picture)
{
    return picture.SaveToData();
}

QString PictureFileFilter()
{
    QStringList patterns;
    for (const QByteArray &f : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(f);
    return QStringLiteral("Bilder (%1);;Alle Dateien (*)").arg(patterns.join(u' '));
}

bool ClipboardHasPicture()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

void CopyPictureToClipboard(const TuxPicture &picture)
{
    if (!picture.IsEmpty())
        QGuiApplication::clipboard()->setImage(picture.Graphic());
}

void PastePictureFromClipboard(TuxPicture &picture)
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (!image.isNull())
        picture.Assign(image, "bmp");
}

TuxPictureClipboardKey PictureClipboardKey(Word key, TShiftState shift)
{
    const bool onlyShift = (shift.bits & (ssShift | ssAlt | ssCtrl)) == ssShift;
    const bool onlyCtrl = (shift.bits & (ssShift | ssAlt | ssCtrl)) == ssCtrl;
    if (key == VK_INSERT && onlyShift)
        return pckPaste;
    if (key == VK_INSERT && onlyCtrl)
        return pckCopy;
    if (key == VK_DELETE && onlyShift)
        return pckCut;
    return pckNone;
}

void LoadPictureFromChosenFile(QWidget *parent, TuxPicture &picture, const QString &filter)
{
    QFileDialog dialog(parent, QStringLiteral("Bild laden"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().first();
    if (!picture.LoadFromFile(file))
        throw Exception(QStringLiteral("Die Datei \u201e%1\u201c enth\u00e4lt kein lesbares Bild.").arg(file));
}

void SavePictureToChosenFile(QWidget *parent, const TuxPicture &picture, const QString &defaultSuffix,
                             const QString &filter)
{
    QFileDialog dialog(parent, QStringLiteral("Bild speichern"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!filter.isEmpty())
        dialog.setNameFilter(filter);
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().first();
    if (!picture.SaveToFile(file))
        throw Exception(QStringLiteral("Das Bild kann nicht in \u201e%1\u201c gespeichert werden.").arg(file));
}
