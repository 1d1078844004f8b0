// The spin edit item: text and value within the range, prefix, value types,
// the characters it takes, and the buttons that repeat while held.
#include "bartestutil.h"
#include "bars/barspinedit.h"
#include "platform/runtime/formatsettings.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/textbox.h"
#include <QMouseEvent>

class SpinEditTest : public BarTest
{
protected:
    TuxBarSpinEdit *spin()
    {
        auto *s = new TuxBarSpinEdit(manager.get());
        s->SetName(QStringLiteral("spnAnzahl%1").arg(++m_made));
        return s;
    }

private:
    int m_made = 0;
};

TEST_F(SpinEditTest, TextsWithinTheRange)
{
    struct Case { double min, max; TuxBarSpinEditValueType type; const char *text; const char *expected; };
    const Case cases[] = {
        {0, 0, svtInteger, "12345", "12345"},   // no range
        {0, 0, svtInteger, "-12", "-12"},
        {1, 10, svtInteger, "25", "10"},
        {1, 10, svtInteger, "abc", "1"},          // ignored: stays at the clamped start
        {-5, 5, svtInteger, "-7", "-5"},
        {-5, 5, svtInteger, "abc", "0"},
        {-5, 5, svtInteger, "2,5", "0"},          // no integer
        {0, 0, svtFloat, "2,5", "2,5"},
        {0, 1, svtFloat, "2,5", "1"},
        {0, 0, svtFloat, "1e999", "0"},           // not finite: ignored
    };
    for (const Case &c : cases) {
        TuxBarSpinEdit *s = spin();
        s->SetValueType(c.type);
        s->SetMaxValue(c.max);
        s->SetMinValue(c.min);
        s->SetText(QString::fromUtf8(c.text));
        EXPECT_EQ(s->Text(), QString::fromUtf8(c.expected)) << c.text << " in " << c.min << ".." << c.max;
        delete s;
    }
}

TEST_F(SpinEditTest, PrefixIncrementAndValueType)
{
    TuxBarSpinEdit *s = spin();
    s->SetValue(5);
    s->SetPrefix(QStringLiteral(" Stück"));
    EXPECT_EQ(s->Text(), QStringLiteral("5 Stück"));
    s->SetPrefix(QStringLiteral("€ "));
    s->SetPrefixPlace(ppStart);
    s->SetValue(12);
    EXPECT_EQ(s->Text(), QStringLiteral("€ 12"));
    EXPECT_EQ(s->Value(), 12);
    s->SetText(QStringLiteral("€ 30"));
    EXPECT_EQ(s->Value(), 30);

    struct Inc { TuxBarSpinEditValueType type; double set, expected; };
    for (const Inc &c : {Inc{svtInteger, 0.5, 1}, Inc{svtFloat, 0.5, 0.5}, Inc{svtInteger, -1, 1}, Inc{svtFloat, -1, 1},
                         Inc{svtInteger, 2.9, 2}}) {
        s->SetValueType(c.type);
        s->SetIncrement(c.set);
        EXPECT_EQ(s->Increment(), c.expected) << c.set;
    }
    TuxBarSpinEdit *f = spin();
    f->SetValueType(svtFloat);
    f->SetValue(-2.7);
    EXPECT_EQ(f->Text(), QStringLiteral("-2,7"));
    f->SetValueType(svtInteger);
    EXPECT_EQ(f->Text(), QStringLiteral("-2"));
    // Range setters keep min <= max and clamp the value.
    f->SetMinValue(3);
    EXPECT_EQ(f->MaxValue(), 3);
    EXPECT_EQ(f->Text(), QStringLiteral("3"));
}

TEST_F(SpinEditTest, CharactersTheEditorTakes)
{
    TuxBarSpinEdit *s = spin();
    struct Case { double min; TuxBarSpinEditValueType type; QChar ch; bool accepted; };
    const Case cases[] = {
        {0, svtInteger, QLatin1Char('7'), true},  {0, svtInteger, QChar(8), true},
        {0, svtInteger, QLatin1Char('-'), false}, {-5, svtInteger, QLatin1Char('-'), true},
        {0, svtInteger, QLatin1Char('a'), false}, {0, svtInteger, FormatSettings.DecimalSeparator, false},
        {0, svtFloat, FormatSettings.DecimalSeparator, true}, {0, svtFloat, QLatin1Char(' '), false},
    };
    for (const Case &c : cases) {
        s->SetValueType(c.type);
        s->SetMaxValue(c.min < 0 ? 5 : 0);
        s->SetMinValue(c.min);
        EXPECT_EQ(s->AcceptsChar(c.ch), c.accepted) << QString(c.ch).toStdString() << " min " << c.min;
    }
}

