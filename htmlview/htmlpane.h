#pragma once
// ThtmlPane: the HTML viewer control. It owns the document, loads HTML, text and
// picture files, lays the document out into its width, paints it, scrolls,
// follows links with a history and visited links, and lets the user select and
// copy text. Layout and hit tests run in the document model; only painting goes
// through the control's canvas.
#include "htmlview/htmldocument.h"
#include "htmlview/htmlparser.h"
#include "platform/widgets/control.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

enum THTMLBorderStyle { htFocused, htNone, htSingle };
enum THtmlScrollBars { hsbNone, hsbHorizontal, hsbVertical, hsbBoth };
enum ThtmlViewerOption : unsigned { htOverLinksActive = 1, htNoLinkUnderline = 2, htShowDummyCaret = 4, htShowVScroll = 8 };
enum THtmlFileKind : uchar { HTMLType = 0, TextType = 1, ImgType = 2 };

struct PositionObj {
    int Pos = 0;              // block index << 16 | offset in the block
    THtmlFileKind FileType = HTMLType;
};

struct TRightClickParameters {
    QString LinkUrl, LinkTarget;
    TImageObj *ClickedImage = nullptr;
    int ImageOffsetX = 0, ImageOffsetY = 0;
    QString WordAtClick;
};

class ThtmlPane : public TCustomControl
{
public:
    explicit ThtmlPane(QWidget *parent = nullptr);
    ~ThtmlPane() override;

    // ---- loading ----
    // The charset the caller knows for the files it loads (a mail part's);
    // empty: each file's own (byte order mark, META tag, else UTF-8 when valid,
    // else Windows-1252).
    QString Charset;
    void LoadHtmlFile(const QString &Name);
    void LoadTextFile(const QString &Name);
    void LoadImageFile(const QString &Name);
    bool ScrollToAnchor(const QString &Anchor);
    virtual void FollowLink();
    virtual QString ExpandUrlToFileName(const QString &Url) const;
    virtual void Clear();

    // ---- view ----
    void ScrollToY(int Y);
    int SaveViewPosition() const;
    void RestoreViewPosition(int Position);
    void DoLayout();
    void ArrangeScrollBars();
    void Relayout();
    int Position() const { return m_vpos; }
    int HPosition() const { return m_hpos; }
    int DocumentHeight() const { return m_docHeight; }
    int MaxHorzExtent() const { return m_maxWidth; }
    // Height of the painting area.
    int PanelHeight() const;
    int PanelWidth() const;

    // ---- selection ----
    QString SelText() const;
    void CopyToClipboard() const;
    void SelectAll();
    int SelStart() const { return m_list->SelB; }
    int SelLength() const { return m_list->SelE - m_list->SelB; }
    bool DragScrolling() const { return m_dragScroll; }
    bool AutoScrolling() const { return m_autoScroll; }

    // ---- properties ----
    TColor DefBackground() const { return m_defBackground; }
    void SetDefBackground(TColor c);
    THTMLBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(THTMLBorderStyle s);
    int HistoryMaxCount() const { return m_historyMax; }
    void SetHistoryMaxCount(int n);
    QString DefFontName() const { return m_fontName; }
    void SetDefFontName(const QString &n);
    QString DefPreFontName() const { return m_preFontName; }
    void SetDefPreFontName(const QString &n);
    int DefFontSize() const { return m_fontSize; }
    void SetDefFontSize(int n);
    void SetDefFontColor(TColor c);
    void SetDefHotSpotColor(TColor c);
    void SetDefVisitedLinkColor(TColor c);
    void SetDefOverLinkColor(TColor c);
    int VisitedMaxCount() const { return m_visitedMax; }
    void SetVisitedMaxCount(int n);
    void SetImageCacheCount(int n);
    bool NoSelect() const { return m_noSelect; }
    void SetNoSelect(bool on);
    THtmlScrollBars ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(THtmlScrollBars s);
    int MarginHeight() const { return m_marginHeight; }
    void SetMarginHeight(int n);
    int MarginWidth() const { return m_marginWidth; }
    void SetMarginWidth(int n);
    QString ServerRoot() const { return m_serverRoot; }
    void SetServerRoot(const QString &s);
    unsigned htOptions() const { return m_options; }
    void SethtOptions(unsigned o);
    bool ViewImages() const { return m_viewImages; }
    void SetViewImages(bool on);

    // ---- state for the host ----
    const QString &CurrentFile() const { return m_currentFile; }
    const QString &DocumentTitle() const { return m_title; }
    const QString &Base() const { return m_base; }
    const QString &BaseTarget() const { return m_baseTarget; }
    const QString &LinkUrl() const { return m_url; }
    const QString &LinkTarget() const { return m_target; }
    const QStringList &History() const { return m_history; }
    const QStringList &TitleHistory() const { return m_titleHistory; }
    const std::vector<PositionObj> &PositionHistory() const { return m_posHistory; }
    int HistoryIndex() const { return m_historyIndex; }
    const QStringList &Visited() const { return m_visited; }
    const TAnchorList &Anchors() const { return m_anchors; }
    TSectionList &Document() const { return *m_list; }
    bool Processing() const { return m_processing; }

