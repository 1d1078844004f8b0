#pragma once
// The panel that holds the project navigator. The navigator is a QTreeWidget,
// while rows dragged out of the document grid can only be dropped onto our
// own controls: the panel is such a control and passes a drag over the
// navigator on, in the navigator viewport's coordinates.
#include "platform/widgets/control.h"

#include <QPointer>
#include <functional>

class QTreeWidget;

class TNavigatorDropPanel : public TCustomControl
{
public:
    explicit TNavigatorDropPanel(QWidget *parent = nullptr);
    void SetNavigator(QTreeWidget *navigator) { m_navigator = navigator; }

    // A drag is over the navigator's rows at a viewport point: whether a drop
    // is taken. Called with dsDragLeave when the drag goes (answer unused).
    std::function<bool(TObject *source, const QPoint &viewportPoint, TDragState state)> OnNavigatorDragOver;
    std::function<void(TObject *source, const QPoint &viewportPoint)> OnNavigatorDragDrop;

    bool DragOver(TObject *source, TPoint clientPt, TDragState state) override;
    void DragDrop(TObject *source, TPoint clientPt) override;

private:
    // The viewport point of a client point; false outside the navigator's rows.
    bool viewportPoint(TPoint clientPt, QPoint &point) const;
    QPointer<QTreeWidget> m_navigator;
};
