#include "htmlview/screenpalette.h"

namespace {
int g_depthClass = 24;
TPalette g_screenPalette;
}

int ScreenDepthClass() { return g_depthClass; }

void SetScreenDepth(int bitsPerPixel)
{
    g_depthClass = bitsPerPixel <= 4 ? 4 : bitsPerPixel <= 8 ? 8 : 24;
    g_screenPalette = g_depthClass == 8 ? BuildScreenPalette() : TPalette();
}

const TPalette &ScreenPalette() { return g_screenPalette; }

const TPalette &DefaultSystemPalette()
{
    static const TPalette pal = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),     qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128),   qRgb(0, 128, 128),   qRgb(192, 192, 192),
        qRgb(192, 220, 192), qRgb(166, 202, 240), qRgb(255, 251, 240), qRgb(160, 160, 164),
        qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),     qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255),   qRgb(255, 255, 255)};
    return pal;
}

TPalette BuildScreenPalette()
{
    TPalette pal(256, qRgb(0, 0, 0));
    const TPalette &sys = DefaultSystemPalette();
    for (int i = 0; i < 10; ++i) {
        pal[i] = sys[i];
        pal[246 + i] = sys[10 + i];
    }
    static const int levels[6] = {55, 115, 165, 205, 235, 255};
    int n = 10;
    for (int b : levels)
        for (int g : levels)
            for (int r : levels) {
                if (r == 255 && g == 255 && b == 255)
                    continue;
                pal[n++] = qRgb(r, g, b);
            }
    for (int i = 1; i <= 24; ++i) {
        if (i == 7 || i == 15 || i == 21)
            continue;
        const int v = 130 + 5 * i;
        pal[n++] = qRgb(v, v, v);
    }
    return pal;
}

TPalette DuplicatePalette(const TPalette &palette)
{
    return palette.mid(0, 256);
}
