#pragma once
// TDocGridFree: the large view of the document grid. Each document is a panel
// of its own (labels and texts of number, project, type, dates, name, group,
// owner, file and the notes), one below the other; the current document's
// panel is marked. A click makes a document current, a double click reports
// it (OnDblClick); the arrow and page keys, the wheel and the scroll bar move
// through the documents. Only the documents in view are read, through a data
// link whose window holds as many records as panels fit.
#include <QWidget>
#include <functional>
#include <memory>

class QScrollBar;
class TDataSource;

class TDocGridFree : public QWidget
{
public:
    explicit TDocGridFree(QWidget *parent = nullptr);
    ~TDocGridFree() override;

    // Bound only while the view is shown (nullptr unbinds).
    void SetDataSource(TDataSource *source);
    TDataSource *DataSource() const;
    bool Bound() const;
    // The panel of a point (-1 outside every panel) and how many are shown.
    int PanelAt(const QPoint &point) const;
    int PanelCount() const;
    // The texts a panel shows, by label ("Name" -> value); empty outside the records.
    QList<QPair<QString, QString>> PanelTexts(int panel) const;
    std::function<void()> OnDblClick;

    static constexpr int PanelWidth = 639;
    static constexpr int PanelHeight = 254;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    class Link;
    void moveBy(int distance);
    void syncScrollBar();
    QRect panelRect(int panel) const;

    std::unique_ptr<Link> m_link;
    QScrollBar *m_scrollBar = nullptr;
    bool m_syncing = false;
};
