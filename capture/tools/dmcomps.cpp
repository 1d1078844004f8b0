#include "capture/tools/dmcomps.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScopeGuard>

TDropEffects EffectsFromDropEffect(int bits)
{
    if (bits == 0)
        return dropEffectBit(deNone);
    TDropEffects effects = 0;
    if (bits & 1)
        effects |= dropEffectBit(deCopy);
    if (bits & 2)
        effects |= dropEffectBit(deMove);
    if (bits & 4)
        effects |= dropEffectBit(deLink);
    return effects;
}

TDropEffect LowestEffect(TDropEffects effects)
{
    for (TDropEffect e : {deNone, deCopy, deMove, deLink, deScroll})
        if (effects & dropEffectBit(e))
            return e;
    return deNone;
}

int DropEffectValue(TDropEffect effect)
{
    switch (effect) {
    case deCopy:
        return 1;
    case deMove:
        return 2;
    case deLink:
        return 4;
    case deScroll:
        return 8;
    default:
        return 0;
    }
}

int EffectFromKeyState(Qt::KeyboardModifiers keys)
{
    const bool ctrl = keys & Qt::ControlModifier;
    const bool shift = keys & Qt::ShiftModifier;
    if (ctrl && shift)
        return 4;
    if (ctrl)
        return 1;
    if (shift)
        return 2;
    return 0;
}

// ---- TDMTextTarget

TDMTextTarget::TDMTextTarget(QObject *parent) : QObject(parent) {}

TDMTextTarget::~TDMTextTarget() = default;

void TDMTextTarget::watch(QWidget *w)
{
    w->setAcceptDrops(true);
    w->installEventFilter(this);
    m_sites << w;
}

void TDMTextTarget::SetAcceptorControl(QWidget *acceptor)
{
    if (acceptor == m_acceptor)
        return;
    for (const QPointer<QWidget> &w : std::as_const(m_sites))
        if (w)
            w->removeEventFilter(this);
    m_sites.clear();
    m_acceptor = acceptor;
    if (acceptor)
        watch(acceptor);
}

void TDMTextTarget::AddDropSite(QWidget *site)
{
    if (site && m_acceptor && !m_sites.contains(site))
        watch(site);
}

QStringList TDMTextTarget::DroppedFiles() const
{
    return DroppedText.isEmpty() ? QStringList() : DroppedText.split(QStringLiteral("\r\n"));
}

QByteArray TDMTextTarget::GetFormatData(const QString &name) const
{
    QByteArray out;
    GetNamedFormatData(m_data, name, out);
    return out;
}

QList<TDMTextTarget::FormatChoice> TDMTextTarget::formatOrder() const
{
    QList<FormatChoice> order;
    if (AcceptTextFormats & dropFormatBit(dtfCustom))
        for (int i = 0; i < CustomFormats.size(); ++i)
            order << FormatChoice{CustomFormats.at(i), i};
    if (AcceptTextFormats & dropFormatBit(dtfURL))
        order << FormatChoice{QStringLiteral("UniformResourceLocator")} << FormatChoice{QStringLiteral("Netscape Bookmark")};
    if (AcceptTextFormats & dropFormatBit(dtfIEHTML))
        order << FormatChoice{QStringLiteral("HTML Format")};
    if (AcceptTextFormats & dropFormatBit(dtfRichText))
        order << FormatChoice{QStringLiteral("Rich Text Format")};
    if (AcceptTextFormats & dropFormatBit(dtfFiles))
        order << FormatChoice{QStringLiteral("15")};
    if (AcceptTextFormats & dropFormatBit(dtfText))
        order << FormatChoice{QStringLiteral("1")};
    return order;
}

bool TDMTextTarget::CheckAcceptable(const QMimeData *data) const
{
    if (!data)
        return false;
    for (const FormatChoice &f : formatOrder())
        if (HasNamedFormat(data, f.name))
            return true;
    return false;
}

int TDMTextTarget::ResolveEffect(bool canAccept, Qt::KeyboardModifiers keys, int allowedBits)
{
    if (!canAccept)
        return 0;
    const int k = EffectFromKeyState(keys);
    if (k == 0) {
        for (int wanted : {2, 1, 4})
            if (allowedBits & wanted)
                return wanted;
        return 0;
    }
    return (allowedBits & k) ? k : 0;
}

TDropEffect TDMTextTarget::ReportedEffect(int resolvedBits) const
{
    TDropEffect e = EffectMap[LowestEffect(EffectsFromDropEffect(resolvedBits))];
    if (!(m_allowed & dropEffectBit(e)))
        e = deNone;
    return e;
}

QPoint TDMTextTarget::acceptorPoint(QWidget *site, const QPointF &pos) const
{
    const QPoint p = pos.toPoint();
    if (!m_acceptor || site == m_acceptor)
        return p;
    return m_acceptor->mapFromGlobal(site->mapToGlobal(p));
}

bool TDMTextTarget::eventFilter(QObject *watched, QEvent *event)
{
    auto *site = qobject_cast<QWidget *>(watched);
    if (!site || !m_acceptor)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *e = static_cast<QDragEnterEvent *>(event);
        m_site = site;
        m_data = e->mimeData();
        m_canAccept = CheckAcceptable(m_data);
        m_allowed = EffectsFromDropEffect(int(e->possibleActions()));
        m_buttons = {};
        return dragOver(site, e, true);
    }
    case QEvent::DragMove:
        m_site = site;
        return dragOver(site, static_cast<QDragMoveEvent *>(event), false);
    case QEvent::DragLeave:
        m_canAccept = false;
        if (OnDragLeave)
            OnDragLeave(*this);
        m_data = nullptr;
        m_allowed = 0;
        return false;
    case QEvent::Drop:
        m_site = site;
        return drop(site, static_cast<QDropEvent *>(event));
    default:
        return false;
    }
}

