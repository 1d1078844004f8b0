// Dragging between controls of one form: who hears enter, move, leave and the
// drop, the cursor, Esc, and controls that go away while a drag runs.
#include "platform/widgets/controldrag.h"
#include "platform/widgets/dragpicture.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A control that takes drops where accept says so and records what it hears.
class Box : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;
    bool accept = true;
    struct Heard
    {
        TObject *source;
        TPoint pt;
        TDragState state;
    };
    std::vector<Heard> heard;
    std::vector<TPoint> drops;

    bool DragOver(TObject *source, TPoint pt, TDragState state) override
    {
        heard.push_back({source, pt, state});
        return accept;
    }
    void DragDrop(TObject *source, TPoint pt) override
    {
        EXPECT_EQ(source, dragSource);
        drops.push_back(pt);
    }
    TObject *dragSource = nullptr;
    std::vector<TDragState> states() const
    {
        std::vector<TDragState> s;
        for (const Heard &h : heard)
            s.push_back(h.state);
        return s;
    }
};

// Three boxes side by side in a shown form; the right one holds a box of its own.
struct Form
{
    QWidget form;
    Box *left = new Box(&form), *middle = new Box(&form), *right = new Box(&form);
    Box *inner = new Box(right);
    Form()
    {
        form.setGeometry(100, 100, 400, 120);
        left->setGeometry(0, 0, 100, 100);
        middle->setGeometry(120, 0, 100, 100);
        right->setGeometry(240, 0, 150, 100);
        inner->setGeometry(100, 50, 40, 40);
        form.show();
        QApplication::setActiveWindow(&form);
        for (Box *b : {left, middle, right, inner})
            b->dragSource = left;
    }
    static TPoint at(Box *b, int x, int y) { return b->ClientToScreen(TPoint(x, y)); }
};

// Counts the key presses that reach a widget.
class KeyCounter : public QObject
{
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};

} // namespace