class SpinInputTest : public SpinEditTest
{
protected:
    void SetUp() override
    {
        SpinEditTest::SetUp();
        form->show();
        item = spin();
        item->SetMinValue(-5);
        item->SetMaxValue(50);
        item->OnButtonClick = [this](TuxBarSpinEdit *, TuxBarSpinEditButton b) { steps << b; };
        bar = manager->Bars()->Add();
        bar->SetCaption(QStringLiteral("Menge"));
        bar->SetDockingStyle(dsTop);
        bar->ItemLinks()->Add()->SetItem(item);
        bar->SetVisible(true);
        manager->AlignDockSites();
        bar->Control()->Update();
        control = dynamic_cast<TuxBarSpinEditControl *>(bar->ItemLinks()->GetItem(0)->Control());
    }
    void TearDown() override
    {
        bar->Control()->DeactivateChain();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SpinEditTest::TearDown();
    }
    QPoint buttonPoint(int button)
    {
        const TRect r = control->ButtonsRect();
        const int y = button == 1 ? r.top + r.Height() / 4 : r.top + 3 * r.Height() / 4;
        const TPoint p = bar->Control()->ClientToWidget(TPoint((r.left + r.right) / 2, y));
        return QPoint(p.x, p.y);
    }
    void mouse(QEvent::Type type, QPoint p)
    {
        QWidget *w = bar->Control();
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    TFakeClockScope time;
    TuxBarSpinEdit *item = nullptr;
    TuxBar *bar = nullptr;
    TuxBarSpinEditControl *control = nullptr;
    QList<int> steps;
};

TEST_F(SpinInputTest, AHeldButtonStepsAtOnceThenRepeats)
{
    ASSERT_TRUE(control);
    ASSERT_FALSE(control->ButtonsRect().IsEmpty());
    mouse(QEvent::MouseButtonPress, buttonPoint(1));
    ASSERT_TRUE(control->Editing());
    EXPECT_EQ(steps, QList<int>{1});
    EXPECT_EQ(item->GetCurValue(), 1);
    time.clock.Advance(399);
    EXPECT_EQ(steps.size(), 1);
    time.clock.Advance(1);                   // the first delay ends: the repeat starts
    EXPECT_EQ(steps.size(), 1);
    time.clock.Advance(100);
    EXPECT_EQ(steps.size(), 2);
    time.clock.Advance(200);
    EXPECT_EQ(steps.size(), 4);
    // Off the button the steps pause without releasing; back on they go on.
    mouse(QEvent::MouseMove, buttonPoint(2));
    EXPECT_FALSE(control->PressedDrawnPushed());
    time.clock.Advance(300);
    EXPECT_EQ(steps.size(), 4);
    mouse(QEvent::MouseMove, buttonPoint(1));
    time.clock.Advance(100);
    EXPECT_EQ(steps.size(), 5);
    mouse(QEvent::MouseButtonRelease, buttonPoint(1));
    EXPECT_FALSE(control->Repeating());
    time.clock.Advance(1000);
    EXPECT_EQ(steps.size(), 5);
    EXPECT_EQ(item->GetCurValue(), 5);
    EXPECT_TRUE(control->Editing());
    // The down button while editing.
    mouse(QEvent::MouseButtonPress, buttonPoint(2));
    mouse(QEvent::MouseButtonRelease, buttonPoint(2));
    EXPECT_EQ(item->GetCurValue(), 4);
    EXPECT_EQ(time.clock.ActiveTimers(), 0);
}

TEST_F(SpinInputTest, KeysStepAndFilterTheEditor)
{
    control->ControlActivate(false);
    ASSERT_TRUE(control->Editing());
    TTextBox *editor = control->Editor();
    Word up = VK_UP;
    editor->OnKeyDown(nullptr, up, 0);
    EXPECT_EQ(up, 0);
    EXPECT_EQ(item->GetCurValue(), 1);
    for (int i = 0; i < 60; ++i) {
        Word k = VK_UP;
        editor->OnKeyDown(nullptr, k, 0);
    }
    EXPECT_EQ(item->GetCurValue(), 50);          // held at the maximum
    QChar minus = QLatin1Char('-'), letter = QLatin1Char('x'), digit = QLatin1Char('4');
    editor->OnKeyPress(nullptr, minus);
    editor->OnKeyPress(nullptr, letter);
    editor->OnKeyPress(nullptr, digit);
    EXPECT_EQ(minus, QLatin1Char('-'));          // MinValue -5
    EXPECT_TRUE(letter.isNull());
    EXPECT_EQ(digit, QLatin1Char('4'));
    editor->SetText(QStringLiteral("-70"));
    Word enter = VK_RETURN;
    editor->OnKeyDown(nullptr, enter, 0);
    EXPECT_EQ(item->Text(), QStringLiteral("-5"));
}
