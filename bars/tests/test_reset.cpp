// Resets to the stored design: a bar's links or the whole bar, and the usage
// data of personalized menus, read from the form's registered design text.
#include "bartestutil.h"
#include "bars/barbutton.h"
#include "bars/barformtext.h"
#include "bars/designcopy.h"
#include "bars/subitems.h"
#include "platform/dialogs/dialogtesting.h"

class ResetTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        form->setProperty("formClassName", QStringLiteral("TFormReset"));
        bar = barOf(QStringLiteral("Datei"), 3, dsTop);
        bar->OneOnRow = true;
        bar->ItemLinks()->GetItem(2)->SetMostRecentlyUsed(false);
        other = barOf(QStringLiteral("Extra"), 0, dsTop);
        // The design as the form stores it, with an event binding on an item.
        QString text = FormatFormText(WriteBarManagerForm(*manager));
        text.replace(QStringLiteral("    Caption = 'Datei0'"),
                     QStringLiteral("    Caption = 'Datei0'\n    OnClick = Datei0Click"));
        QStringList lines;
        for (const QString &l : text.split(QLatin1Char('\n')))
            lines << QStringLiteral("  ") + l;
        RegisterFormDesign(QStringLiteral("TFormReset"),
                           QStringLiteral("object FormMain: TFormReset\n  Width = 400\n  Height = 300\n") +
                               lines.join(QLatin1Char('\n')) + QStringLiteral("\nend\n"));
        // The user's changes.
        bar->ItemLinks()->Delete(0);
        bar->ItemLinks()->Add()->SetItem(button(QStringLiteral("Neu")));
        bar->OneOnRow = false;
        bar->ItemLinks()->GetItem(0)->SetUseCount(1);
        bar->SetVisible(true);
    }
    void TearDown() override
    {
        RegisterFormDesign(QStringLiteral("TFormReset"), QString());
        BarTest::TearDown();
    }
    QStringList names(TuxBar *b)
    {
        QStringList s;
        for (int i = 0; i < b->ItemLinks()->Count(); ++i)
            s << b->ItemLinks()->GetItem(i)->Item()->Name();
        return s;
    }
    TuxBar *bar = nullptr, *other = nullptr;
};

TEST_F(ResetTest, TheCopyLeavesOutEventBindingsButKeepsOneOnRow)
{
    const QString copy = DesignCopyText(FormDesignText(form.get()), QStringLiteral("uxBarManMain"));
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(copy.startsWith(QStringLiteral("object TempForm: TuxBarTempForm\n")));
    EXPECT_FALSE(copy.contains(QStringLiteral("OnClick")));
    EXPECT_TRUE(copy.contains(QStringLiteral("OneOnRow = True")));
    EXPECT_FALSE(copy.contains(QStringLiteral("Width = 400")));
    EXPECT_TRUE(DesignCopyText(FormDesignText(form.get()), QStringLiteral("andererManager")).isEmpty());
}

TEST_F(ResetTest, AResetRestoresTheLinksAndAFullResetTheWholeBar)
{
    struct Case { bool full; bool oneOnRow; };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        bar->OneOnRow = false;
        bar->ItemLinks()->Delete(0);
        manager->UseFullReset = c.full;
        int before = 0, after = 0;
        manager->OnBarBeforeReset = [&](TuxBarManager *, TuxBar *) { ++before; };
        manager->OnBarAfterReset = [&](TuxBarManager *, TuxBar *) { ++after; };
        bar->ResetToDesignLayout();
        EXPECT_EQ(names(bar), (QStringList{QStringLiteral("Datei0"), QStringLiteral("Datei1"), QStringLiteral("Datei2")}))
            << c.full;
        EXPECT_EQ(bar->OneOnRow, c.oneOnRow) << c.full;
        // The design's usage: recent links at the threshold, the others not recent.
        EXPECT_EQ(bar->ItemLinks()->GetItem(1)->UseCount(), manager->RecentUseThreshold());
        EXPECT_FALSE(bar->ItemLinks()->GetItem(2)->MostRecentlyUsed());
        EXPECT_TRUE(bar->Visible());
        EXPECT_EQ(before, 1);
        EXPECT_EQ(after, 1);
    }
}

