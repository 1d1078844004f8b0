#include "treelist/editors/editstyle.h"

#include <gtest/gtest.h>

namespace {

// An editor as far as styles see it: it binds to a controller and counts how
// often it had to recalculate its bounds.
class ListeningEdit : public TuxStyleListener
{
public:
    ListeningEdit() : style(this) {}
    ~ListeningEdit() override { SetStyleController(nullptr); }

    TuxStyleController *StyleController() const override { return controller; }
    void UpdateBounds() override { ++updates; }
    void StyleControllerDestroyed(TuxStyleController *) override { controller = nullptr; }

    void SetStyleController(TuxStyleController *value)
    {
        if (controller && !controller->IsDestroying())
            controller->RemoveListener(this);
        controller = value;
        if (controller) {
            controller->AddListener(this);
            controller->ListenerChanged(this);
        } else {
            UpdateBounds();
        }
    }

    TuxStyleController *controller = nullptr;
    int updates = 0;
    TuxEditStyle style;
};

TEST(EditStyle, UnsetValuesFollowTheControllerAndSetOnesStay)
{
    TuxEditStyleController controller;
    ListeningEdit edit;
    edit.SetStyleController(&controller);
    EXPECT_EQ(edit.style.BorderStyle(), xbs3D);
    EXPECT_EQ(edit.style.BorderColor(), clWindowFrame);

    edit.style.SetShadow(true);
    controller.SetBorderStyle(xbsSingle);
    controller.SetShadow(false);
    controller.SetEdges(edgLeft | edgBottom);
    EXPECT_EQ(edit.style.BorderStyle(), xbsSingle);
    EXPECT_EQ(edit.style.Edges(), TuxEditEdges(edgLeft | edgBottom));
    EXPECT_TRUE(edit.style.Shadow()) << "a value set on the style no longer follows";
    EXPECT_EQ(edit.style.AssignedValues(), TuxEditStyleValues(svShadow));

    // Clearing the bit lets the value follow again.
    edit.style.SetAssignedValues(0);
    EXPECT_FALSE(edit.style.Shadow());
}

TEST(EditStyle, SettingTheInheritedValueStillAssignsIt)
{
    TuxEditStyleController controller;
    ListeningEdit edit;
    edit.SetStyleController(&controller);
    const int before = edit.updates;
    edit.style.SetHotTrack(false);
    EXPECT_TRUE(edit.style.IsAssigned(svHotTrack));
    EXPECT_TRUE(edit.style.IsStored(svHotTrack));
    EXPECT_EQ(edit.updates, before + 1);
    controller.SetHotTrack(true);
    EXPECT_FALSE(edit.style.HotTrack());

    // Writing the same value again changes nothing.
    const int after = edit.updates;
    edit.style.SetHotTrack(false);
    EXPECT_EQ(edit.updates, after);
}

TEST(EditStyle, TheDefaultControllerReachesOnlyUnboundEditors)
{
    TuxEditStyleController *def = TuxEditStyle::GetDefaultStyleController();
    ASSERT_NE(def, nullptr);
    TuxEditStyleController other;
    ListeningEdit free;
    ListeningEdit bound;
    bound.SetStyleController(&other);
    int events = 0;
    def->OnStyleChanged = [&](TuxStyleController &sender, TuxStyleListener *link) {
        EXPECT_EQ(&sender, def);
        EXPECT_EQ(link, &free);
        ++events;
    };
    const int freeBefore = free.updates;
    const int boundBefore = bound.updates;
    def->SetBorderColor(clRed);
    EXPECT_EQ(free.updates, freeBefore + 1);
    EXPECT_EQ(bound.updates, boundBefore);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(free.style.BorderColor(), clRed);
    EXPECT_EQ(bound.style.BorderColor(), clWindowFrame);
    def->OnStyleChanged = nullptr;
    def->RestoreDefaults();
    EXPECT_EQ(free.style.BorderColor(), clWindowFrame);
}

TEST(EditStyle, AssignCopiesEffectiveValuesAndMarksThemAll)
{
    TuxEditStyleController controller;
    controller.SetBorderStyle(xbsFlat);
    ListeningEdit source;
    source.SetStyleController(&controller);
    source.style.SetButtonStyle(btsHotFlat);
    ListeningEdit target;
    target.style.Assign(source.style);
    EXPECT_EQ(target.style.AssignedValues(), svAll);
    EXPECT_EQ(target.style.BorderStyle(), xbsFlat);
    EXPECT_EQ(target.style.ButtonStyle(), btsHotFlat);
    target.style.RestoreDefaults();
    EXPECT_EQ(target.style.AssignedValues(), 0);
    EXPECT_EQ(target.style.BorderStyle(), xbs3D);
}

TEST(EditStyle, NotificationsWaitForBracketsAndLoading)
{
    TuxEditStyleController controller;
    ListeningEdit edit;
    edit.SetStyleController(&controller);
    int events = 0;
    controller.OnStyleChanged = [&](TuxStyleController &, TuxStyleListener *) { ++events; };

    TuxEditStyleController source;
    source.SetBorderStyle(xbsNone);
    source.SetShadow(true);
    source.SetHotTrack(true);
    controller.Assign(source);
    EXPECT_EQ(events, 1) << "Assign notifies once";
    EXPECT_TRUE(edit.style.Shadow());

    controller.BeginLoading();
    controller.SetShadow(false);
    controller.SetEdges(edgTop);
    EXPECT_EQ(events, 1);
    controller.Loaded();
    EXPECT_EQ(events, 2);

    controller.BeginUpdate();
    controller.BeginUpdate();
    controller.SetBorderStyle(xbsThick);
    controller.EndUpdate();
    EXPECT_EQ(events, 2);
    controller.EndUpdate();
    EXPECT_EQ(events, 3);
}

TEST(EditStyle, AFreedControllerUnbindsItsEditors)
{
    ListeningEdit edit;
    {
        TuxEditStyleController controller;
        controller.SetBorderStyle(xbsSingle);
        edit.SetStyleController(&controller);
        EXPECT_EQ(edit.style.BorderStyle(), xbsSingle);
    }
    EXPECT_EQ(edit.StyleController(), nullptr);
    EXPECT_EQ(edit.style.BorderStyle(), xbs3D);
}

} // namespace
