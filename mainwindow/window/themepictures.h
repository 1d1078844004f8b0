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

#include <future>
#include <vector>

// Reads the pictures of places at size x size pixels (device pixel ratio 1)
// and gives them in the same order; a null image where Qt's lookup decides.
// Safe on any thread.
std::vector<QImage> ReadThemePictures(const std::vector<TThemeIconPlaces> &places, int size);

// The same on a thread started now; the result is waited for on first use.
std::shared_future<std::vector<QImage>> ReadThemePicturesLater(std::vector<TThemeIconPlaces> places, int size);

// A picture as the window shows it: drawn into a transparent size x size
// ARGB32 image, as Qt draws a pixmap of it.
QImage FitCommandPicture(const QImage &picture, int size);