// A form may register the function that writes its design: it is written
// when a reset first asks for it, once, and the reset works from it.
TEST_F(ResetTest, ADesignWrittenOnFirstUseIsWrittenOnceAndResets)
{
    const QString text = FormDesignText(form.get());
    int written = 0;
    RegisterFormDesign(QStringLiteral("TFormReset"), [&written, text] {
        ++written;
        return text;
    });
    EXPECT_EQ(written, 0);
    bar->ResetToDesignLayout();
    EXPECT_EQ(names(bar), (QStringList{QStringLiteral("Datei0"), QStringLiteral("Datei1"), QStringLiteral("Datei2")}));
    EXPECT_EQ(FormDesignText(form.get()), text);
    EXPECT_EQ(written, 1);
}

TEST_F(ResetTest, BarsBeyondTheDesignAndFormsWithoutDesignAreLeftAlone)
{
    TuxBar *added = barOf(QStringLiteral("Eigene"), 1, dsTop);
    added->ResetToDesignLayout();
    EXPECT_EQ(names(added), QStringList{QStringLiteral("Eigene0")});
    RegisterFormDesign(QStringLiteral("TFormReset"), QString());
    bar->ResetToDesignLayout();
    EXPECT_EQ(names(bar).size(), 3);
    EXPECT_EQ(names(bar).last(), QStringLiteral("Neu"));
}

TEST_F(ResetTest, ResettingUsageDataBringsBackTheDesignsCountsAndAsksFirst)
{
    bar->ItemLinks()->GetItem(0)->SetUseCount(99);
    bar->ItemLinks()->GetItem(2)->SetMostRecentlyUsed(true);
    {
        DialogAnswerer dialogs({mrNo});
        EXPECT_FALSE(manager->ConfirmResetUsageData());
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(bar->ItemLinks()->GetItem(0)->UseCount(), 99);
    }
    DialogAnswerer dialogs({mrYes});
    EXPECT_TRUE(manager->ConfirmResetUsageData());
    // Usage goes by position: the design's third link is not recent, so the
    // third link here ("Neu") is not either; the links stay as they are.
    EXPECT_EQ(bar->ItemLinks()->GetItem(0)->UseCount(), manager->RecentUseThreshold());
    EXPECT_TRUE(bar->ItemLinks()->GetItem(1)->MostRecentlyUsed());
    EXPECT_FALSE(bar->ItemLinks()->GetItem(2)->MostRecentlyUsed());
    EXPECT_EQ(names(bar).last(), QStringLiteral("Neu"));
}

TEST_F(ResetTest, AnUnreadableDesignRaisesAndLeavesTheBarAsItIs)
{
    RegisterFormDesign(QStringLiteral("TFormReset"),
                       QStringLiteral("object FormMain: TFormReset\n  object uxBarManMain: TuxBarManager\n"
                                      "    Bars = <\n      item\n        Caption = 'kaputt\n  end\nend\n"));
    EXPECT_THROW(bar->ResetToDesignLayout(), EReadError);
    EXPECT_EQ(names(bar).size(), 3);
    EXPECT_EQ(names(bar).last(), QStringLiteral("Neu"));
    EXPECT_FALSE(ReadingDesignCopy());
    // A design whose manager has another name has nothing to reset from.
    RegisterFormDesign(QStringLiteral("TFormReset"),
                       QStringLiteral("object FormMain: TFormReset\n  object uxAnders: TuxBarManager\n  end\nend\n"));
    bar->ResetToDesignLayout();
    EXPECT_EQ(names(bar).last(), QStringLiteral("Neu"));
}