bool TDMTextTarget::dragOver(QWidget *site, QDragMoveEvent *event, bool entering)
{
    if (event->mimeData() != m_data) {   // a drag entering a drop site after the acceptor
        m_data = event->mimeData();
        m_canAccept = CheckAcceptable(m_data);
        m_allowed = EffectsFromDropEffect(int(event->possibleActions()));
    }
    if (event->buttons())
        m_buttons = event->buttons();
    const int bits = ResolveEffect(m_canAccept, event->modifiers(), int(event->possibleActions()));
    const TDropEffect effect = bits ? ReportedEffect(bits) : deNone;
    m_lastEffects = dropEffectBit(effect);
    const QPoint p = acceptorPoint(site, event->position());
    const auto &handler = entering ? OnDragEnter : OnDragOver;
    if (handler)
        handler(*this, effect, p.x(), p.y());
    if (effect == deNone) {
        event->ignore();
        return bits != 0;   // an acceptable drag whose effect is refused stays ours
    }
    event->setDropAction(Qt::DropAction(DropEffectValue(effect)));
    event->accept();
    return true;
}

void TDMTextTarget::readUrlTitle(bool netscapeBookmark)
{
    UrlTitle.clear();
    QString title;
    const QByteArray descriptor = m_data->data(QStringLiteral("FileGroupDescriptor"));
    constexpr int descriptorSize = 332;
    constexpr int nameOffset = 72;
    if (LongFromBytes(descriptor) > 0 && descriptor.size() >= 4 + descriptorSize) {
        const QByteArray name = descriptor.mid(4 + nameOffset, descriptorSize - nameOffset);
        title = QString::fromLatin1(name.left(name.indexOf('\0') < 0 ? name.size() : name.indexOf('\0')));
    } else {
        title = LinkTitleOfDrag(m_data);
    }
    UrlTitle = CleanUrlTitle(title, netscapeBookmark);
}

bool TDMTextTarget::drop(QWidget *site, QDropEvent *event)
{
    QString readText;
    if (event->mimeData() != m_data) {
        m_data = event->mimeData();
        m_canAccept = CheckAcceptable(m_data);
        m_allowed = EffectsFromDropEffect(int(event->possibleActions()));
    }
    const auto release = qScopeGuard([this] {
        m_data = nullptr;
        m_allowed = 0;
    });
    const int bits = ResolveEffect(m_canAccept, event->modifiers(), int(event->possibleActions()));
    if (bits == 0) {
        event->ignore();
        return false;
    }
    const TDropEffect effect = ReportedEffect(bits);
    MatchedCustomFormat = -1;
    QString matched;
    QByteArray bytes;
    for (const FormatChoice &f : formatOrder()) {
        if (!HasNamedFormat(m_data, f.name))
            continue;
        GetNamedFormatData(m_data, f.name, bytes);
        if (bytes.isEmpty())
            continue;
        matched = f.name;
        MatchedCustomFormat = f.custom;
        break;
    }
    if (matched.isEmpty()) {
        event->ignore();
        return true;
    }
    const int id = FormatIdFromName(matched);
    if (id == 15)
        DataKind = dkFiles;
    else if (id == 1)
        DataKind = dkText;
    else if (matched == QLatin1String("UniformResourceLocator") || matched == QLatin1String("Netscape Bookmark"))
        DataKind = dkURL;
    else if (matched == QLatin1String("HTML Format"))
        DataKind = dkHTML;
    else if (matched == QLatin1String("Rich Text Format"))
        DataKind = dkRichText;
    else
        DataKind = dkCustom;
    readText = QString::fromUtf8(bytes);
    // Text formats end at their first zero: what follows it is no part of the text.
    if (DataKind != dkCustom) {
        const qsizetype zero = readText.indexOf(QChar(0));
        if (zero >= 0)
            readText.truncate(zero);
    }
    DroppedText = readText;
    if (DataKind == dkURL)
        readUrlTitle(matched == QLatin1String("Netscape Bookmark"));
    event->setDropAction(effect == deNone ? Qt::IgnoreAction : Qt::DropAction(DropEffectValue(effect)));
    event->accept();
    m_refused = false;
    if (OnDrop) {
        const QPoint p = acceptorPoint(site, event->position());
        OnDrop(*this, m_acceptor, readText, p.x(), p.y());
    }
    if (m_refused) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
    return true;
}

// ---- TDMTextSource

bool TDMTextSource::doBeforeDrop()
{
    if (!OnBeforeDrop)
        return true;
    QString text = Text;
    bool cancel = false;
    OnBeforeDrop(*this, DonorComponent, text, cancel);
    if (text != Text)
        Text = text;
    return !cancel;
}

TDMTextSource::TDragContinue TDMTextSource::QueryContinueDrag(bool escapePressed, Qt::MouseButtons buttons)
{
    if (escapePressed) {
        if (OnCancelDrop)
            OnCancelDrop(*this);
        return dcCancel;
    }
    if (buttons & MouseButton)
        return dcContinue;
    if (m_lastFeedback == 0 || m_lastFeedback == dropEffectBit(deNone))
        return dcDrop;
    return doBeforeDrop() ? dcDrop : dcCancel;
}

bool TDMTextSource::GiveFeedback(int effectBits)
{
    m_lastFeedback = EffectsFromDropEffect(effectBits);
    bool defaultCursors = true;
    if (OnGiveFeedback)
        OnGiveFeedback(*this, LowestEffect(m_lastFeedback), defaultCursors);
    return defaultCursors;
}
