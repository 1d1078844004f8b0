#include "platform/widgets/action.h"
#include "platform/widgets/rotatedtext.h"
#include "platform/widgets/sysfonts.h"
#include "pixeltesting.h"
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>

TEST(Action, ClientsHearChangesOnlyWhenAValueChanges)
{
    TAction a;
    int changes = 0;
    const int id = a.RegisterClient([&] { ++changes; });
    a.SetCaption(QStringLiteral("&Öffnen"));
    a.SetCaption(QStringLiteral("&Öffnen"));
    a.SetEnabled(false);
    a.SetShortCut(TShortCut('O' | scCtrl));
    EXPECT_EQ(changes, 3);
    a.UnregisterClient(id);
    a.SetChecked(true);
    EXPECT_EQ(changes, 3);
}

TEST(Action, ExecuteAndUpdate)
{
    TAction a;
    int runs = 0;
    EXPECT_FALSE(a.Execute());
    a.OnExecute = [&](TObject *) { ++runs; };
    EXPECT_TRUE(a.Execute());
    a.SetEnabled(false);
    EXPECT_FALSE(a.Execute());   // a disabled action does not run
    EXPECT_EQ(runs, 1);
    a.OnUpdate = [](TObject *s) { static_cast<TAction *>(s)->SetEnabled(true); };
    EXPECT_TRUE(a.Update());
    EXPECT_TRUE(a.Enabled());
}

TEST(Action, GoingAwayTellsItsClients)
{
    bool removed = false;
    {
        TAction a;
        a.RegisterClient({}, [&] { removed = true; });
    }
    EXPECT_TRUE(removed);
}

TEST(SystemFonts, FixedFacesAndHeights)
{
    for (const TFont &f : {GetMenuFont(), GetStatusFont(), GetIconTitleFont()}) {
        EXPECT_EQ(f.Name(), QStringLiteral("Tahoma"));
        EXPECT_EQ(f.Height(), -11);
        EXPECT_EQ(f.Style(), 0);
    }
    EXPECT_EQ(GetSmallCaptionFont().Style(), fsBold);
}

TEST(RotatedText, RunsDownwardLeftOfItsOrigin)
{
    QImage img = blank(40, 80);
    {
        QPainter p(&img);
        TCanvas c(&p);
        c.Font.SetName(QStringLiteral("Arial"));
        c.Font.SetSize(10);
        c.SetTextColor(clBlack);
        TextOutRotated270(c, 30, 5, QStringLiteral("Datei"));
    }
    // Ink only left of x = 30 and below y = 5, and spread down the run.
    int minX = 40, maxX = -1, minY = 80, maxY = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_LE(maxX, 30);
    EXPECT_GE(minY, 5);
    EXPECT_GT(maxY - minY, 2 * (maxX - minX));   // longer down than across
}
