#include "htmlview/htmlpane.h"

#include "htmlview/htmlimage.h"
#include "htmlview/htmlsection.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/graphics.h"
#include "platform/widgets/metrics.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>

namespace {

enum : int { HoverTimer = 1, AutoScrollTimer = 2 };
constexpr int LineStep = 16;

quint32 Rgb(TColor c) { return quint32(ColorToRGB(c)) & 0xFFFFFF; }

bool IsWordChar(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c > 191 && c < 256)
        || (c >= 256 && QChar(c).isLetterOrNumber());
}

} // namespace

ThtmlPane::ThtmlPane(QWidget *parent)
    : TCustomControl(parent), m_list(std::make_unique<TSectionList>()), m_defBackground(clBtnFace),
      m_fontColor(clBtnText), m_hotSpotColor(clBlue), m_visitedColor(clPurple), m_overColor(clBlue)
{
    resize(150, 150);
    SetEraseBackground(false);
    SetTabStop(true);
    SetNonClientInsets(TRect(1, 1, 1, 1));
    m_list->ShowImages = true;
    ApplyDefaults();
    SetColor(m_defBackground);
    ShowScrollBar(SB_VERT, false);
    ShowScrollBar(SB_HORZ, false);
}

ThtmlPane::~ThtmlPane() = default;

// ---------------------------------------------------------------------------
// Settings

void ThtmlPane::ApplyDefaults()
{
    TSectionList &L = *m_list;
    L.SetDefaults(m_fontName, m_preFontName, m_options & htOverLinksActive, Rgb(m_defBackground), Rgb(m_overColor),
                  Rgb(m_visitedColor), Rgb(m_hotSpotColor), Rgb(m_fontColor), m_fontSize);
    L.LinkUnderline = !(m_options & htNoLinkUnderline);
    L.ShowDummyCaret = m_options & htShowDummyCaret;
    L.ShowImages = m_viewImages;
    L.MarginHeight = m_marginTop;
    if (OnImageRequest) {
        L.OnImageRequest = OnImageRequest;
        L.ExpandName = nullptr;
    } else {
        L.OnImageRequest = nullptr;
        L.ExpandName = [this](const QString &n) { return ExpandUrlToFileName(n); };
    }
    L.ControlParent = this;
    L.ControlOffset = QPoint(ClientToWidget(TPoint(0, 0)).x, ClientToWidget(TPoint(0, 0)).y);
    L.SubmitForm = [this](ThtmlForm *form, const QStringList &results) {
        // Raised once the click that submitted has finished.
        const QString action = form->Action, target = form->Target, enc = form->EncType, method = form->Method;
        QMetaObject::invokeMethod(
            this,
            [this, action, target, enc, method, results]() {
                if (OnFormSubmit)
                    OnFormSubmit(this, action, target, enc, method, results);
            },
            Qt::QueuedConnection);
    };
    L.ObjectClick = [this](TFormControlObj *c, const QString &onClick) {
        if (OnObjectClick)
            OnObjectClick(this, c, onClick);
    };
    L.ControlEnter = [this](TFormControlObj *c) {
        const int y = c->YValue + m_marginTop;
        if (y < m_vpos || y > m_vpos + PanelHeight() - 20)
            ScrollToY(y - PanelHeight() / 2);
    };
    L.OnLayoutError = [this](const QString &m) {
        if (OnLayoutError)
            OnLayoutError(m);
        else
            MessageDlg(m, mtError, TMsgDlgButtons{mbOK}, 0);
    };
}

void ThtmlPane::RefreshAndRelayout(bool layout)
{
    ApplyDefaults();
    if (layout && m_list->Count() > 0)
        Relayout();
    Invalidate();
}

void ThtmlPane::SetDefBackground(TColor c)
{
    if (m_processing)
        return;
    m_defBackground = c;
    m_list->SetBackground(Rgb(c));
    SetColor(c);
    Invalidate();
}

void ThtmlPane::SetBorderStyle(THTMLBorderStyle s)
{
    m_borderStyle = s;
    SetNonClientInsets(s == htNone ? TRect(0, 0, 0, 0) : TRect(1, 1, 1, 1));
    InvalidateNC();
}

void ThtmlPane::SetHistoryMaxCount(int n)
{
    if (n < 0)
        return;
    const bool lower = n < m_historyMax;
    m_historyMax = n;
    if (lower)
        ClearHistory();
}

void ThtmlPane::SetDefFontName(const QString &n)
{
    if (n.compare(m_fontName, Qt::CaseInsensitive) == 0)
        return;
    m_fontName = n.left(32);
    RefreshAndRelayout(true);
}

