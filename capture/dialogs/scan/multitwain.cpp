#include "capture/dialogs/scan/multitwain.h"
#include "capture/dialogs/scan/jpegwriter.h"

#include "capture/dialogs/scan/scandialogs.h"
#include "capture/dialogs/scan/scanpage.h"
#include "capture/dialogs/scan/scanstatus.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/textcodec.h"
#include "platform/shell/sanelib.h"

#include <QClipboard>
#include <QEventLoop>
#include <QHash>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <thread>

namespace {

constexpr quint32 callbackMarkerSet = 986895;   // 0xF0F0F
const QString managerName = QStringLiteral("libsane.so.1");

struct TTwainUnit
{
    std::atomic<int> State{1};
    TTwainIdentity App;
    bool HideSourceDialog = false;
    int LastReturnCode = TWRC_SUCCESS;
    int LastStatus = SANE_STATUS_GOOD;
    TTwainError FirstError;
    QList<HDIB> Acquired;
    int JpegWhileScanning = 0;           // the quality; 0: none
    QHash<HDIB, QByteArray> Jpegs;       // acquired pages encoded while they came
    HDIB LastImage = nullptr;
    TTwainImageCallback Callback = nullptr;
    quint32 CallbackMarker = 0;
    int XferCount = -1;
    QString DefaultSource;
    int Available = -1;   // -1 not asked yet
    const shell::SaneApi *Api = nullptr;
    SANE_Handle Device = nullptr;
    QString DeviceTitle;
};

TTwainUnit &twain()
{
    static TTwainUnit unit;
    return unit;
}

void twainMessage(const QString &text)
{
    ApplicationMessageBox(text, QStringLiteral("Scannerfehler"), MB_OK | MB_ICONWARNING);
}

// Stores the outcome of a call into the library: 0 success, 1 failure.
bool twainCall(SANE_Status status)
{
    TTwainUnit &u = twain();
    u.LastStatus = status;
    u.LastReturnCode = status == SANE_STATUS_GOOD ? TWRC_SUCCESS : status == SANE_STATUS_CANCELLED ? TWRC_CANCEL : TWRC_FAILURE;
    return status == SANE_STATUS_GOOD;
}

void twainRecordError(int code)
{
    TTwainUnit &u = twain();
    if (u.FirstError.Code == 0)
        u.FirstError = {code, u.LastReturnCode, u.LastStatus};
}

bool twainLoadSourceManager()
{
    TTwainUnit &u = twain();
    if (u.State >= 2)
        return true;
    u.Api = shell::loadSane();
    if (!u.Api) {
        u.LastReturnCode = TWRC_FAILURE;
        return false;
    }
    u.State = 2;
    return true;
}

void twainUnloadSourceManager()
{
    TTwainUnit &u = twain();
    if (u.State == 2)
        u.State = 1;   // the library itself stays loaded (see shell::loadSane)
}

bool twainOpenSourceManager()
{
    TTwainUnit &u = twain();
    if (u.State != 2)
        return u.State > 2;
    SANE_Int version = 0;
    if (!twainCall(u.Api->init(&version, nullptr)))
        return false;
    u.State = 3;
    return true;
}

void twainCloseSourceManager()
{
    TTwainUnit &u = twain();
    if (u.State == 3) {
        u.Api->exit();
        u.State = 2;
    }
}

bool twainOpenDefaultSource()
{
    TTwainUnit &u = twain();
    if (u.State != 3)
        return false;
    QByteArray name = u.DefaultSource.toLocal8Bit();
    const SANE_Device **devices = nullptr;
    if (twainCall(u.Api->getDevices(&devices, SANE_FALSE)) && devices) {
        u.DeviceTitle.clear();
        for (int i = 0; devices[i]; ++i) {
            if (name.isEmpty() || name == devices[i]->name) {
                name = devices[i]->name;
                u.DeviceTitle = QStringLiteral("%1 %2").arg(QString::fromLocal8Bit(devices[i]->vendor), QString::fromLocal8Bit(devices[i]->model));
                break;
            }
        }
    }
    if (name.isEmpty()) {
        u.LastReturnCode = TWRC_FAILURE;
        u.LastStatus = SANE_STATUS_INVAL;
        twainRecordError(4);
        return false;
    }
    if (u.DeviceTitle.isEmpty())
        u.DeviceTitle = QString::fromLocal8Bit(name);
    SANE_Handle device = nullptr;
    if (!twainCall(u.Api->open(name.constData(), &device)) || !device) {
        twainRecordError(4);
        return false;
    }
    u.Device = device;
    u.State = 4;
    return true;
}

void twainCloseSource()
{
    TTwainUnit &u = twain();
    u.LastReturnCode = TWRC_SUCCESS;
    if (u.State >= 5)
        u.State = 4;
    if (u.State == 4) {
        u.Api->close(u.Device);
        u.Device = nullptr;
        u.State = 3;
    }
}

// The index of the option of that name (0 when the device has none).
int twainFindOption(const char *name)
{
    TTwainUnit &u = twain();
    SANE_Int count = 0;
    if (u.Api->controlOption(u.Device, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return 0;
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = u.Api->getOptionDescriptor(u.Device, i);
        if (d && d->name && qstrcmp(d->name, name) == 0)
            return i;
    }
    return 0;
}

QByteArray twainStringOption(int index)
{
    TTwainUnit &u = twain();
    const SANE_Option_Descriptor *d = index ? u.Api->getOptionDescriptor(u.Device, index) : nullptr;
    if (!d || d->type != SANE_TYPE_STRING || d->size <= 0)
        return QByteArray();
    QByteArray value(d->size + 1, '\0');
    if (u.Api->controlOption(u.Device, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return QByteArray();
    return QByteArray(value.constData());
}

// The pixel type a scan mode delivers (-1: none we know).
int twainPixelTypeOfMode(const QByteArray &mode)
{
    const QByteArray m = mode.toLower();
    if (m.contains("lineart") || m.contains("binary") || m.contains("halftone") || m.contains("black") || m.contains("mono"))
        return TWPT_BW;
    if (m.contains("gray") || m.contains("grey") || m.contains("grau"))
        return TWPT_GRAY;
    if (m.contains("color") || m.contains("colour") || m.contains("farb") || m.contains("rgb"))
        return TWPT_RGB;
    return -1;
}

// Chooses a scan mode of the mask: the current one when it is allowed, else
// the first allowed one in ascending order of the pixel types. 0 or the
// error code.
int twainNegotiatePixelTypes(unsigned mask)
{
    TTwainUnit &u = twain();
    if (u.State != 4)
        return 7;
    if (mask == 0)
        return 0;
    const int index = twainFindOption(SANE_NAME_SCAN_MODE);
    if (!index)
        return 8;
    const SANE_Option_Descriptor *d = u.Api->getOptionDescriptor(u.Device, index);
    if (!d || d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return 10;
    QList<QByteArray> offered;
    for (int k = 0; d->constraint.string_list[k]; ++k)
        offered.append(QByteArray(d->constraint.string_list[k]));
    if (offered.isEmpty())
        return 12;
    const QByteArray current = twainStringOption(index);
    const int currentType = twainPixelTypeOfMode(current);
    if (currentType >= 0 && (mask & (1u << currentType)))
        return 0;
    for (int type = TWPT_BW; type <= TWPT_RGB; ++type) {
        if (!(mask & (1u << type)))
            continue;
        for (const QByteArray &mode : offered) {
            if (twainPixelTypeOfMode(mode) != type)
                continue;
            QByteArray value = mode;
            value.resize(qMax<qsizetype>(d->size, mode.size() + 1), '\0');
            SANE_Int info = 0;
            return twainCall(u.Api->controlOption(u.Device, index, SANE_ACTION_SET_VALUE, value.data(), &info)) ? 0 : 3;
        }
    }
    return 13;
}

// Shows our dialog over the device's options unless it is hidden: 1 enabled,
// 0 cancelled by the user, -1 failed.
int twainEnableSource()
{
    TTwainUnit &u = twain();
    if (u.State != 4)
        return -1;
    SANE_Int count = 0;
    if (!twainCall(u.Api->controlOption(u.Device, 0, SANE_ACTION_GET_VALUE, &count, nullptr))) {
        twainRecordError(5);
        return -1;
    }
    u.State = 5;
    if (u.HideSourceDialog)
        return 1;
    TScanOptionsDialog dialog(*u.Api, u.Device, u.DeviceTitle);
    if (ShowModal(dialog) != QDialog::Accepted) {
        u.State = 4;
        u.LastReturnCode = TWRC_CANCEL;
        return 0;
    }
    return 1;
}

bool twainSourceIsFeeder()
{
    const QByteArray source = twainStringOption(twainFindOption(SANE_NAME_SCAN_SOURCE)).toLower();
    return source.contains("adf") || source.contains("feeder") || source.contains("automatic") || source.contains("einzug")
           || source.contains("duplex");
}

int twainResolution()
{
    TTwainUnit &u = twain();
    const int index = twainFindOption(SANE_NAME_SCAN_RESOLUTION);
    const SANE_Option_Descriptor *d = index ? u.Api->getOptionDescriptor(u.Device, index) : nullptr;
    if (!d || d->size != SANE_Int(sizeof(SANE_Word)))
        return 0;
    SANE_Word w = 0;
    if (u.Api->controlOption(u.Device, index, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD)
        return 0;
    return d->type == SANE_TYPE_FIXED ? qRound(SANE_UNFIX(w)) : d->type == SANE_TYPE_INT ? w : 0;
}

// A page that arrived: it joins the list (the reader never delivers more
// than the list holds).
void twainPageArrived(HDIB dib, const QByteArray &jpeg)
{
    TTwainUnit &u = twain();
    u.LastReturnCode = TWRC_XFERDONE;
    u.LastImage = dib;
    u.Acquired.append(dib);
    if (!jpeg.isEmpty())
        u.Jpegs.insert(dib, jpeg);
    if (u.Callback && u.CallbackMarker == callbackMarkerSet)
        u.Callback(dib, int(u.Acquired.size() - 1));
}

// Reads the pages on a worker thread while the window's events go on.
void twainTransfer(QWidget *window)
{
    TTwainUnit &u = twain();
    const int limit = u.XferCount < 0 ? TwainMaxImages : qMin(u.XferCount, TwainMaxImages);
    const bool feeder = twainSourceIsFeeder();
    const int dpi = twainResolution();
    const int jpegQuality = u.JpegWhileScanning;
    const shell::SaneApi &api = *u.Api;
    SANE_Handle device = u.Device;
    std::atomic<bool> cancel{false};
    QEventLoop loop;
    QObject receiver;
    SANE_Status endStatus = SANE_STATUS_GOOD;
    int pages = 0;
    QPointer<QWidget> disabled = window && window->isEnabled() ? window : nullptr;
    if (disabled)
        disabled->setEnabled(false);
    const auto enableAgain = onScopeExit([&disabled] {
        if (disabled)
            disabled->setEnabled(true);
    });
    std::thread reader([&] {
        SANE_Status status = SANE_STATUS_GOOD;
        int read = 0;
        while (read < limit) {
            twain().State = 6;
            twain().State = 7;
            TScanPageResult page = ReadScanPage(api, device, dpi, cancel, jpegQuality);
            status = page.Status;
            if (status != SANE_STATUS_GOOD)
                break;
            ++read;
            QMetaObject::invokeMethod(&receiver, [dib = page.Dib, jpeg = page.Jpeg] { twainPageArrived(dib, jpeg); },
                                      Qt::QueuedConnection);
            if (!feeder)
                break;
        }
        api.cancel(device);
        twain().State = 5;
        QMetaObject::invokeMethod(&receiver, [&, status, read] {
            endStatus = status;
            pages = read;
            loop.quit();
        }, Qt::QueuedConnection);
    });
    loop.exec();
    reader.join();
    // An empty feeder after the last page ends the batch as expected.
    if (endStatus == SANE_STATUS_GOOD || (endStatus == SANE_STATUS_NO_DOCS && pages > 0))
        return;
    twainCall(endStatus);
    u.LastImage = nullptr;
    if (endStatus == SANE_STATUS_CANCELLED)
        return;
    twainRecordError(6);
    twainMessage(QStringLiteral("Das Scannen ist fehlgeschlagen: ") + ScanStatusText(endStatus) + QLatin1Char('.'));
}

} // namespace

void TwainSetAppIdentity(int major, int minor, int language, int country, const QString &versionInfo,
                         const QString &manufacturer, const QString &productFamily, const QString &productName)
{
    TTwainIdentity &a = twain().App;
    a.Id = 0;
    a.Version = {major, minor, language, country, versionInfo.left(32)};
    a.ProtocolMajor = 1;
    a.ProtocolMinor = 6;
    a.SupportedGroups = 3;
    a.Manufacturer = manufacturer.left(32);
    a.ProductFamily = productFamily.left(32);
    a.ProductName = productName.left(32);
}

const TTwainIdentity &TwainAppIdentity() { return twain().App; }

QString TwainDefaultSource() { return twain().DefaultSource; }
void TwainSetDefaultSource(const QString &deviceName) { twain().DefaultSource = deviceName; }

bool TWAIN_SelectImageSource(QWidget *window)
{
    TTwainUnit &u = twain();
    const auto windBack = onScopeExit([] {
        twainCloseSourceManager();
        twainUnloadSourceManager();
    });
    if (!twainLoadSourceManager()) {
        twainMessage(QStringLiteral("Die Scanner-Schnittstelle (%1) kann nicht geladen werden.").arg(managerName));
        return false;
    }
    if (!twainOpenSourceManager()) {
        twainMessage(QStringLiteral("Die Scanner-Schnittstelle (%1) kann nicht geöffnet werden.").arg(managerName));
        return false;
    }
    const SANE_Device **devices = nullptr;
    if (!twainCall(u.Api->getDevices(&devices, SANE_FALSE)))
        devices = nullptr;
    TScanSourceDialog dialog(devices, u.DefaultSource, window);
    if (ShowModal(dialog) != QDialog::Accepted || dialog.SelectedDevice().isEmpty()) {
        u.LastReturnCode = TWRC_CANCEL;
        return false;
    }
    u.DefaultSource = dialog.SelectedDevice();
    u.LastReturnCode = TWRC_SUCCESS;
    return true;
}

HDIB TwainAcquireDib(QWidget *window, unsigned pixelTypeMask)
{
    TTwainUnit &u = twain();
    // Pages of the previous acquisition nobody freed go now.
    TwainFreeAcquiredDibs();
    u.LastImage = nullptr;
    u.FirstError = TTwainError();
    const auto windBack = onScopeExit([] {
        twainCloseSource();
        twainCloseSourceManager();
        twainUnloadSourceManager();
    });
    if (!twainLoadSourceManager()) {
        twainMessage(QStringLiteral("Die Scanner-Schnittstelle (%1) kann nicht geladen werden.").arg(managerName));
        return nullptr;
    }
    if (!twainOpenSourceManager()) {
        twainMessage(QStringLiteral("Die Scanner-Schnittstelle (%1) kann nicht geöffnet werden.").arg(managerName));
        return nullptr;
    }
    if (!twainOpenDefaultSource()) {
        twainMessage(QStringLiteral("Der Standard-Scanner kann nicht geöffnet werden."));
        return nullptr;
    }
    if (const int error = twainNegotiatePixelTypes(pixelTypeMask)) {
        twainRecordError(error);
        twainMessage(QStringLiteral("Der Scanner bietet die verlangte Farbtiefe nicht an."));
        return nullptr;
    }
    switch (twainEnableSource()) {
    case 0:
        return nullptr;   // cancelled in our dialog: no message
    case -1:
        twainMessage(QStringLiteral("Der Scanner kann nicht gestartet werden."));
        return nullptr;
    default:
        break;
    }
    twainTransfer(window);
    return u.LastImage;
}

int TwainAcquireToFile(QWidget *window, const QString &fileName)
{
    HDIB dib = TwainAcquireDib(window, 0);
    const auto freePages = onScopeExit([] { TwainFreeAcquiredDibs(); });
    if (!dib)
        return -1;
    return DibWriteToFile(dib, fileName);
}

bool TwainAcquireToClipboard(QWidget *window, unsigned pixelTypeMask)
{
    HDIB dib = TwainAcquireDib(window, pixelTypeMask);
    const auto freePages = onScopeExit([] { TwainFreeAcquiredDibs(); });
    if (!dib)
        return false;
    const QImage image = DibToImage(dib);
    if (image.isNull() || !QGuiApplication::clipboard())
        return false;
    QGuiApplication::clipboard()->setImage(image);
    return true;
}

void TwainSetXferCount(int pages) { twain().XferCount = pages < 0 ? -1 : pages; }

void TwainSetJpegWhileScanning(int quality) { twain().JpegWhileScanning = qMax(0, quality); }

QByteArray TwainAcquiredJpeg(HDIB dib) { return dib ? twain().Jpegs.value(dib) : QByteArray(); }

void TwainWriteJpegFile(HDIB dib, const QString &fileName)
{
    const QByteArray ready = TwainAcquiredJpeg(dib);
    if (ready.isEmpty())
        WriteJpegFile(dib, fileName);
    else
        WriteBinaryFile(fileName, ready);
}
int TwainGetXferCount() { return twain().XferCount; }
void TwainSetHideSourceDialog(bool hide) { twain().HideSourceDialog = hide; }
bool TwainGetHideSourceDialog() { return twain().HideSourceDialog; }

HDIB TwainGetAcquiredDib(int index)
{
    const TTwainUnit &u = twain();
    return index >= 0 && index < u.Acquired.size() ? u.Acquired[index] : nullptr;
}

int TwainAcquiredCount() { return int(twain().Acquired.size()); }

void TwainFreeDib(HDIB dib)
{
    if (!dib)
        return;
    TTwainUnit &u = twain();
    // The list keeps its indexes; the freed page's place is empty.
    for (HDIB &held : u.Acquired)
        if (held == dib)
            held = nullptr;
    if (u.LastImage == dib)
        u.LastImage = nullptr;
    u.Jpegs.remove(dib);
    DibFree(dib);
}

void TwainFreeAcquiredDibs()
{
    TTwainUnit &u = twain();
    for (HDIB dib : std::as_const(u.Acquired))
        DibFree(dib);
    u.Acquired.clear();
    u.Jpegs.clear();
    u.LastImage = nullptr;
}

void TwainSetImageCallback(TTwainImageCallback callback)
{
    twain().Callback = callback;
    twain().CallbackMarker = callbackMarkerSet;
}

void TwainClearImageCallback()
{
    twain().Callback = nullptr;
    twain().CallbackMarker = 0;
}

bool TwainAvailable()
{
    TTwainUnit &u = twain();
    if (u.Available < 0)
        u.Available = shell::loadSane() ? 1 : 0;
    return u.Available == 1;
}

void TwainForgetAvailable() { twain().Available = -1; }
int TwainVersion() { return 106; }
int TwainState() { return twain().State; }
int TwainLastReturnCode() { return twain().LastReturnCode; }

int TwainConditionCode()
{
    const TTwainUnit &u = twain();
    return u.State >= 3 ? u.LastStatus : 11;
}

TTwainError TwainFirstError() { return twain().FirstError; }
