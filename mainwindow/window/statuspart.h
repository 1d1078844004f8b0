#pragma once
// The status bar and the table caption, a part of the main window: the status
// text, the progress bar of the full-text index and of loading the grid, and
// the caption above the grid (title, count of the documents found, selection).
#include <QString>

class QLabel;
class QProgressBar;
class QStatusBar;
class QWidget;
class TDModul;
class TFormMain;

class TStatusPart
{
public:
    explicit TStatusPart(TFormMain &window);
    ~TStatusPart();
    TStatusPart(const TStatusPart &) = delete;
    TStatusPart &operator=(const TStatusPart &) = delete;

    // The status text and the progress bar in the window's status bar, and
    // the table caption as a child of parent.
    void CreateStatusWidgets(QStatusBar &bar);
    QLabel *CreateTableCaption(QWidget *parent);

    void SetStatusText(const QString &text);
    QString StatusText() const;
    void UpdateTableCaption();
    // The count of the documents found, in the table caption and in
    // DocumentCount. Unless the grid reads every record, it follows when the
    // application is next idle (pending until then).
    void UpdateDocumentCount();
    bool DocumentCountPending() const { return m_countQueued; }
    QString TableCaption() const;
    QLabel *TableCaptionLabel() const { return m_panelTableInfo; }
    QString TableTitle() const { return m_tableTitle; }
    void SetTableTitle(const QString &title) { m_tableTitle = title; }
    // "<n> markiert" in the caption.
    void SetSelectedCount(int count);
    // The search fields changed since the hits shown were found (live search
    // off): the table caption says so until the next search.
    bool SearchFieldsChanged() const { return m_searchFieldsChanged; }
    void SetSearchFieldsChanged(bool changed);
    void ShowFtiProgress(int max, int position);
    // The progress of loading the documents of a large result into the grid
    // (max 0: done, the bar goes).
    void ShowLoadProgress(int max, int position);
    QProgressBar *StatusProgressBar() const { return m_statusProgress; }
    int DocumentCount = 0;

private:
    void countDocuments();

    TFormMain &m_window;
    TDModul &m_dm;
    QLabel *m_statusText = nullptr;           // children of the window's widgets
    QProgressBar *m_statusProgress = nullptr;
    QLabel *m_panelTableInfo = nullptr;
    bool m_loadProgressShown = false;   // the bar shows the grid's loading
    QString m_tableTitle;
    bool m_searchFieldsChanged = false;
    QString m_countText;
    bool m_countQueued = false;
    QString m_selectionText = QStringLiteral("0 markiert");
};
