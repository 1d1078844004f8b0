#include "platform/widgets/fontdatabasefill.h"
#include "platform/widgets/graphics.h"
#include "platform/widgets/sysfonts.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>

#include <memory>
#include <thread>

namespace {

std::unique_ptr<std::thread> &filler()
{
    static std::unique_ptr<std::thread> thread;
    return thread;
}

// Runs as the application object goes, before its platform goes with it.
void joinFiller()
{
    if (filler())
        filler()->join();
    filler().reset();
}

// The first font a window asks for fills the database; each font then finds
// its family or its substitutes. What the database keeps serves every
// thread; the opened font files stay with the thread that opened them.
void fillFontDatabase()
{
    for (const QFont &font : {QGuiApplication::font(), TFont().toQFont(), GetMenuFont().toQFont()})
        QFontMetrics(font).height();
}

} // namespace

void StartFillingFontDatabase()
{
    if (filler() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    filler() = std::make_unique<std::thread>(fillFontDatabase);
    qAddPostRoutine(joinFiller);
}
