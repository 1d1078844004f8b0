#include "platform/widgets/overlay.h"
#include "platform/widgets/popup.h"
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

void click(QWidget *w, QPoint p)
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class Red : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override { Canvas()->FillRect(ClientRect(), clRed); }
};

} // namespace

TEST(Popup, KeepsTheFocusWhereItIsAndClosesOnOutsideClicks)
{
    QWidget top;
    top.resize(300, 200);
    auto *edit = new QLineEdit(&top);
    auto *other = new QLineEdit(&top);
    other->move(0, 100);
    top.show();
    QApplication::setActiveWindow(&top);
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());

    TPopupWindow popup(edit);
    int closes = 0;
    bool outside = false;
    popup.OnCloseUp = [&](TObject *, bool o) { ++closes; outside = o; };
    popup.Popup(TPoint::fromQPoint(edit->mapToGlobal(QPoint(0, edit->height()))), 120, 80);
    QApplication::processEvents();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_FALSE(popup.isActiveWindow() && QApplication::activeWindow() == &popup);
    EXPECT_TRUE(popup.windowFlags() & Qt::WindowDoesNotAcceptFocus);

    click(&popup, QPoint(10, 10));          // inside: stays
    EXPECT_TRUE(popup.IsPopupVisible());
    popup.AddCloseExclusion(edit);
    click(edit, QPoint(2, 2));              // the excluded owner: stays
    EXPECT_TRUE(popup.IsPopupVisible());
    EXPECT_EQ(closes, 0);

    click(other, QPoint(2, 2));             // outside: closes once
    EXPECT_FALSE(popup.IsPopupVisible());
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(outside);
    click(other, QPoint(2, 2));
    EXPECT_EQ(closes, 1);

    popup.Popup(TPoint(0, 0));
    popup.ClosePopup();
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(outside);
}

TEST(Overlay, DrawsOverTheControlAndLeavesItUntouched)
{
    Red control;
    control.resize(40, 30);
    control.show();
    TOverlay overlay(&control);
    overlay.OnPaint = [](TCanvas &c) { c.FillRect(TRect(10, 0, 11, 30), clBlack); };
    overlay.ShowOverlay();
    QImage shot = control.grab().toImage();
    EXPECT_EQ(QColorToColor(QColor(shot.pixel(10, 15))), clBlack);
    EXPECT_EQ(QColorToColor(QColor(shot.pixel(20, 15))), clRed);
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    overlay.HideOverlay();
    shot = control.grab().toImage();
    EXPECT_EQ(QColorToColor(QColor(shot.pixel(10, 15))), clRed);
    control.resize(60, 30);                 // the overlay follows the control's size
    EXPECT_EQ(overlay.size(), QSize(60, 30));
}
