#pragma once
// The slots of the dialogs that other parts of the program bring to the main
// window. A command that needs such a dialog belongs to its slot; it is
// enabled only while its slot is filled (the dialog's owner gives the
// window a handler per command), and says "(noch nicht verfügbar)" while the
// slot is empty.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

enum class TDialogSlot {
    None,                // the window's own command
    RecordEditor,        // record editor: new documents, field defaults, replacing, extended search
    DeleteConfirmation,  // deleting documents
    Versions,            // the version dialog and the version menu
    TaskList,            // the task window
    ChoiceLists,         // the choice-list editor
    Scanning,            // scanning new documents
    Mail,                // the send-mail dialog (used by the mail commands)
    ImportExportSearch,  // record import, export, taking over existing files
    DatabaseTools,       // new database, properties, fields, file paths, maintenance, file check
    Synchronisation,     // the synchronisation dialog
    IndexServer,         // the index server's window
    DocumentTypes,       // the document-type dialog and the set-up assistant
    Cad,                 // the CAD set-up and drawing dialogs
    Options,             // the options dialog
};

// The slot a command belongs to (TDialogSlot::None for the window's own commands).
TDialogSlot DialogSlotOf(const QString &command);
// The commands of a slot, in the order of the command table.
QStringList DialogSlotCommands(TDialogSlot slot);

// The filled slots: one handler per command of a slot.
class TDialogSlots
{
public:
    // Fills the command's slot with its handler (the command must belong to a slot).
    void Fill(const QString &command, std::function<void()> handler);
    // Empties a slot: its commands lose their handlers.
    void Clear(TDialogSlot slot);
    bool Filled(TDialogSlot slot) const;
    // The handler of a command of a filled slot (empty when there is none).
    std::function<void()> Handler(const QString &command) const;
    // Called after every change (the window updates its commands); while a
    // THold lives, once when the last one ends.
    std::function<void()> OnChanged;
    // Calls OnChanged as a change of the slots does (while a THold lives,
    // once when the last one ends).
    void ReportChange() { changed(); }
    // How many times OnChanged was called.
    int ChangesReported() const { return m_changesReported; }

    // Holds OnChanged back while slots are filled one command after the
    // other (the window's start fills dozens).
    class THold
    {
    public:
        explicit THold(TDialogSlots &owner) : m_slots(owner) { ++m_slots.m_held; }
        ~THold();
        THold(const THold &) = delete;
        THold &operator=(const THold &) = delete;

    private:
        TDialogSlots &m_slots;
    };

private:
    void changed();
    QHash<QString, std::function<void()>> m_handlers;
    void reportChange();
    int m_held = 0;
    int m_changesReported = 0;
    bool m_changedWhileHeld = false;
};
