#pragma once
// TDMTextTarget: makes a window (and the widgets added as drop sites) take
// drops from other programs. While something is dragged over it, it decides
// the effect shown from the drag's allowed actions and the keys held; on a
// drop it reads the drag in the first format it accepts (a custom format of
// its list, a URL, HTML, rich text, the file list or plain text) and hands
// the text with its data kind to OnDrop.
//
// TDMTextSource holds a text to give away by dragging; the decisions of a
// running drag are plain functions (QDrag has no callbacks). It starts no drag.
#include "capture/tools/dmutil.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QMimeData;
class QDragMoveEvent;
class QDropEvent;

enum TDropEffect { deNone, deCopy, deMove, deLink, deScroll };
// A set of effects: bit (1 << effect).
using TDropEffects = unsigned;
constexpr TDropEffects dropEffectBit(TDropEffect e) { return 1u << unsigned(e); }

enum TDropTextFormat { dtfURL, dtfIEHTML, dtfRichText, dtfText, dtfFiles, dtfCustom };
using TDropTextFormats = unsigned;
constexpr TDropTextFormats dropFormatBit(TDropTextFormat f) { return 1u << unsigned(f); }

// Kinds of dropped data.
enum : quint8 {
    dkURL = 0,
    dkHTML = 1,
    dkRichText = 2,
    dkText = 3,
    dkFiles = 4,
    dkCustom = 5,
};

// Effect bits as the drop actions carry them: copy 1, move 2, link 4 (Qt's
// Qt::CopyAction, Qt::MoveAction and Qt::LinkAction have the same values).
TDropEffects EffectsFromDropEffect(int bits);   // 0 gives {deNone}; the scroll bit is ignored
TDropEffect LowestEffect(TDropEffects effects); // deNone for none
int DropEffectValue(TDropEffect effect);
// Ctrl and Shift: link (4); Ctrl: copy (1); Shift: move (2); neither: 0.
int EffectFromKeyState(Qt::KeyboardModifiers keys);

class TDMTextTarget : public QObject
{
public:
    explicit TDMTextTarget(QObject *parent = nullptr);
    ~TDMTextTarget() override;

    // The widget that receives drops; its drag events are watched from now on.
    QWidget *AcceptorControl() const { return m_acceptor; }
    void SetAcceptorControl(QWidget *acceptor);
    // Another widget whose drops count for the acceptor (a child that takes
    // drags itself, such as a list's viewport).
    void AddDropSite(QWidget *site);
    bool Registered() const { return m_acceptor != nullptr; }

    // The effect reported for a proposed one; each maps to itself at first.
    TDropEffect EffectMap[5] = {deNone, deCopy, deMove, deLink, deScroll};
    // Accepted custom formats in order of preference.
    QStringList CustomFormats;
    TDropTextFormats AcceptTextFormats = dropFormatBit(dtfText);

    // Acceptor: the acceptor control; x, y in its coordinates.
    std::function<void(TDMTextTarget &, QWidget *acceptor, const QString &dropText, int x, int y)> OnDrop;
    std::function<void(TDMTextTarget &, TDropEffect effect, int x, int y)> OnDragEnter;
    std::function<void(TDMTextTarget &, TDropEffect effect, int x, int y)> OnDragOver;
    std::function<void(TDMTextTarget &)> OnDragLeave;

    // ---- the last drop
    quint8 DataKind = dkText;
    int MatchedCustomFormat = -1;
    QString UrlTitle;
    QString DroppedText;
    // The lines of DroppedText.
    QStringList DroppedFiles() const;
    // The widget the last drag event came to (the acceptor or a drop site).
    QWidget *DropSite() const { return m_site; }
    // The mouse buttons held while the drag last moved over the target (at
    // the drop itself the button is already up: X11 tells none there).
    Qt::MouseButtons DragButtons() const { return m_buttons; }
    // The effect the drag showed at its last move (deNone: none).
    TDropEffect LastEffect() const { return LowestEffect(m_lastEffects); }
    // Called by an OnDrop handler that took nothing after all (the user
    // cancelled): the source is told that nothing was done.
    void RefuseDrop() { m_refused = true; }

    // The dragged data, from the drag's entering until it leaves or its drop
    // ends: OnDrop handlers may read further formats from it.
    const QMimeData *GetDataObject() const { return m_data; }
    bool HasFormat(const QString &name) const { return HasNamedFormat(m_data, name); }
    QByteArray GetFormatData(const QString &name) const;

    // Whether the data offers an accepted format.
    bool CheckAcceptable(const QMimeData *data) const;
    // The effect bits of a drag: 0 when it shows no effect (nothing acceptable,
    // or the keys ask for an effect the source does not allow).
    static int ResolveEffect(bool canAccept, Qt::KeyboardModifiers keys, int allowedBits);
    // The effect reported for resolved bits: mapped by EffectMap, deNone when
    // the source does not allow the mapped effect.
    TDropEffect ReportedEffect(int resolvedBits) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct FormatChoice
    {
        QString name;
        int custom = -1;
    };
    QList<FormatChoice> formatOrder() const;
    bool dragOver(QWidget *site, QDragMoveEvent *event, bool entering);
    bool drop(QWidget *site, QDropEvent *event);
    void readUrlTitle(bool netscapeBookmark);
    QPoint acceptorPoint(QWidget *site, const QPointF &pos) const;
    void watch(QWidget *w);

    QPointer<QWidget> m_acceptor;
    QPointer<QWidget> m_site;
    QList<QPointer<QWidget>> m_sites;
    const QMimeData *m_data = nullptr;
    bool m_canAccept = false;
    TDropEffects m_allowed = 0;
    TDropEffects m_lastEffects = 0;
    Qt::MouseButtons m_buttons;
    bool m_refused = false;
};

// The text a drag from one of our controls gives away. QDrag asks no questions
// while it runs, so the decisions of a running drag are these functions.
class TDMTextSource : public QObject
{
public:
    explicit TDMTextSource(QObject *parent = nullptr) : QObject(parent) {}
    QString Text;
    QObject *DonorComponent = nullptr;
    TDropEffects DropEffects = dropEffectBit(deCopy);
    Qt::MouseButton MouseButton = Qt::LeftButton;
    // Text may be changed or the drop cancelled.
    std::function<void(TDMTextSource &, QObject *donor, QString &dropText, bool &cancelDrop)> OnBeforeDrop;
    std::function<void(TDMTextSource &)> OnCancelDrop;
    std::function<void(TDMTextSource &, TDropEffect effect, bool &defaultCursors)> OnGiveFeedback;

    enum TDragContinue { dcContinue, dcDrop, dcCancel };
    // Whether a drag goes on: Esc cancels, the held button keeps it going; a
    // released button drops unless OnBeforeDrop cancels (a drop showing no
    // effect is passed on as it is).
    TDragContinue QueryContinueDrag(bool escapePressed, Qt::MouseButtons buttons);
    // The effect shown changed; true: the default cursors stay.
    bool GiveFeedback(int effectBits);

private:
    bool doBeforeDrop();
    TDropEffects m_lastFeedback = 0;
};