// The design a form keeps for its resets may hold only the layout: the items'
// names and classes and the sub-items' links. Reset from it, the bars come
// out exactly as from the design with every item property written: the links
// take the form's own items either way.
TEST(ResetFromLayout, ALayoutOnlyDesignResetsAsTheFullDesignDoes)
{
    struct Result
    {
        QString form;
        QString design;
    };
    const auto resetFrom = [](TBarFormContent content, bool full) {
        BarForm f;
        f.create();
        f.form->setProperty("formClassName", QStringLiteral("TFormLayoutReset"));
        TuxBarManager &m = *f.manager;
        const auto item = [&m]<class T>(T *it, const QString &name, const QString &caption) {
            it->SetName(name);
            it->SetCaption(caption);
            it->SetCategory(0);
            return it;
        };
        auto *open = item(new TuxBarButton(&m), QStringLiteral("Oeffnen"), QStringLiteral("Öffnen"));
        open->SetPaintStyle(psCaptionGlyph);
        open->SetHint(QStringLiteral("Oeffnet ein Dokument"));
        auto *print = item(new TuxBarButton(&m), QStringLiteral("Drucken"), QStringLiteral("Drucken"));
        auto *search = item(new TuxBarEdit(&m), QStringLiteral("Suche"), QStringLiteral("Suche"));
        search->SetWidth(150);
        auto *file = item(new TuxBarSubItem(&m), QStringLiteral("Datei"), QStringLiteral("&Datei"));
        file->ItemLinks()->Add()->SetItem(open);
        TuxBarItemLink *printInMenu = file->ItemLinks()->Add();
        printInMenu->SetItem(print);
        printInMenu->SetBeginGroup(true);
        printInMenu->SetMostRecentlyUsed(false);
        TuxBar *menu = m.Bars()->Add();
        menu->SetCaption(QStringLiteral("Menü"));
        menu->SetDockingStyle(dsTop);
        menu->ItemLinks()->Add()->SetItem(file);
        TuxBar *tools = m.Bars()->Add();
        tools->SetCaption(QStringLiteral("Werkzeuge"));
        tools->SetDockingStyle(dsTop);
        TuxBarItemLink *openLink = tools->ItemLinks()->Add();
        openLink->SetItem(open);
        openLink->SetUserPaintStyle(psStandard);
        openLink->SetUserCaption(QStringLiteral("Auf"));
        TuxBarItemLink *searchLink = tools->ItemLinks()->Add();
        searchLink->SetItem(search);
        searchLink->SetUserWidth(80);
        tools->ItemLinks()->Add()->SetItem(print);
        tools->ItemLinks()->GetItem(2)->SetVisible(false);
        tools->SetVisible(true);
        m.AlignDockSites();
        QStringList lines;
        for (const QString &l : FormatFormText(WriteBarManagerForm(m, content)).split(QLatin1Char('\n')))
            lines << QStringLiteral("  ") + l;
        const QString design = QStringLiteral("object FormMain: TFormLayoutReset\n") + lines.join(QLatin1Char('\n'))
                               + QStringLiteral("\nend\n");
        RegisterFormDesign(QStringLiteral("TFormLayoutReset"), design);
        // The user's changes: the menu and the toolbar rearranged.
        file->ItemLinks()->Delete(0);
        file->ItemLinks()->GetItem(0)->SetBeginGroup(false);
        tools->ItemLinks()->Move(0, 2);
        tools->ItemLinks()->GetItem(0)->SetUserWidth(200);
        tools->ItemLinks()->GetItem(1)->SetVisible(true);
        tools->OneOnRow = !tools->OneOnRow;
        m.UseFullReset = full;
        for (int i = 0; i < m.Bars()->Count(); ++i)
            m.Bars()->GetItem(i)->ResetToDesignLayout();
        Result r{FormatFormText(WriteBarManagerForm(m)), design};
        RegisterFormDesign(QStringLiteral("TFormLayoutReset"), QString());
        f.destroy();
        return r;
    };
    for (const bool full : {false, true}) {
        const Result fromFull = resetFrom(TBarFormContent::Full, full);
        const Result fromLayout = resetFrom(TBarFormContent::Layout, full);
        EXPECT_EQ(fromLayout.form, fromFull.form) << "full reset: " << full;
        // The layout-only design leaves out what the reset never reads.
        EXPECT_TRUE(fromFull.design.contains(QStringLiteral("Oeffnet ein Dokument")));
        EXPECT_FALSE(fromLayout.design.contains(QStringLiteral("Oeffnet ein Dokument")));
        EXPECT_FALSE(fromLayout.design.contains(QStringLiteral("Width = 150")));
        EXPECT_TRUE(fromLayout.design.contains(QStringLiteral("UserCaption = 'Auf'")));
    }
}