void ThtmlPane::SetDefPreFontName(const QString &n)
{
    if (n.compare(m_preFontName, Qt::CaseInsensitive) == 0)
        return;
    m_preFontName = n.left(32);
    RefreshAndRelayout(true);
}

void ThtmlPane::SetDefFontSize(int n)
{
    m_fontSize = qMax(6, n);
    RefreshAndRelayout(true);
}

void ThtmlPane::SetDefFontColor(TColor c) { m_fontColor = c; RefreshAndRelayout(false); }
void ThtmlPane::SetDefHotSpotColor(TColor c) { m_hotSpotColor = c; RefreshAndRelayout(false); }
void ThtmlPane::SetDefVisitedLinkColor(TColor c) { m_visitedColor = c; RefreshAndRelayout(false); }
void ThtmlPane::SetDefOverLinkColor(TColor c) { m_overColor = c; RefreshAndRelayout(false); }

void ThtmlPane::SetVisitedMaxCount(int n)
{
    m_visitedMax = qMax(0, n);
    if (m_visitedMax == 0) {
        m_visited.clear();
        for (TFontObj *f : m_list->LinkList)
            f->SetVisited(false);
    } else
        while (m_visited.size() > m_visitedMax)
            m_visited.removeLast();
    Invalidate();
}

void ThtmlPane::SetImageCacheCount(int n) { ImageCache().SetMaxAge(qBound(0, n, 20)); }

void ThtmlPane::SetNoSelect(bool on)
{
    m_noSelect = on;
    if (on) {
        m_list->SelB = m_list->SelE = -1;
        Invalidate();
    }
}

void ThtmlPane::SetScrollBars(THtmlScrollBars s)
{
    m_scrollBars = s;
    if (!m_processing)
        Relayout();
    Invalidate();
}

void ThtmlPane::SetMarginHeight(int n)
{
    if (n == m_marginHeight || n < 0 || m_processing)
        return;
    m_marginHeight = m_marginTop = qMin(n, 200);
    Relayout();
}

void ThtmlPane::SetMarginWidth(int n)
{
    if (n == m_marginWidth || n < 0 || m_processing)
        return;
    m_marginWidth = m_marginLeft = qMin(n, 200);
    Relayout();
}

void ThtmlPane::SetServerRoot(const QString &s)
{
    QString r = s.trimmed();
    if (r.endsWith(QLatin1Char('/')) || r.endsWith(QLatin1Char('\\')))
        r.chop(1);
    m_serverRoot = r;
}

void ThtmlPane::SethtOptions(unsigned o)
{
    m_options = o;
    ApplyDefaults();
    Invalidate();
}

void ThtmlPane::SetViewImages(bool on)
{
    if (on == m_viewImages || m_processing)
        return;
    m_viewImages = on;
    m_list->ShowImages = on;
    m_list->BackgroundTried = false;
    m_list->GetBackgroundBitmap();
    Relayout();
    Invalidate();
}

void ThtmlPane::SetProcessing(bool on)
{
    if (m_processing == on)
        return;
    m_processing = on;
    if (OnProcessing)
        OnProcessing(this, on);
}

// ---------------------------------------------------------------------------
// Loading

void ThtmlPane::Prepare()
{
    m_list->Clear();
    ImageCache().AgeEntries();
    ApplyDefaults();
    m_anchors.clear();
    m_marginTop = m_marginHeight;
    m_marginLeft = m_marginWidth;
    m_caret = 0;
    m_selAnchor = -1;
}

