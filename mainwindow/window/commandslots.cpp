#include "mainwindow/window/commandslots.h"

#include <stdexcept>

namespace {

struct TSlotCommand
{
    const char *Command;
    TDialogSlot Slot;
};

// The commands that run through another part's dialog.
constexpr TSlotCommand slotCommands[] = {
    {"ActDocEditDB", TDialogSlot::RecordEditor},
    {"ActDocNewDefault", TDialogSlot::RecordEditor},
    {"ActDocNewEmpty", TDialogSlot::RecordEditor},
    {"ActDocNewCopy", TDialogSlot::RecordEditor},
    {"ActDocDefaultEntries", TDialogSlot::RecordEditor},
    {"ActEditReplaceValues", TDialogSlot::RecordEditor},
    {"ActSearchOthers", TDialogSlot::RecordEditor},
    {"ActDocDelete", TDialogSlot::DeleteConfirmation},
    {"ActDocVersNew", TDialogSlot::Versions},
    {"ActDocVersEditDB", TDialogSlot::Versions},
    {"ActDocVersDelete", TDialogSlot::Versions},
    {"ActDocVersOpen", TDialogSlot::Versions},
    {"ActDocVersPreview", TDialogSlot::Versions},
    {"ActViewToDo", TDialogSlot::TaskList},
    {"ActOptionsChoiceLists", TDialogSlot::ChoiceLists},
    {"ActDocNewScan", TDialogSlot::Scanning},
    {"ActDocNewScanSelect", TDialogSlot::Scanning},
    {"ActFileDbImport", TDialogSlot::ImportExportSearch},
    {"ActFileDbExport", TDialogSlot::ImportExportSearch},
    {"ActFileDbSearchFiles", TDialogSlot::ImportExportSearch},
    {"ActFileDBNew", TDialogSlot::DatabaseTools},
    {"ActFileDbProperties", TDialogSlot::DatabaseTools},
    {"ActFileDBFields", TDialogSlot::DatabaseTools},
    {"ActFileDbChangeFilePath", TDialogSlot::DatabaseTools},
    {"ActFileDbRepair", TDialogSlot::DatabaseTools},
    {"ActFileDbCheckFiles", TDialogSlot::DatabaseTools},
    {"ActFileDbMatch", TDialogSlot::Synchronisation},
    {"ActAdminCorvane", TDialogSlot::IndexServer},
    {"ActOptionsApplication", TDialogSlot::DocumentTypes},
    {"ActOptionsAssist", TDialogSlot::DocumentTypes},
    {"ActAutoCadNewDrawing", TDialogSlot::Cad},
    {"ActAutoCadNewBlock", TDialogSlot::Cad},
    {"ActAutoCadExecuteAssist", TDialogSlot::Cad},
    {"ActMegaCadNewDrawing", TDialogSlot::Cad},
    {"ActMegaCadNewMacro", TDialogSlot::Cad},
    {"ActMegaCadExecuteAssist", TDialogSlot::Cad},
    {"ActAdminPreferences", TDialogSlot::Options},
};

} // namespace

TDialogSlot DialogSlotOf(const QString &command)
{
    // Asked for every command whenever the commands are updated.
    static const QHash<QString, TDialogSlot> slotOf = [] {
        QHash<QString, TDialogSlot> h;
        for (const TSlotCommand &c : slotCommands)
            h.insert(QLatin1String(c.Command), c.Slot);
        return h;
    }();
    return slotOf.value(command, TDialogSlot::None);
}

QStringList DialogSlotCommands(TDialogSlot slot)
{
    QStringList commands;
    for (const TSlotCommand &c : slotCommands)
        if (c.Slot == slot)
            commands << QLatin1String(c.Command);
    return commands;
}

void TDialogSlots::Fill(const QString &command, std::function<void()> handler)
{
    if (DialogSlotOf(command) == TDialogSlot::None || !handler)
        throw std::logic_error("no dialog slot for " + command.toStdString());
    m_handlers.insert(command, std::move(handler));
    changed();
}

void TDialogSlots::Clear(TDialogSlot slot)
{
    for (const QString &command : DialogSlotCommands(slot))
        m_handlers.remove(command);
    changed();
}

void TDialogSlots::changed()
{
    if (m_held > 0)
        m_changedWhileHeld = true;
    else
        reportChange();
}

void TDialogSlots::reportChange()
{
    if (!OnChanged)
        return;
    ++m_changesReported;
    OnChanged();
}

TDialogSlots::THold::~THold()
{
    if (--m_slots.m_held > 0 || !m_slots.m_changedWhileHeld)
        return;
    m_slots.m_changedWhileHeld = false;
    m_slots.reportChange();
}

bool TDialogSlots::Filled(TDialogSlot slot) const
{
    const QStringList commands = DialogSlotCommands(slot);
    for (const QString &command : commands)
        if (m_handlers.contains(command))
            return true;
    return false;
}

std::function<void()> TDialogSlots::Handler(const QString &command) const { return m_handlers.value(command); }