TEST(ControlDrag, TargetsHearEnterMoveAndLeaveAndTheDropGoesWhereAccepted)
{
    Form f;
    f.middle->accept = false;
    TControlDrag drag(f.left);
    EXPECT_EQ(TControlDrag::Current(), &drag);

    drag.Move(Form::at(f.left, 10, 10));    // inside the source: the source itself
    drag.Move(Form::at(f.left, 20, 10));
    EXPECT_EQ(drag.Target(), f.left);
    drag.Move(Form::at(f.middle, 5, 5));    // refused there
    EXPECT_EQ(drag.Target(), f.middle);
    EXPECT_FALSE(drag.Accepted());
    EXPECT_EQ(drag.CurrentCursor(), crNoDrop);
    drag.Move(Form::at(f.left, 110, 10));   // the gap between the boxes: no target
    EXPECT_EQ(drag.Target(), nullptr);
    drag.Move(Form::at(f.right, 30, 40));
    EXPECT_TRUE(drag.Accepted());
    EXPECT_EQ(drag.CurrentCursor(), crDrag);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), CursorOf(crDrag).shape());
    drag.Move(Form::at(f.right, 110, 60));  // the innermost control is the target
    EXPECT_EQ(drag.Target(), f.inner);

    using S = std::vector<TDragState>;
    EXPECT_EQ(f.left->states(), (S{dsDragEnter, dsDragMove, dsDragLeave}));
    EXPECT_EQ(f.middle->states(), (S{dsDragEnter, dsDragLeave}));
    EXPECT_EQ(f.right->states(), (S{dsDragEnter, dsDragLeave}));
    EXPECT_EQ(f.left->heard[1].pt, TPoint(20, 10));
    EXPECT_EQ(f.right->heard[0].pt, TPoint(30, 40));
    EXPECT_EQ(f.right->heard[0].source, f.left);

    const TDropPlace place = drag.Finish(Form::at(f.inner, 12, 7), true);
    EXPECT_TRUE(place.Accepted);
    EXPECT_EQ(place.Target, f.inner);
    EXPECT_EQ(place.Point, TPoint(12, 7));
    EXPECT_EQ(f.inner->states(), (S{dsDragEnter, dsDragMove, dsDragLeave}));
    EXPECT_FALSE(drag.Active());
    EXPECT_EQ(TControlDrag::Current(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Finish only finds the place; the source delivers the drop.
    EXPECT_TRUE(f.inner->drops.empty());
}

TEST(ControlDrag, NoDropWhereRefusedOutsideOrCancelled)
{
    Form f;
    f.middle->accept = false;
    struct Case
    {
        const char *what;
        TPoint end;
        bool drop;
    };
    const Case cases[] = {
        {"refused", Form::at(f.middle, 50, 50), true},
        {"outside every window", TPoint(-500, -500), true},
        {"a gap of the form", Form::at(f.left, 110, 50), true},
        {"released with another button", Form::at(f.right, 50, 50), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TControlDrag drag(f.left);
        drag.Move(Form::at(f.right, 50, 50));
        const TDropPlace place = drag.Finish(c.end, c.drop);
        EXPECT_FALSE(place.Accepted);
        EXPECT_EQ(f.right->heard.back().state, dsDragLeave);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST(ControlDrag, EscInAnyWindowCancelsAndIsNotTyped)
{
    Form f;
    auto *edit = new QLineEdit(&f.form);
    edit->setGeometry(0, 100, 100, 20);
    edit->show();
    edit->setFocus();
    KeyCounter keys;
    edit->installEventFilter(&keys);
    int cancels = 0;
    TControlDrag drag(f.left);
    drag.OnCancel = [&] { ++cancels; };
    drag.Move(Form::at(f.right, 50, 50));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(edit, &esc);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(keys.presses, 0);
    EXPECT_FALSE(drag.Active());
    EXPECT_EQ(f.right->heard.back().state, dsDragLeave);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f.right->drops.empty());
    // Ended: moves and a second Esc do nothing; the key reaches the edit again.
    drag.Move(Form::at(f.middle, 50, 50));
    EXPECT_TRUE(f.middle->heard.empty());
    QApplication::sendEvent(edit, &esc);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(keys.presses, 1);
    EXPECT_FALSE(drag.Finish(Form::at(f.right, 50, 50), true).Accepted);
}

TEST(ControlDrag, ControlsGoingAwayDuringADrag)
{
    Form f;
    {
        // The target goes away: the drop finds nothing.
        TControlDrag drag(f.left);
        drag.Move(Form::at(f.middle, 50, 50));
        delete f.middle;
        f.middle = nullptr;
        EXPECT_EQ(drag.Target(), nullptr);
        EXPECT_FALSE(drag.Finish(TPoint(f.form.x() + 170, f.form.y() + 50), true).Accepted);
    }
    {
        // The drag object of a source that goes away tells the target it left.
        auto drag = std::make_unique<TControlDrag>(f.left);
        bool cancelled = false;
        drag->OnCancel = [&] { cancelled = true; };
        drag->Move(Form::at(f.right, 50, 50));
        drag.reset();
        EXPECT_EQ(f.right->heard.back().state, dsDragLeave);
        EXPECT_FALSE(cancelled);
        EXPECT_EQ(TControlDrag::Current(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    {
        // A new drag ends the one still running.
        TControlDrag first(f.left);
        bool cancelled = false;
        first.OnCancel = [&] { cancelled = true; };
        TControlDrag second(f.right);
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(TControlDrag::Current(), &second);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ControlDrag, PicturesAndDisabledControlsAreNoTargets)
{
    Form f;
    TDragPicture picture;
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const TPoint over = Form::at(f.right, 20, 20);
    picture.Show(image, TPoint(over.x - 10, over.y - 10));
    ASSERT_TRUE(picture.Shown());
    EXPECT_EQ(picture.ScreenRect(), Bounds(over.x - 10, over.y - 10, 60, 30));
    EXPECT_EQ(TControlDrag::FindDragTarget(over), f.right);
    f.right->setEnabled(false);
    EXPECT_EQ(TControlDrag::FindDragTarget(over), nullptr);
    picture.Hide();
    EXPECT_FALSE(picture.Shown());
    EXPECT_EQ(picture.ScreenRect(), TRect());
}
