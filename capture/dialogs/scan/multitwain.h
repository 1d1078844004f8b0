#pragma once
// Scanning: the scanner access library loaded at run time, the choice of the
// scanner, and acquisitions of pages from the default scanner as bitmaps.
// The states follow the acquisition: 1 library not loaded, 2 loaded, 3 opened
// (initialised), 4 device open, 5 device enabled (our dialog over its options
// may be shown), 6 a page is ready, 7 a page is being read.
#include "capture/dialogs/scan/dib.h"

#include <QString>

class QWidget;

// Pixel types; a mask holds bit 1 << type for each type allowed.
constexpr int TWPT_BW = 0;
constexpr int TWPT_GRAY = 1;
constexpr int TWPT_RGB = 2;

// Return codes of the last call.
constexpr int TWRC_SUCCESS = 0;
constexpr int TWRC_FAILURE = 1;
constexpr int TWRC_CANCEL = 3;
constexpr int TWRC_XFERDONE = 6;

// The most pages one acquisition keeps.
constexpr int TwainMaxImages = 999;

struct TTwainVersion
{
    int MajorNum = 0;
    int MinorNum = 0;
    int Language = 0;
    int Country = 0;
    QString Info;
};

struct TTwainIdentity
{
    int Id = 0;
    TTwainVersion Version;
    int ProtocolMajor = 0;
    int ProtocolMinor = 0;
    int SupportedGroups = 0;
    QString Manufacturer;
    QString ProductFamily;
    QString ProductName;
};

// The first error of the last acquisition: Code 0 none; 2-5 with the return
// and condition codes (condition: the library's status).
struct TTwainError
{
    int Code = 0;
    int ReturnCode = 0;
    int ConditionCode = 0;
};

using TTwainImageCallback = void (*)(HDIB dib, int index);

void TwainSetAppIdentity(int major, int minor, int language, int country, const QString &versionInfo,
                         const QString &manufacturer, const QString &productFamily, const QString &productName);
const TTwainIdentity &TwainAppIdentity();

// Shows the choice of scanners; true when one was chosen (it becomes the
// default source). window may be nullptr.
bool TWAIN_SelectImageSource(QWidget *window);
// The chosen scanner's device name (empty: the first one found).
QString TwainDefaultSource();
void TwainSetDefaultSource(const QString &deviceName);

// Acquires pages of the default source with the pixel types of the mask
// (0: no restriction) and returns the last page (nullptr when none arrived).
// Every page stays in the list of acquired bitmaps until it is freed.
HDIB TwainAcquireDib(QWidget *window, unsigned pixelTypeMask);
// Acquires and writes the last page with DibWriteToFile, then frees the
// acquired pages; -1 when nothing was acquired.
int TwainAcquireToFile(QWidget *window, const QString &fileName);
// Acquires and hands the last page to the clipboard; true when placed.
bool TwainAcquireToClipboard(QWidget *window, unsigned pixelTypeMask);

// How many pages an acquisition asks for (-1: every page the source
// delivers; never more than TwainMaxImages).
void TwainSetXferCount(int pages);
int TwainGetXferCount();
// With a quality above 0 the pages are also encoded as JPEG while they are
// read (on a core of their own); 0 (the default) turns it off.
void TwainSetJpegWhileScanning(int quality);
// An acquired page's JPEG made while it was read (the bytes EncodeJpeg
// gives at that quality), or empty.
QByteArray TwainAcquiredJpeg(HDIB dib);
// Writes an acquired page as a JPEG file (whole or not at all), from the
// bytes made while it was read where there are; raises EInOutError.
void TwainWriteJpegFile(HDIB dib, const QString &fileName);

void TwainSetHideSourceDialog(bool hide);
bool TwainGetHideSourceDialog();
HDIB TwainGetAcquiredDib(int index);
int TwainAcquiredCount();
// Frees a page (nullptr allowed); it leaves the list of acquired pages.
void TwainFreeDib(HDIB dib);
// Frees every page of the last acquisition that is still held.
void TwainFreeAcquiredDibs();

void TwainSetImageCallback(TTwainImageCallback callback);
void TwainClearImageCallback();

bool TwainAvailable();
// Forgets the remembered answer of TwainAvailable (tests change the library).
void TwainForgetAvailable();
int TwainVersion();
int TwainState();
int TwainLastReturnCode();
int TwainConditionCode();
TTwainError TwainFirstError();
