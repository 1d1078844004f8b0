#pragma once
// Fixture of the menu tests: a form with a main menu bar "&Datei", "&Ansicht",
// "&Ablage"; "Datei" holds "&Öffnen", "&Speichern" (Ctrl+S), a group start and
// the sub-menu "&Export" with "&PDF" and "&Text". The clock is a fake one.
#include "bartestutil.h"
#include "bars/submenu.h"
#include "bars/subitemcontrols.h"
#include "bars/subitems.h"
#include "platform/widgets/clock.h"
#include <QMouseEvent>

class MenuTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        manager->SetMenusShowRecentItemsFirst(false);
        form->show();
        menuBar = manager->Bars()->Add();
        menuBar->SetCaption(QStringLiteral("Hauptmenü"));
        menuBar->SetIsMainMenu(true);
        menuBar->SetDockingStyle(dsTop);
        manager->SetMainMenuBar(menuBar);
        datei = sub(QStringLiteral("mnuDatei"), QStringLiteral("&Datei"));
        ansicht = sub(QStringLiteral("mnuAnsicht"), QStringLiteral("&Ansicht"));
        ablage = sub(QStringLiteral("mnuAblage"), QStringLiteral("&Ablage"));
        for (TuxBarSubItem *s : {datei, ansicht, ablage})
            menuBar->ItemLinks()->Add()->SetItem(s);
        oeffnen = command(QStringLiteral("btnOeffnen"), QStringLiteral("&Öffnen"));
        speichern = command(QStringLiteral("btnSpeichern"), QStringLiteral("&Speichern"));
        speichern->SetShortCut(16384 + 'S');
        export_ = sub(QStringLiteral("mnuExport"), QStringLiteral("&Export"));
        pdf = command(QStringLiteral("btnPdf"), QStringLiteral("&PDF"));
        text = command(QStringLiteral("btnText"), QStringLiteral("&Text"));
        datei->ItemLinks()->Add()->SetItem(oeffnen);
        datei->ItemLinks()->Add()->SetItem(speichern);
        TuxBarItemLink *e = datei->ItemLinks()->Add();
        e->SetItem(export_);
        e->SetBeginGroup(true);
        export_->ItemLinks()->Add()->SetItem(pdf);
        export_->ItemLinks()->Add()->SetItem(text);
        ansicht->ItemLinks()->Add()->SetItem(command(QStringLiteral("btnListe"), QStringLiteral("&Liste")));
        ablage->ItemLinks()->Add()->SetItem(command(QStringLiteral("btnOrdner"), QStringLiteral("&Ordner")));
        menuBar->SetVisible(true);
        manager->AlignDockSites();
    }
    void TearDown() override
    {
        if (TCustomuxBarControl *a = TCustomuxBarControl::ActiveBarControl())
            a->DeactivateChain();
        flush();
        BarTest::TearDown();
        flush();
    }

    TuxBarSubItem *sub(const QString &name, const QString &caption)
    {
        auto *s = new TuxBarSubItem(manager.get());
        s->SetName(name);
        s->SetCaption(caption);
        return s;
    }
    TuxBarButton *command(const QString &name, const QString &caption)
    {
        TuxBarButton *b = button(name, false, caption);
        b->OnClick = [this, name](TObject *) { clicked << name; };
        return b;
    }
    // Frees the menus closed so far.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    TuxBarControl *barWindow() { return menuBar->Control(); }
    static TuxBarSubMenuControl *menuOf(TCustomuxBarSubItem *s)
    {
        return dynamic_cast<TuxBarSubMenuControl *>(s->ItemLinks()->BarControl());
    }
    // Widget point of the middle of a link in a bar window.
    static QPoint centre(TCustomuxBarControl *w, TuxBarItemLink *l)
    {
        const TRect r = l->ItemRect;
        const TPoint p = w->ClientToWidget(TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        return QPoint(p.x, p.y);
    }
    static void mouse(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                             ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      buttons, mods);
        QApplication::sendEvent(w, &e);
    }
    static void click(TCustomuxBarControl *w, TuxBarItemLink *l)
    {
        mouse(w, QEvent::MouseMove, centre(w, l));
        mouse(w, QEvent::MouseButtonPress, centre(w, l));
        mouse(w, QEvent::MouseButtonRelease, centre(w, l));
    }
    static void hover(TCustomuxBarControl *w, TuxBarItemLink *l) { mouse(w, QEvent::MouseMove, centre(w, l)); }
    // A key as the active bar window gets it.
    static void key(Word vk, TShiftState shift = 0)
    {
        if (TCustomuxBarControl *a = TCustomuxBarControl::ActiveBarControl())
            a->SendKeyDown(vk, shift);
    }
    static QString selectedCaption(TCustomuxBarControl *w)
    {
        return w && w->SelectedItem() ? w->SelectedItem()->GetCaption() : QString();
    }

    TFakeClockScope time;
    TuxBar *menuBar = nullptr;
    TuxBarSubItem *datei = nullptr, *ansicht = nullptr, *ablage = nullptr, *export_ = nullptr;
    TuxBarButton *oeffnen = nullptr, *speichern = nullptr, *pdf = nullptr, *text = nullptr;
    QStringList clicked;
};
