#pragma once
// Pictures of picture cells and the byte strings they are kept in. A picture
// data string is the picture's file data, optionally preceded by an 8-byte
// header (16-bit 1, 16-bit 0x0100, 32-bit length of the following bytes, all
// little-endian). The header counts only when all three fields match the
// string; otherwise the whole string is picture data. Pictures are written back
// without the header.
#include "platform/runtime/variant.h"
#include "platform/widgets/wintypes.h"

#include <QByteArray>
#include <QImage>
#include <functional>

class QWidget;

// A graphic class: the picture format that reads a picture's data, by the
// name Qt's image readers give it ("png", "jpeg", "bmp", ...). The empty class
// is none: the data itself tells its format.
using TuxGraphicClass = QByteArray;
// Whether pictures of the class can be read here (none always can).
bool IsGraphicClassRegistered(const TuxGraphicClass &graphicClass);

// An edited picture: the decoded image, the file format it came in (written
// back in that format when Qt can write it, else PNG) and its transparency.
class TuxPicture
{
public:
    bool IsEmpty() const { return m_image.isNull(); }
    const QImage &Graphic() const { return m_image; }
    QByteArray Format() const { return m_format; }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value) { m_transparent = value; }

    void Clear();
    void Assign(const QImage &image, const QByteArray &format = QByteArray());
    void Assign(const TuxPicture &source);
    // Decodes picture data, only in the format of the graphic class when one
    // is given; false (and the picture cleared) when it does not decode.
    bool LoadFromData(const QByteArray &data, const TuxGraphicClass &graphicClass = {});
    bool LoadFromFile(const QString &fileName);
    bool SaveToFile(const QString &fileName) const;
    // The picture's data in its format (PNG when that cannot be written).
    QByteArray SaveToData() const;

    // Fired after every change of the picture.
    std::function<void()> OnChange;

private:
    void changed();

    QImage m_image;
    QByteArray m_format;
    bool m_transparent = false;
};

bool IsPictureEmpty(const TuxPicture &picture);
// Loads a picture data string (a Bytes or String Variant); anything else, a
// string shorter than 8 bytes and data that does not decode clear the picture.
void LoadPictureFromVariant(TuxPicture &picture, const Variant &value);
// The same through a graphic class: data the class cannot read clears it too.
void LoadPictureFromVariant(TuxPicture &picture, const TuxGraphicClass &graphicClass, const Variant &value);
// The picture's data without header; empty for an empty picture.
QByteArray SavePictureToString(const TuxPicture &picture);
// The image data of a picture data string: after the header when it matches,
// else from byte 0; empty for strings shorter than 8 bytes.
QByteArray PictureDataOfString(const QByteArray &data);
// The file formats Qt reads, as an open-dialog filter.
QString PictureFileFilter();
// The clipboard holds a picture.
bool ClipboardHasPicture();
// Puts the picture on the clipboard; an empty picture leaves it as it is.
void CopyPictureToClipboard(const TuxPicture &picture);
// Assigns the clipboard's picture (as a bitmap); without one nothing happens.
void PastePictureFromClipboard(TuxPicture &picture);
// What a classic clipboard key asks of a picture: Shift+Insert pastes,
// Ctrl+Insert copies and Shift+Delete cuts, with no other modifier held.
enum TuxPictureClipboardKey { pckNone, pckPaste, pckCopy, pckCut };
TuxPictureClipboardKey PictureClipboardKey(Word key, TShiftState shift);
// Lets the user choose a picture file ("Bild laden") and loads it into picture;
// nothing happens when the dialog is cancelled. A file that holds no readable
// picture raises Exception with a German message.
void LoadPictureFromChosenFile(QWidget *parent, TuxPicture &picture, const QString &filter);
// Lets the user choose where to save picture ("Bild speichern"); an empty
// filter offers every file. Raises Exception when the file cannot be written.
void SavePictureToChosenFile(QWidget *parent, const TuxPicture &picture, const QString &defaultSuffix,
                             const QString &filter);
