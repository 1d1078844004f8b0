// The drop-down of the web-browser button: one entry per browser page found
// when it opens (made anew each time), or the entry that says none was found.
// It uses the bar manager and, for that reason, never the grid.
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/webcapture.h"
#include "bars/barbutton.h"
#include "bars/barmanager.h"
#include "bars/itemlinks.h"
#include "bars/popupmenu.h"

#include <QPainter>

void TWebCapturePart::PrepareBrowserButton()
{
    TuxBarPopupMenu *popup = m_window.Commands().DropDownPopup(QStringLiteral("PopupBrowserURL"));
    if (!popup)
        return;
    popup->OnPopup = [this](TObject *) { PopupBrowserURLPopup(); };
    if (TuxBarButton *button = m_window.Commands().DropDownButton(QStringLiteral("ActDocNewCaptureURL")))
        button->SetDropDownEnabled(true);
}

void TWebCapturePart::PopupBrowserURLPopup()
{
    TuxBarPopupMenu *popup = m_window.Commands().DropDownPopup(QStringLiteral("PopupBrowserURL"));
    if (!popup)
        return;
    popup->ItemLinks()->Clear();
    qDeleteAll(m_browserItems);
    m_browserItems.clear();
    const auto add = [this, popup](const QString &title, const QString &address, const QImage &icon) {
        auto *item = new TuxBarButton(m_window.BarManager());
        if (title.isEmpty() && address.isEmpty()) {
            item->SetCaption(QStringLiteral("(kein Browser-Fenster gefunden)"));
            item->SetHint(QStringLiteral("Hilfe zur Browser-Funktion"));
            item->OnClick = [this](TObject *) { PopupBrowserNoURLClick(); };
        } else {
            // The caption shows "&" as itself; the click takes the texts as they are.
            item->SetCaption(QString(title.isEmpty() ? address : title).replace(u'&', QStringLiteral("&&")));
            item->SetHint(address);
            QImage glyph(16, 16, QImage::Format_ARGB32_Premultiplied);
            glyph.fill(Qt::transparent);
            if (!icon.isNull()) {
                QPainter p(&glyph);
                p.drawImage(0, 0, icon);
            }
            item->SetGlyph(glyph);
            item->OnClick = [this, title, address](TObject *) { CreateInternetPageDocument(title, address); };
        }
        popup->ItemLinks()->Add()->SetItem(item);
        m_browserItems << item;
    };
    for (const TBrowserPage &page : FindBrowserPages(true))
        add(page.Title, page.Address, page.Icon);
    if (m_browserItems.isEmpty())
        add(QString(), QString(), QImage());
}
