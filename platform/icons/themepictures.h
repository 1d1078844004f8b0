#pragma once
// The command pictures read straight from the icon theme's PNG files, each
// when it is first shown. Only where the result is known to be the one Qt's
// own lookup draws: a single PNG file of the theme in a folder of exactly
// the size asked for, and of that size itself. Everything else (a scaled or
// scalable picture, a choice between several files) is left to Qt's lookup.
#include "platform/icons/iconthemeindex.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

// Reads the pictures of places at size x size pixels (device pixel ratio 1)
// and gives them in the same order; a null image where Qt's lookup decides.
std::vector<QImage> ReadThemePictures(const std::vector<TThemeIconPlaces> &places, int size);

// The same one picture at a time, each theme's index file read once for
// all. The pictures are read on the thread that asks, when it asks: read
// ahead on a thread of their own while the window was built, they slowed
// the build on the first core by more than their reading costs (the
// window's construction took longer).
class TThemePictureReader
{
public:
    explicit TThemePictureReader(int size);
    ~TThemePictureReader();
    TThemePictureReader(const TThemePictureReader &) = delete;
    TThemePictureReader &operator=(const TThemePictureReader &) = delete;

    // The picture of the places, read now; null where Qt's lookup decides.
    QImage Picture(const TThemeIconPlaces &places);
    // How many pictures this reader decoded from their files.
    int Decoded() const { return m_decoded; }
    // The size of its pictures.
    int Size() const { return m_size; }

    struct TIndexes;   // the theme indexes read, by file

private:
    int m_size;
    int m_decoded = 0;
    std::unique_ptr<TIndexes> m_indexes;
};

// A picture as the window shows it: drawn into a transparent size x size
// ARGB32 image, as Qt draws a pixmap of it.
QImage FitCommandPicture(const QImage &picture, int size);
