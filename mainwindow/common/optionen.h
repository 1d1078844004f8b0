#pragma once
// The settings store: moves settings between the current user's registry key
// (window and view state, the databases opened last), the machine's key
// (default databases, common files folder, first-start marker, CAD flags) and
// the shared admin.ini. The window state is read into and written from
// TUserSettings; the main window applies it and fills it before a write.
#include <QRect>
#include <QSet>
#include <QString>
#include <functional>

struct TUserSettings
{
    bool MenuHotColor = true;
    int FormLeft = 10, FormTop = 10, FormWidth = 0, FormHeight = 700;
    bool FormStateNormal = true;   // written only while the window is neither minimised nor maximised
    bool FormMaximized = false;    // the window was maximised when it closed
    int PanelSearchHeight = 0;
    bool PanelProjectNavVisible = true;
    int PanelProjectNavWidth = 0;
    bool LockSearch = true;
    int GridStyle = 2;             // 1 plain table, 2 graphic table, 3 large view, 0 none chosen
    QRect ToDoFormBounds;          // height 0: the task window centres itself
    bool ToDoFormExists = false;
    bool ToDoFormStateNormal = true;
    bool ToDoFormOnTop = true;
};

// True when ReadUserSettings could open the current user's key.
extern bool UserSettingsFound;

// Reads the current user's Settings key into settings (and Cfg); false when the
// key is missing or a value is missing or of another type (reading stops there).
bool ReadUserSettings(TUserSettings &settings);
bool ReadMachineSettings();
bool WriteUserSettings(const TUserSettings &settings);
bool WriteMachineSettings();
// The task list's place and stay-on-top alone, for the list made after the
// start: ToDoFormBounds (height 0 when none is stored) and ToDoFormOnTop (on
// when missing); written, as by WriteUserSettings, only when ToDoFormExists.
void ReadToDoFormSettings(TUserSettings &settings);
bool WriteToDoFormSettings(const TUserSettings &settings);

// Registry, database choice, command line, admin.ini. applyCommandLine runs
// TDModul::ReadCommandLineDatabases when set.
bool LoadSettings(TUserSettings &settings, const std::function<void()> &applyCommandLine = {});
void SaveSettings(const TUserSettings &settings);

// Reads admin.ini and applies it to the running program (password, default
// folders, developer mode, word characters, project-navigator option);
// applyToWindow then lets the main window follow.
bool ApplyAdminIni(const QString &fileName, const std::function<void()> &applyToWindow = {});
// Writes what the dialogs edit into admin.ini; every other key keeps its value.
bool WriteAdminIni(const QString &fileName);
// Writes only the named keys ("Section/Key", as WriteAdminIni names them;
// "AdminPass" of "Secure" the password) and the mark that the file's settings
// were made ([Install] FirstClient off, Version); every other key keeps its
// value.
bool WriteAdminIniKeys(const QString &fileName, const QSet<QString> &keys);

// Asks twice for a new administrator password. ask shows the password dialog
// with a prompt and gives false on Cancel; unset: the real dialog.
using TPasswordPrompt = std::function<bool(const QString &prompt, QString &entry)>;
void ChangeAdminPassword(const TPasswordPrompt &ask = {});
// The administrator login with a prompt ("" keeps the dialog's own): the
// password (any letter case) switches IsAdmin on with a greeting; the
// password followed by the test-mode suffix switches it on silently and sets
// testMode; anything else switches it off, logged and shown. Cancel changes
// nothing. True when IsAdmin was switched on (or no password is set).
bool CheckAdminPassword(const QString &prompt, const TPasswordPrompt &ask = {}, bool *testMode = nullptr);
// The suffix after the password that also switches the system test mode on.
inline const QString TestModeSuffix = QStringLiteral("\tProbeLauf");
// The entry is the password followed by the suffix, cut to 29 characters.
bool IsPasswordWithTestModeSuffix(const QString &entry);
// Shows Error.log of the common files folder: 0 when there is none or outside
// administrator mode, else the answer to deleting it (mrYes deleted it).
int ShowErrorLog();
// The project navigator's first entry after admin.ini was applied.
QString ProjectNavFirstEntry();
