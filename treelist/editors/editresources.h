#pragma once
// Resources shared by the editors: the check-box size, the toolbar and blob icon
// image lists, the texts of the editors' string table, the
// hand cursor of the hyperlink editor, the time steps and range of the time
// editor, the captions and hints of the picture commands, the captions of the
// popup buttons and a canvas for class-level painting of pictures.
//
// InitEditorResources() creates them once at program start (after the
// application object); EditorResources() creates them on first use otherwise.
// FinalizeEditorResources() releases them and removes the hand cursor.
#include "platform/runtime/datetime.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/metrics.h"
#include <QImage>
#include <array>
#include <memory>
#include <mutex>

class TuxCheckEditStyleController;

// The hand cursor's number in the screen's cursor list.
constexpr TCursor crUxHandPoint = -1140;

// Ids of the editors' string table.
enum : int {
    uxSTrue = 38901, uxSFalse = 38902, uxSToday = 38903, uxSClear = 38904,
    uxSOK = 38905, uxSCancel = 38906, uxSClose = 38907,
    uxSCut = 38914, uxSCopy = 38915, uxSPaste = 38916, uxSDelete = 38917, uxSLoad = 38918, uxSSave = 38919,
    uxSCutHint = 38920, uxSCopyHint = 38921, uxSPasteHint = 38922, uxSDeleteHint = 38923,
    uxSLoadHint = 38924, uxSSaveHint = 38925, uxSToolbox = 38926, uxSInvalidDate = 38927,
    uxSDateWordFirst = 38928, uxSDateWordLast = 38947,
    uxSInvalidInput = 38948, uxSError = 38951
};
// The text of an editor string id ("" for an id the table does not hold).
QString LoadEditorStr(int id);

// A canvas over an off-screen picture that one painting at a time may use.
class TuxSharedCanvas
{
public:
    // Takes the canvas (waiting while another thread holds it; the same thread
    // may take it again) and makes its picture at least width x height.
    TCanvas &Lock(int width, int height);
    bool TryLock();
    void Unlock();
    bool Locked() const { return m_depth > 0; }
    const QImage &Bitmap() const { return m_image; }
    TCanvas &Canvas();

private:
    std::recursive_mutex m_mutex;
    int m_depth = 0;
    QImage m_image;
    std::unique_ptr<TCanvas> m_canvas;
};

// Holds the shared canvas for one scope.
class TuxSharedCanvasLock
{
public:
    TuxSharedCanvasLock(TuxSharedCanvas &c, int width, int height) : m_c(c), m_canvas(c.Lock(width, height)) {}
    ~TuxSharedCanvasLock() { m_c.Unlock(); }
    TCanvas &Canvas() { return m_canvas; }
    TuxSharedCanvasLock(const TuxSharedCanvasLock &) = delete;
    TuxSharedCanvasLock &operator=(const TuxSharedCanvasLock &) = delete;

private:
    TuxSharedCanvas &m_c;
    TCanvas &m_canvas;
};

enum TuxPictureCommand { pcCut, pcCopy, pcPaste, pcDelete, pcLoad, pcSave, pcCustom };

// Images of the blob icon list, in pairs empty / with content.
enum TuxBlobIcon { biBlobNull, biBlob, biMemoNull, biMemo, biPictNull, biPict, biOleNull, biOle };

struct TuxEditorResources
{
    // Width and height of one check box of the system's check-box picture.
    TSize CheckBoxGlyphSize;
    QString InvalidDateText;
    TDateTime OneSecond = 0, OneMinute = 0, OneHour = 0, MinTime = 0, MaxTime = 0;
    // By TuxPictureCommand; the custom command's pair stays empty.
    std::array<QString, 7> CommandCaptions;
    std::array<QString, 7> CommandHints;
    // Cut, copy, paste, delete, load, save (by TuxPictureCommand).
    TImageList ToolbarImages;
    TuxSharedCanvas SharedCanvas;
    // By TuxBlobIcon.
    TImageList BlobImages;
    QString PopupOKCaption, PopupCancelCaption, PopupCloseCaption;
    // The default style controller of the check editors (no border, 3D boxes).
    std::unique_ptr<TuxCheckEditStyleController> CheckEditStyleController;
};

void InitEditorResources();
void FinalizeEditorResources();
TuxEditorResources &EditorResources();
// The pointing hand (hot spot at the finger tip).
QCursor HandPointCursor();
