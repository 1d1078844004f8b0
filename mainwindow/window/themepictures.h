#pragma once
// The command pictures read straight from the icon theme's PNG files on a
// thread of their own, so that their decoding overlaps the window's build
// on another core. Only where the result is known to be the one Qt's own
// lookup draws: a single PNG file of the theme in a folder of exactly the
// size asked for, and of that size itself. Everything else (a scaled or
// scalable picture, a choice between several files) is left to Qt's lookup
// on the main thread.
#include "mainwindow/window/iconthemeindex.h"

#include <QImage>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Reads the pictures of places at size x size pixels (device pixel ratio 1)
// and gives them in the same order; a null image where Qt's lookup decides.
// Safe on any thread.
std::vector<QImage> ReadThemePictures(const std::vector<TThemeIconPlaces> &places, int size);

// The same on a thread started with it, one picture after the other. A
// picture asked for before the thread came to it is read by the caller;
// one the thread is reading is waited for. Ends its thread when destroyed.
class TThemePictureReader
{
public:
    TThemePictureReader(std::vector<TThemeIconPlaces> places, int size);
    ~TThemePictureReader();
    TThemePictureReader(const TThemePictureReader &) = delete;
    TThemePictureReader &operator=(const TThemePictureReader &) = delete;

    // The picture of places[index]; null where Qt's lookup decides.
    const QImage &Picture(size_t index);
    // Until the thread has read every picture.
    void Wait();

    struct TIndexes;   // the theme indexes a reader has read, by file

private:
    enum : int { Waiting, Reading, Read };
    // Reads the picture when nobody has taken it yet; false otherwise.
    bool take(size_t index, TIndexes &indexes);

    std::vector<TThemeIconPlaces> m_places;
    int m_size;
    std::vector<QImage> m_pictures;
    std::unique_ptr<std::atomic<int>[]> m_states;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_read;
    std::thread m_thread;
};

// A picture as the window shows it: drawn into a transparent size x size
// ARGB32 image, as Qt draws a pixmap of it.
QImage FitCommandPicture(const QImage &picture, int size);
