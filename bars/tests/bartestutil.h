#pragma once
// Fixtures of the bar tests: a form "FormMain" with a manager "uxBarManMain",
// glyph images, and helpers that make bars of buttons.
#include "bars/barextitems.h"
#include "bars/barmanager.h"
#include "bars/dockcontrol.h"
#include "bars/itemcontrols.h"
#include "bars/toolbar.h"
#include "bars/barhelpers.h"
#include "platform/shell/desktop.h"
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// A 16 x 16 glyph: a coloured square with a dark border on magenta.
inline QImage testGlyph(QRgb color = qRgb(0, 128, 0))
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 255));
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x)
            img.setPixel(x, y, (x == 2 || y == 2 || x == 13 || y == 13) ? qRgb(0, 0, 0) : color);
    return img;
}

// The form "FormMain" with its manager "uxBarManMain"; the manager goes first.
struct BarForm
{
    void create()
    {
        // Menus opened by the tests make no sound.
        m_sounds = shell::setThemeSoundHandler([](const QString &) {});
        form = std::make_unique<QWidget>();
        form->setObjectName(QStringLiteral("FormMain"));
        form->resize(400, 300);
        manager = std::make_unique<TuxBarManager>(form.get(), QStringLiteral("uxBarManMain"));
    }
    void destroy()
    {
        manager.reset();
        form.reset();
        shell::setThemeSoundHandler(m_sounds);
    }
    shell::ThemeSoundHandler m_sounds;

    // A shown toolbar "Filter" docked at the top, holding only the item.
    // Painted unless asked not to (a bar the window has not painted yet).
    TuxBar *toolbarWith(TuxBarItem *item, bool painted = true)
    {
        TuxBar *toolbar = manager->Bars()->Add();
        toolbar->SetCaption(QStringLiteral("Filter"));
        toolbar->SetDockingStyle(dsTop);
        toolbar->ItemLinks()->Add()->SetItem(item);
        toolbar->SetVisible(true);
        manager->AlignDockSites();
        if (painted)
            toolbar->Control()->Update();
        return toolbar;
    }

    std::unique_ptr<QWidget> form;
    std::unique_ptr<TuxBarManager> manager;
};

class BarTest : public ::testing::Test, protected BarForm
{
protected:
    void SetUp() override { create(); }
    void TearDown() override { destroy(); }

    // A named button with a glyph (or a caption only).
    TuxBarButton *button(const QString &name, bool glyph = true, const QString &caption = QString())
    {
        auto *b = new TuxBarButton(manager.get());
        b->SetName(name);
        b->SetCaption(caption.isEmpty() ? name : caption);
        b->SetCategory(0);
        if (glyph)
            b->SetGlyph(testGlyph());
        return b;
    }

    // An item of a class with a name and caption, in the first category.
    template <class T> T *namedItem(const QString &name, const QString &caption)
    {
        auto *item = new T(manager.get());
        item->SetName(name);
        item->SetCaption(caption);
        item->SetCategory(0);
        return item;
    }

    // A bar with n glyph buttons, not yet shown.
    TuxBar *barOf(const QString &caption, int n, TuxBarDockingStyle style = dsTop)
    {
        TuxBar *bar = manager->Bars()->Add();
        bar->SetCaption(caption);
        bar->SetDockingStyle(style);
        for (int i = 0; i < n; ++i) {
            TuxBarItemLink *l = bar->ItemLinks()->Add();
            l->SetItem(button(caption + QString::number(i)));
        }
        return bar;
    }
};
