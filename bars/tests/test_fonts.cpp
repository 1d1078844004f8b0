// Fonts: bars and open menus follow a change of the application's font while
// the manager uses the system font, and keep a font the program gave them.
#include "menutestutil.h"
#include "bars/popupmenu.h"
#include "platform/widgets/sysfonts.h"

namespace {

// Sets the application font for a scope and puts the old one back.
struct ApplicationFontScope
{
    // The font change reaches the widgets as events.
    explicit ApplicationFontScope(const QFont &font) : old(QApplication::font())
    {
        QApplication::setFont(font);
        QCoreApplication::processEvents();
    }
    ~ApplicationFontScope()
    {
        QApplication::setFont(old);
        QCoreApplication::processEvents();
    }
    QFont old;
};

} // namespace

TEST_F(MenuTest, BarsMenusAndAnOpenPopupAreMeasuredAnewWhenTheApplicationFontChanges)
{
    // The size of the "Datei" menu when opened from the menu bar.
    auto dateiMenuSize = [this] {
        click(barWindow(), menuBar->ItemLinks()->GetItem(0));
        TuxBarSubMenuControl *menu = menuOf(datei);
        const QSize size = menu ? menu->size() : QSize();
        if (menu)
            menu->DeactivateChain();
        flush();
        return size;
    };
    TuxBarPopupMenu popup(manager.get());
    popup.NonModal = true;
    popup.ItemLinks()->Add()->SetItem(oeffnen);
    popup.ItemLinks()->Add()->SetItem(speichern);
    const TFont system = manager->Font();
    EXPECT_EQ(system, GetMenuFont());
    const QSize barBefore = barWindow()->size(), menuBefore = dateiMenuSize();
    ASSERT_TRUE(menuBefore.isValid());
    popup.Popup(100, 100);
    ASSERT_EQ(TuxBarSubMenuControl::OpenMenus().size(), 1u);
    TuxBarSubMenuControl *open = TuxBarSubMenuControl::OpenMenus().front();
    const QSize popupBefore = open->size();
    {
        QFont big(QStringLiteral("Liberation Sans"));
        big.setPixelSize(24);
        ApplicationFontScope scope(big);
        EXPECT_EQ(manager->Font().Name(), QStringLiteral("Liberation Sans"));
        EXPECT_EQ(manager->Font().Height(), -24);
        EXPECT_EQ(menuBar->Font(), manager->Font());
        EXPECT_EQ(popup.Font(), manager->Font());
        // The open popup took its new size at once and is still in use.
        ASSERT_EQ(TuxBarSubMenuControl::OpenMenus().size(), 1u);
        EXPECT_EQ(TuxBarSubMenuControl::OpenMenus().front(), open);
        EXPECT_GT(open->width(), popupBefore.width());
        EXPECT_GT(open->height(), popupBefore.height());
        click(open, popup.ItemLinks()->GetItem(1));
        EXPECT_EQ(clicked, QStringList{QStringLiteral("btnSpeichern")});
        flush();
        // The bar is higher, a menu opened now wider and higher.
        EXPECT_GT(barWindow()->height(), barBefore.height());
        const QSize menuNow = dateiMenuSize();
        EXPECT_GT(menuNow.width(), menuBefore.width());
        EXPECT_GT(menuNow.height(), menuBefore.height());
    }
    // Back to the start font: the fixed system menu font and the old sizes.
    EXPECT_EQ(manager->Font(), system);
    EXPECT_EQ(barWindow()->size(), barBefore);
    EXPECT_EQ(dateiMenuSize(), menuBefore);
}

TEST_F(MenuTest, AFontOfTheProgramsOwnStaysWhenTheApplicationFontChanges)
{
    manager->Font().SetName(QStringLiteral("Liberation Serif"));
    manager->Font().SetHeight(-16);
    manager->FontChanged();
    EXPECT_FALSE(manager->UseSystemFont());
    const int barHeight = barWindow()->height();
    EXPECT_GT(barHeight, 0);
    {
        QFont other(QStringLiteral("Liberation Mono"));
        other.setPixelSize(30);
        ApplicationFontScope scope(other);
        EXPECT_EQ(manager->Font().Name(), QStringLiteral("Liberation Serif"));
        EXPECT_EQ(barWindow()->height(), barHeight);
        // Switching back to the system font takes the application's now.
        manager->SetUseSystemFont(true);
        EXPECT_EQ(manager->Font().Name(), QStringLiteral("Liberation Mono"));
        EXPECT_GT(barWindow()->height(), barHeight);
    }
    EXPECT_EQ(manager->Font(), GetMenuFont());
}
