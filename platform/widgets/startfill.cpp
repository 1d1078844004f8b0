#include "platform/widgets/startfill.h"
#include "platform/widgets/graphics.h"
#include "platform/widgets/sysfonts.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMimeDatabase>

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
// its family or its substitutes. What the databases keep serves every
// thread; the opened font files stay with the thread that opened them.
void fillSharedTables()
{
    for (const QFont &font : {QGuiApplication::font(), TFont().toQFont(), GetMenuFont().toQFont()})
        QFontMetrics(font).height();
    QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain"));
}

} // namespace

void StartFillingSharedTables()
{
    if (filler() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    filler() = std::make_unique<std::thread>(fillSharedTables);
    qAddPostRoutine(joinFiller);
}