void ThtmlPane::LoadDocumentFile(const QString &Name, THtmlFileKind Kind)
{
    // A name that is a file is loaded as it stands; otherwise the part after
    // its last "#" is the anchor.
    QString file = Name, anchor;
    if (!QFileInfo(Name).isFile()) {
        const qsizetype hash = Name.lastIndexOf(QLatin1Char('#'));
        if (hash >= 0) {
            file = Name.left(hash);
            anchor = Name.mid(hash + 1).left(255);
        }
    }
    const QCursor oldCursor = cursor();
    m_refreshDelay = -1;
    m_refreshUrl.clear();
    SetProcessing(true);
    struct Restore {
        ThtmlPane *pane;
        QCursor cursor;
        ~Restore()
        {
            pane->setCursor(cursor);
            pane->SetProcessing(false);
        }
    } restore{this, oldCursor};
    if (!QFileInfo(file).isFile())
        throw EInOutError(QStringLiteral("Can't locate file: ") + file);
    setCursor(Qt::WaitCursor);
    const QString previous = m_currentFile;
    Prepare();
    m_currentFile = QFileInfo(file).absoluteFilePath();
    m_kind = Kind;
    TParseResult result;
    std::exception_ptr failure;
    try {
        if (Kind == HTMLType) {
            if (OnSoundRequest)
                OnSoundRequest(this, QString(), 0, true);
            TParseEvents ev;
            ev.OnMeta = [this](QObject *s, const QString &h, const QString &n, const QString &c) { HandleMeta(s, h, n, c); };
            ev.OnSoundRequest = OnSoundRequest;
            ev.OnInclude = OnInclude;
            ev.OnScript = OnScript;
            ev.Sender = this;
            result = ParseHtmlFile(*m_list, m_anchors, m_currentFile, ev, Charset);
        } else if (Kind == TextType)
            result = ParseTextFile(*m_list, m_anchors, m_currentFile, Charset);
        else {
            // The picture's path goes to the image loader as it is.
            TMyFont font;
            font.Name = m_list->FontName;
            font.SetNominalSize(m_list->DefFontSize, 12);
            auto section = std::make_unique<TSection>(m_list.get(), 0, font, nullptr, 1);
            TImageObj *img = section->AppendImage(TAttributeList(), m_list.get(), 0, false);
            img->Source = m_currentFile;
            img->SourceIsFile = true;
            m_list->AddBlock(std::move(section));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    m_title = result.Title;
    m_base = result.Base.isEmpty() ? m_ownBase : result.Base;
    m_baseTarget = result.BaseTarget;
    if (result.MarginWidth >= 0)
        m_marginLeft = result.MarginWidth;
    if (result.MarginHeight >= 0)
        m_marginTop = result.MarginHeight;
    m_list->GetBackgroundBitmap();
    DoLayout();
    MarkVisited();
    if (!ScrollToAnchor(anchor) && m_currentFile != previous) {
        ScrollToY(0);
        SetHPosition(0);
    }
    Invalidate();
    if (failure)
        std::rethrow_exception(failure);
    if (m_refreshDelay >= 0 && OnMetaRefresh)
        OnMetaRefresh(this, m_refreshDelay, m_refreshUrl);
}

void ThtmlPane::LoadAndRecord(const QString &Name, THtmlFileKind Kind)
{
    if (m_processing || Name.isEmpty())
        return;
    const QString oldFile = m_currentFile, oldTitle = m_title;
    const THtmlFileKind oldKind = m_kind;
    const int oldPos = SaveViewPosition();
    LoadDocumentFile(Name, Kind);
    if (oldFile != m_currentFile || oldKind != m_kind)
        RecordHistory(oldFile, oldTitle, oldKind, oldPos);
}

void ThtmlPane::LoadHtmlFile(const QString &Name) { LoadAndRecord(Name, HTMLType); }
void ThtmlPane::LoadTextFile(const QString &Name) { LoadAndRecord(Name, TextType); }
void ThtmlPane::LoadImageFile(const QString &Name) { LoadAndRecord(Name, ImgType); }

void ThtmlPane::HandleMeta(QObject *Sender, const QString &HttpEq, const QString &Name, const QString &Content)
{
    if (OnMeta)
        OnMeta(Sender, HttpEq, Name, Content);
    if (!OnMetaRefresh || HttpEq.compare(QLatin1String("refresh"), Qt::CaseInsensitive) != 0)
        return;
    const qsizetype semi = Content.indexOf(QLatin1Char(';'));
    bool ok = false;
    int delay = (semi >= 0 ? Content.left(semi) : Content).trimmed().toInt(&ok);
    if (!ok || delay < 0)
        return;
    m_refreshDelay = qMax(1, delay);
    const qsizetype u = Content.indexOf(QLatin1String("url="), 0, Qt::CaseInsensitive);
    m_refreshUrl = u >= 0 ? Content.mid(u + 4).trimmed() : QString();
}

bool ThtmlPane::ScrollToAnchor(const QString &Anchor)
{
    QString name = Anchor;
    if (name.startsWith(QLatin1Char('#')))
        name.remove(0, 1);
    if (name.isEmpty())
        return false;
    name = name.toUpper();
    for (const TAnchor &a : m_anchors)
        if (a.Name == name) {
            ScrollToY(a.Section ? a.Section->YValue + m_marginTop : 0);
            SetHPosition(0);
            AddVisited(m_currentFile + QLatin1Char('#') + Anchor.mid(Anchor.startsWith(QLatin1Char('#')) ? 1 : 0));
            return true;
        }
    return false;
}

QString ThtmlPane::ExpandUrlToFileName(const QString &Url) const
{
    const QString name = ServerUrlToFilePath(Url.trimmed(), m_serverRoot);
    if (name.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
    if (m_base.compare(QLatin1String("DosPath"), Qt::CaseInsensitive) == 0 || QFileInfo(name).isAbsolute())
        return name;
    if (!m_base.isEmpty()) {
        QString base = UrlToFilePath(m_base);
        if (!base.endsWith(QLatin1Char('/')))
            base = QFileInfo(base).path() + QLatin1Char('/');
        return QDir::cleanPath(base + name);
    }
    const QString folder = m_currentFile.isEmpty() ? QDir::currentPath() : QFileInfo(m_currentFile).path();
    return QDir::cleanPath(folder + QLatin1Char('/') + name);
}

void ThtmlPane::FollowLink()
{
    if (OnHotSpotClick) {
        bool handled = false;
        OnHotSpotClick(this, m_url, handled);
        if (handled)
            return;
    }
    const int pos = SaveViewPosition();
    if (m_url.startsWith(QLatin1Char('#'))) {
        if (ScrollToAnchor(m_url)) {
            RecordHistory(m_currentFile, m_title, m_kind, pos);
            AddVisited(m_currentFile + m_url);
        }
        return;
    }
    QString rest = m_url, anchor;
    const qsizetype hash = m_url.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        rest = m_url.left(hash);
        anchor = m_url.mid(hash);
    }
    const QString file = ExpandUrlToFileName(rest);
    const QString ext = QFileInfo(file).suffix().toUpper().left(5);
    if (ext == QLatin1String("HTM") || ext == QLatin1String("HTML")) {
        if (file != m_currentFile) {
            LoadHtmlFile(file + anchor);
            AddVisited(file + anchor);
        } else if (ScrollToAnchor(anchor)) {
            RecordHistory(m_currentFile, m_title, HTMLType, pos);
            AddVisited(file + anchor);
        }
    } else if (ext == QLatin1String("BMP") || ext == QLatin1String("GIF") || ext == QLatin1String("JPG")
               || ext == QLatin1String("JPEG") || ext == QLatin1String("PNG"))
        LoadImageFile(file);
}

void ThtmlPane::Clear()
{
    if (m_processing)
        return;
    KillTimer(HoverTimer);
    StopAutoScroll();
    m_list->Clear();
    ApplyDefaults();
    m_anchors.clear();
    m_base.clear();
    m_ownBase.clear();
    m_baseTarget.clear();
    m_title.clear();
    m_docHeight = m_maxWidth = 0;
    m_vpos = m_hpos = 0;
    ShowScrollBar(SB_VERT, false);
    ShowScrollBar(SB_HORZ, false);
    m_caret = 0;
    m_selAnchor = -1;
    if (OnSoundRequest)
        OnSoundRequest(this, QString(), 0, true);
    Invalidate();
}

// ---------------------------------------------------------------------------
// History and visited links

void ThtmlPane::RecordHistory(const QString &File, const QString &Title, THtmlFileKind Kind, int Pos)
{
    if (m_historyMax < 1 || File.isEmpty())
        return;
    if (File == m_currentFile && Kind == m_kind && Pos == SaveViewPosition())
        return;
    if (!m_history.isEmpty()) {
        const int i = qBound(0, m_historyIndex, int(m_history.size()) - 1);
        m_history[i] = File;
        m_titleHistory[i] = Title;
        m_posHistory[size_t(i)] = {Pos, Kind};
        for (int k = 0; k < i; ++k) {
            m_history.removeFirst();
            m_titleHistory.removeFirst();
            m_posHistory.erase(m_posHistory.begin());
        }
    } else {
        m_history.append(File);
        m_titleHistory.append(Title);
        m_posHistory.push_back({Pos, Kind});
    }
    m_historyIndex = 0;
    m_history.prepend(m_currentFile);
    m_titleHistory.prepend(m_title);
    m_posHistory.insert(m_posHistory.begin(), {SaveViewPosition(), m_kind});
    while (m_history.size() > m_historyMax) {
        m_history.removeLast();
        m_titleHistory.removeLast();
        m_posHistory.pop_back();
    }
    if (OnHistoryChange)
        OnHistoryChange(this);
}

void ThtmlPane::ClearHistory()
{
    const bool had = !m_history.isEmpty();
    m_history.clear();
    m_titleHistory.clear();
    m_posHistory.clear();
    m_historyIndex = 0;
    if (had && OnHistoryChange)
        OnHistoryChange(this);
}

QString ThtmlPane::ResolveLink(const QByteArray &Url) const
{
    const QString u = QString::fromUtf8(Url);
    if (u.startsWith(QLatin1Char('#')))
        return m_currentFile + u;
    const qsizetype hash = u.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        return ExpandUrlToFileName(u.left(hash)) + u.mid(hash);
    return ExpandUrlToFileName(u);
}

void ThtmlPane::AddVisited(const QString &Url)
{
    if (m_visitedMax <= 0)
        return;
    if (!m_visited.isEmpty() && m_visited.first() == Url)
        return;
    const qsizetype at = m_visited.indexOf(Url);
    if (at >= 0) {
        m_visited.move(at, 0);
        return;
    }
    for (TFontObj *f : m_list->LinkList)
        if (ResolveLink(f->UrlTarget.Url).compare(Url, Qt::CaseInsensitive) == 0)
            f->SetVisited(true);
    m_visited.prepend(Url);
    while (m_visited.size() > m_visitedMax)
        m_visited.removeLast();
    Invalidate();
}

void ThtmlPane::MarkVisited()
{
    for (TFontObj *f : m_list->LinkList) {
        const QString r = ResolveLink(f->UrlTarget.Url);
        for (const QString &v : m_visited)
            if (r.compare(v, Qt::CaseInsensitive) == 0) {
                f->SetVisited(true);
                break;
            }
    }
}

// ---------------------------------------------------------------------------
// Layout and scrolling

int ThtmlPane::PanelHeight() const { return ClientHeight(); }
int ThtmlPane::PanelWidth() const { return ClientWidth(); }

void ThtmlPane::DoLayout()
{
    m_layingOut = true;
    const bool vertAllowed = m_scrollBars == hsbVertical || m_scrollBars == hsbBoth;
    const int border = m_borderStyle == htNone ? 1 : 3;
    const int width = Width() - 2 * m_marginLeft - border - (vertAllowed ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    m_list->ClientHeight = Height();
    m_list->MarginHeight = m_marginTop;
    int maxWidth = 0;
    const int h = m_list->DoLayout(ScreenMetrics(), qMax(1, width), maxWidth);
    m_maxWidth = maxWidth;
    m_docHeight = h + (vertAllowed ? 2 : 1) * m_marginTop;
    m_layingOut = false;
    ArrangeScrollBars();
}

void ThtmlPane::ArrangeScrollBars()
{
    const int B = GetSystemMetrics(SM_CXVSCROLL);
    const int C = 2 * m_marginLeft + m_maxWidth;
    const bool vertAllowed = m_scrollBars == hsbVertical || m_scrollBars == hsbBoth;
    const bool horzAllowed = m_scrollBars == hsbHorizontal || m_scrollBars == hsbBoth;
    const int W = Width(), H = Height();
    const bool vert = vertAllowed
        && (m_docHeight >= H - 2 || (horzAllowed && m_docHeight >= H - B - 2 && W - B < C));
    const bool horz = horzAllowed && (W < C || ((vert || (m_options & htShowVScroll)) && W - B < C));
    // The ranges first: setting a range shows a bar that it does not fit.
    TScrollInfo hi;
    hi.nMin = 0;
    hi.nMax = qMax(C, W) - 1;
    hi.nPage = unsigned(W);
    hi.nPos = m_hpos;
    SetScrollInfo(SB_HORZ, hi);
    TScrollInfo vi;
    vi.nMin = 0;
    vi.nMax = m_docHeight;
    vi.nPage = unsigned(H + 1);
    vi.nPos = m_vpos;
    SetScrollInfo(SB_VERT, vi);
    ShowScrollBar(SB_VERT, vert || (vertAllowed && (m_options & htShowVScroll)));
    ShowScrollBar(SB_HORZ, horz);
    const int pw = PanelWidth(), ph = PanelHeight();
    hi.nMax = qMax(C, pw) - 1;
    hi.nPage = unsigned(pw);
    SetScrollInfo(SB_HORZ, hi);
    vi.nPage = unsigned(ph + 1);
    SetScrollInfo(SB_VERT, vi);
    ShowScrollBar(SB_VERT, vert || (vertAllowed && (m_options & htShowVScroll)));
    ShowScrollBar(SB_HORZ, horz);
}

void ThtmlPane::Relayout()
{
    if (m_processing)
        return;
    SetProcessing(true);
    const int pos = SaveViewPosition();
    DoLayout();
    RestoreViewPosition(pos);
    SetProcessing(false);
}

void ThtmlPane::Resize()
{
    if (m_processing)
        ArrangeScrollBars();
    else
        Relayout();
    if (m_docHeight <= PanelHeight())
        ScrollToY(0);
    else
        ScrollToY(m_vpos);
    SetHPosition(m_hpos);
}

void ThtmlPane::ScrollToY(int Y)
{
    const int y = qBound(0, Y, qMax(0, m_docHeight - PanelHeight()));
    m_vpos = y;
    SetScrollPos(SB_VERT, y);
    m_list->SetYOffset(y);
    Invalidate();
}

void ThtmlPane::SetHPosition(int p)
{
    TScrollInfo hi;
    GetScrollInfo(SB_HORZ, hi);
    m_hpos = qBound(0, p, qMax(0, qMax(2 * m_marginLeft + m_maxWidth, PanelWidth()) - PanelWidth()));
    SetScrollPos(SB_HORZ, m_hpos);
    Invalidate();
}

int ThtmlPane::SaveViewPosition() const
{
    int y = 0;
    const int top = m_vpos;
    for (int i = 0; i < m_list->Count(); ++i) {
        const int h = m_list->Block(i)->SectionHeight;
        if (top < y + h || i == m_list->Count() - 1)
            return (i << 16) | ((top - y) & 0xFFFF);
        y += h;
    }
    return 0;
}

void ThtmlPane::RestoreViewPosition(int Position)
{
    if (Position < 0)
        return;
    const int index = Position >> 16;
    if (index >= m_list->Count())
        return;
    ScrollToY(m_list->HeightBefore(index) + (Position & 0xFFFF));
}

void ThtmlPane::WMVScroll(int code, int pos)
{
    SetFocus();
    int y = m_vpos;
    const int large = PanelHeight() - 16;
    switch (code) {
    case SB_LINEUP: y -= LineStep; break;
    case SB_LINEDOWN: y += LineStep; break;
    case SB_PAGEUP: y -= large; break;
    case SB_PAGEDOWN: y += large; break;
    case SB_TOP: y = 0; break;
    case SB_BOTTOM: y = m_docHeight - PanelHeight(); break;
    case SB_THUMBTRACK: case SB_THUMBPOSITION: y = pos; break;
    default: break;
    }
    ScrollToY(y);
}

void ThtmlPane::WMHScroll(int code, int pos)
{
    SetFocus();
    int x = m_hpos;
    switch (code) {
    case SB_LINELEFT: x -= 15; break;
    case SB_LINERIGHT: x += 15; break;
    case SB_PAGELEFT: x -= qMax(1, PanelWidth() - 20); break;
    case SB_PAGERIGHT: x += qMax(1, PanelWidth() - 20); break;
    case SB_THUMBTRACK: case SB_THUMBPOSITION: x = pos; break;
    default: break;
    }
    SetHPosition(x);
}

bool ThtmlPane::DoMouseWheel(TShiftState, int wheelDelta, const TPoint &)
{
    ScrollToY(m_vpos - wheelDelta / 2);
    return true;
}

unsigned ThtmlPane::GetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

void ThtmlPane::KeyDown(Word &key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    if (m_dragScroll) {
        m_dragScroll = false;
        StopAutoScroll();
        SetCursor(crDefault);
        return;
    }
    const int large = PanelHeight() - 16;
    switch (key) {
    case VK_PRIOR: ScrollToY(m_vpos - large); break;
    case VK_NEXT: ScrollToY(m_vpos + large); break;
    case VK_HOME: ScrollToY(0); break;
    case VK_END: ScrollToY(m_docHeight); break;
    case VK_UP: ScrollToY(m_vpos - LineStep); break;
    case VK_DOWN: ScrollToY(m_vpos + LineStep); break;
    case VK_LEFT: SetHPosition(m_hpos - 15); break;
    case VK_RIGHT: SetHPosition(m_hpos + 15); break;
    case 'C':
        if (shift.Contains(ssCtrl))
            CopyToClipboard();
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Painting

void ThtmlPane::Paint()
{
    TCanvas *canvas = Canvas();
    if (!canvas || m_layingOut)
        return;
    const TRect clip = ClientRect();
    QPainter &p = *canvas->Painter();
    p.fillRect(QRect(clip.left, clip.top, clip.Width(), clip.Height()), ColorToQColor(m_defBackground));
    const QImage &bg = m_viewImages ? m_list->BackgroundBitmap : QImage();
    if (!bg.isNull() && bg.width() > 0 && bg.height() > 0) {
        const int x0 = -(m_hpos % bg.width()), y0 = -(m_vpos % bg.height());
        for (int y = y0; y < clip.bottom; y += bg.height())
            for (int x = x0; x < clip.right; x += bg.width())
                p.drawImage(x, y, bg);
    }
    PaintDocument(*canvas, clip);
}

// The frame: a single line when focused (htFocused) or always (htSingle).
void ThtmlPane::NCPaint(TCanvas &Canvas)
{
    if (m_borderStyle == htNone)
        return;
    const bool line = m_borderStyle == htSingle || Focused();
    QPainter &p = *Canvas.Painter();
    const QRect r(0, 0, width(), height());
    p.save();
    p.setPen(line ? QColor(Qt::black) : ColorToQColor(m_defBackground));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.restore();
}

void ThtmlPane::DoEnter()
{
    TCustomControl::DoEnter();
    InvalidateNC();
}

void ThtmlPane::DoExit()
{
    TCustomControl::DoExit();
    InvalidateNC();
}

void ThtmlPane::PaintDocument(TCanvas &Canvas, const TRect &Clip)
{
    if (m_layingOut)
        return;
    QPainter &p = *Canvas.Painter();
    const TPoint origin = ClientToWidget(TPoint(0, 0));
    m_list->ControlOffset = QPoint(origin.x, origin.y);
    const QRect clip(Clip.left, Clip.top, Clip.Width(), Clip.Height());
    p.save();
    p.setClipRect(clip);
    m_list->DoPaint(p, clip, m_marginLeft - m_hpos, m_marginTop - m_vpos, PanelWidth() - 2 * m_marginLeft);
    p.restore();
}

// ---------------------------------------------------------------------------
// Mouse and selection

int ThtmlPane::DocPosAt(int x, int y, bool *inText) const
{
    TCaretInfo caret;
    const int pos = m_list->CursorAtPoint(ScreenMetrics(), x, DocY(y), caret);
    if (inText)
        *inText = caret.InText;
    return pos;
}

void ThtmlPane::ExtendSelection(int x, int y)
{
    if (!m_selecting || m_selAnchor < 0 || m_noSelect)
        return;
    const int pos = DocPosAt(x, qBound(0, y, Height()));
    if (pos < 0)
        return;
    m_list->SelB = qMin(pos, m_selAnchor);
    m_list->SelE = qMax(pos, m_selAnchor);
    m_caret = pos;
    Invalidate();
}

QString ThtmlPane::WordAt(int x, int y, int *start, int *len) const
{
    bool inText = false;
    const int pos = DocPosAt(x, y, &inText);
    if (pos < 0 || !inText)
        return QString();
    char16_t c = 0;
    int at = pos;
    if (!m_list->CharAt(at, c) || !IsWordChar(c)) {
        if (at > 0 && m_list->CharAt(at - 1, c) && IsWordChar(c))
            --at;
        else
            return QString();
    }
    int b = at, e = at;
    while (b > 0 && m_list->CharAt(b - 1, c) && IsWordChar(c))
        --b;
    while (m_list->CharAt(e + 1, c) && IsWordChar(c))
        ++e;
    QString word;
    for (int i = b; i <= e; ++i)
        if (m_list->CharAt(i, c))
            word += QChar(c);
    if (start)
        *start = b;
    if (len)
        *len = int(word.size());
    return word;
}

void ThtmlPane::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    SetFocus();
    m_linkClicked = false;
    m_lastX = x;
    m_lastY = y;
    if (m_dragScroll) {
        m_dragScroll = false;
        StopAutoScroll();
        SetCursor(crDefault);
        if (button == mbMiddle)
            m_dragMoved = true; // this press ended the mode; its release does nothing
        return;
    }
    if (button == mbMiddle) {
        m_dragScroll = true;
        m_dragMoved = false;
        m_dragStartY = y;
        SetCursor(crSizeNS);
        return;
    }
    if (button != mbLeft)
        return;
    m_leftHeld = true;
    m_mouseDown = true;
    m_selecting = true;
    const int pos = DocPosAt(x, y);
    if (pos >= 0) {
        m_selAnchor = pos;
        m_caret = pos;
        if (m_list->SelB != m_list->SelE)
            Invalidate();
        if (!m_noSelect)
            m_list->SelB = m_list->SelE = pos;
    }
}

void ThtmlPane::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    m_lastX = x;
    m_lastY = y;
    if (m_dragScroll) {
        if (!m_autoScroll && qAbs(y - m_dragStartY) > 20) {
            m_dragMoved = true;
            m_autoScroll = true;
            SetTimer(AutoScrollTimer, 100);
        }
        return;
    }
    TUrlTarget link;
    const bool onLink = m_list->HitLink(x, DocY(y), link);
    TCursor cur = crDefault;
    if (onLink)
        cur = crHandPoint;
    int ix, iy;
    TImageObj *img = nullptr;
    if ((OnImageClick || OnImageOver) && m_list->HitImage(x, DocY(y), ix, iy, img)) {
        if (OnImageOver)
            OnImageOver(this, img, shift, ix, iy);
    } else if (!onLink) {
        bool inText = false;
        if (DocPosAt(x, y, &inText) >= 0 && inText)
            cur = crIBeam;
    }
    SetCursor(cur);
    if (onLink)
        SetTimer(HoverTimer, 200);
    else
        KillTimer(HoverTimer);
    const QString url = onLink ? QString::fromUtf8(link.Url) : QString();
    const QString target = onLink ? QString::fromUtf8(link.Target) : QString();
    if (url != m_url || target != m_target) {
        m_url = url;
        m_target = target;
        if (OnHotSpotCovered)
            OnHotSpotCovered(this, url);
    }
    if (shift.Contains(ssLeft) && !m_noSelect) {
        if ((y < 0 || y > Height()) && !m_autoScroll) {
            m_autoScroll = true;
            SetTimer(AutoScrollTimer, 100);
        }
        ExtendSelection(x, y);
    }
}

void ThtmlPane::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (m_dragScroll) {
        // A middle click without moving keeps the mode until the next click.
        if (button != mbMiddle || y != m_dragStartY || m_dragMoved) {
            m_dragScroll = false;
            StopAutoScroll();
            SetCursor(crDefault);
        }
        return;
    }
    if (button == mbMiddle) {
        m_dragMoved = false;
        return;
    }
    if (OnImageClick || OnRightClick) {
        int ix = 0, iy = 0;
        TImageObj *img = nullptr;
        m_list->HitImage(x, DocY(y), ix, iy, img);
        if (OnImageClick && img)
            OnImageClick(this, img, button, shift, ix, iy);
        if (button == mbRight && OnRightClick) {
            TRightClickParameters params;
            params.ClickedImage = img;
            params.ImageOffsetX = ix;
            params.ImageOffsetY = iy;
            TUrlTarget link;
            if (m_list->HitLink(x, DocY(y), link)) {
                params.LinkUrl = QString::fromUtf8(link.Url);
                params.LinkTarget = QString::fromUtf8(link.Target);
            }
            params.WordAtClick = WordAt(x, y);
            OnRightClick(this, params);
        }
    }
    if (button != mbLeft)
        return;
    m_leftHeld = false;
    StopAutoScroll();
    ExtendSelection(x, y);
    m_selecting = false;
    const bool pressed = m_mouseDown;
    m_mouseDown = false;
    int ix = 0, iy = 0;
    TImageObj *img = nullptr;
    if (pressed && m_list->HitImage(x, DocY(y), ix, iy, img) && img->FormControl) {
        img->FormControl->ImageClick(ix, iy);
        return;
    }
    TUrlTarget link;
    if (pressed && m_list->HitLink(x, DocY(y), link) && m_list->SelB == m_list->SelE) {
        m_url = QString::fromUtf8(link.Url);
        m_target = QString::fromUtf8(link.Target);
        m_linkClicked = true;
        FollowLink();
    }
}

void ThtmlPane::DblClick()
{
    if (m_processing || m_linkClicked)
        return;
    if (!m_noSelect) {
        int start = 0, len = 0;
        if (!WordAt(m_lastX, m_lastY, &start, &len).isEmpty()) {
            m_list->SelB = start;
            m_list->SelE = start + len;
            m_caret = start;
            Invalidate();
        }
    }
    if (OnMouseDouble)
        OnMouseDouble(this, mbLeft, 0, m_lastX, m_lastY);
}

void ThtmlPane::TimerEvent(int id)
{
    if (id == HoverTimer) {
        if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
            m_list->ClearHover();
            KillTimer(HoverTimer);
            if (!m_url.isEmpty()) {
                m_url.clear();
                m_target.clear();
                if (OnHotSpotCovered)
                    OnHotSpotCovered(this, QString());
            }
        }
    } else if (id == AutoScrollTimer)
        AutoScrollStep();
}

// Auto-scrolling is a timer of the control, so a document replaced or a control
// freed in between cannot be used after it is gone.
void ThtmlPane::AutoScrollStep()
{
    const int y = m_lastY;
    int step = 0;
    if (m_dragScroll) {
        const int d = y - m_dragStartY;
        if (d < -60)
            step = -32;
        else if (d < -20)
            step = -8;
        else if (d > 60)
            step = 32;
        else if (d > 20)
            step = 8;
        if (step == 0) {
            StopAutoScroll();
            SetCursor(crSizeNS);
            return;
        }
        SetCursor(step < 0 ? crUpArrow : crSizeNS);
    } else {
        if (!m_leftHeld || (y >= 1 && y <= Height())) {
            StopAutoScroll();
            return;
        }
        if (y < -15)
            step = -8 * LineStep;
        else if (y < 1)
            step = -LineStep;
        else if (y > Height() + 15)
            step = 8 * LineStep;
        else
            step = LineStep;
    }
    ScrollToY(m_vpos + step);
    if (!m_dragScroll)
        ExtendSelection(m_lastX, y);
}

void ThtmlPane::StopAutoScroll()
{
    m_autoScroll = false;
    KillTimer(AutoScrollTimer);
}

QString ThtmlPane::SelText() const
{
    return m_list->SelectionText();
}

void ThtmlPane::CopyToClipboard() const
{
    const QString s = SelText();
    if (!s.isEmpty())
        QApplication::clipboard()->setText(s);
}

void ThtmlPane::SelectAll()
{
    if (m_noSelect)
        return;
    m_list->SelB = 0;
    m_list->SelE = m_list->Len;
    Invalidate();
}