    // ---- events ----
    std::function<void(ThtmlPane *, const QString &)> OnHotSpotCovered;
    std::function<void(ThtmlPane *, const QString &, bool &)> OnHotSpotClick;
    TGetImageEvent OnImageRequest;
    std::function<void(ThtmlPane *)> OnHistoryChange;
    std::function<void(ThtmlPane *, bool)> OnProcessing;
    TMetaType OnMeta;
    std::function<void(ThtmlPane *, int, const QString &)> OnMetaRefresh;
    TSoundType OnSoundRequest;
    TIncludeType OnInclude;
    TScriptEvent OnScript;
    std::function<void(ThtmlPane *, TImageObj *, TMouseButton, TShiftState, int, int)> OnImageClick;
    std::function<void(ThtmlPane *, TImageObj *, TShiftState, int, int)> OnImageOver;
    std::function<void(ThtmlPane *, const TRightClickParameters &)> OnRightClick;
    std::function<void(ThtmlPane *, TMouseButton, TShiftState, int, int)> OnMouseDouble;
    // A form's pairs, raised after the click that submitted it has finished.
    std::function<void(ThtmlPane *, const QString &Action, const QString &Target, const QString &EncType,
                       const QString &Method, const QStringList &Results)>
        OnFormSubmit;
    std::function<void(ThtmlPane *, TFormControlObj *, const QString &OnClick)> OnObjectClick;
    // Messages of the layout ("Table has too many Columns"); shown in a message
    // box when not assigned.
    std::function<void(const QString &)> OnLayoutError;

protected:
    void Paint() override;
    void NCPaint(TCanvas &Canvas) override;
    void DoEnter() override;
    void DoExit() override;
    virtual void PaintDocument(TCanvas &Canvas, const TRect &Clip);
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint &mousePos) override;
    void KeyDown(Word &key, TShiftState shift) override;
    void Resize() override;
    void TimerEvent(int id) override;
    void WMVScroll(int code, int pos) override;
    void WMHScroll(int code, int pos) override;
    unsigned GetDlgCode() override;

private:
    void LoadDocumentFile(const QString &Name, THtmlFileKind Kind);
    void LoadAndRecord(const QString &Name, THtmlFileKind Kind);
    void Prepare();
    void SetProcessing(bool on);
    void RecordHistory(const QString &File, const QString &Title, THtmlFileKind Kind, int Pos);
    void ClearHistory();
    void AddVisited(const QString &Url);
    void MarkVisited();
    QString ResolveLink(const QByteArray &Url) const;
    void HandleMeta(QObject *Sender, const QString &HttpEq, const QString &Name, const QString &Content);
    void ApplyDefaults();
    void RefreshAndRelayout(bool layout);
    int DocY(int y) const { return y + m_vpos - m_marginTop; }
    int DocPosAt(int x, int y, bool *inText = nullptr) const;
    void ExtendSelection(int x, int y);
    QString WordAt(int x, int y, int *start = nullptr, int *len = nullptr) const;
    void SetHPosition(int p);
    void AutoScrollStep();
    void StopAutoScroll();

    std::unique_ptr<TSectionList> m_list;
    TAnchorList m_anchors;
    QString m_currentFile;
    THtmlFileKind m_kind = HTMLType;
    QString m_title, m_base, m_ownBase, m_baseTarget;
    QString m_url, m_target;
    QStringList m_history, m_titleHistory;
    std::vector<PositionObj> m_posHistory;
    int m_historyIndex = 0;
    QStringList m_visited;
    bool m_processing = false;
    int m_refreshDelay = -1;
    QString m_refreshUrl;
    int m_docHeight = 0;
    int m_maxWidth = 0;
    int m_marginTop = 5, m_marginLeft = 10;
    int m_vpos = 0, m_hpos = 0;
    int m_caret = 0;
    int m_selAnchor = -1;
    bool m_layingOut = false;
    bool m_mouseDown = false;
    bool m_selecting = false;
    bool m_dragScroll = false;
    int m_dragStartY = 0;
    bool m_dragMoved = false;
    bool m_autoScroll = false;
    bool m_linkClicked = false;
    int m_lastX = 0, m_lastY = 0;
    bool m_leftHeld = false;

    TColor m_defBackground;
    THTMLBorderStyle m_borderStyle = htFocused;
    int m_historyMax = 0;
    QString m_fontName = QStringLiteral("Times New Roman");
    QString m_preFontName = QStringLiteral("Courier New");
    int m_fontSize = 12;
    TColor m_fontColor, m_hotSpotColor, m_visitedColor, m_overColor;
    int m_visitedMax = 50;
    bool m_noSelect = false;
    THtmlScrollBars m_scrollBars = hsbBoth;
    int m_marginHeight = 5, m_marginWidth = 10;
    QString m_serverRoot;
    unsigned m_options = 0;
    bool m_viewImages = true;
};
