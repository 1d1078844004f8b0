#pragma once
// TuxBarCustomizingForm: the non-modal dialog of customizing mode. The
// Toolbars page shows, hides, creates, renames, deletes and resets bars; the
// Commands page lists the commands by category, and commands are dragged from
// it onto bars and menus; the Options page sets personalized menus, large
// icons, hints and the menu animation. TuxBarNameEd asks for a bar's name.
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class TuxBar;
class TuxBarItem;
class TuxBarManager;

class TuxBarCustomizingForm : public QDialog
{
public:
    explicit TuxBarCustomizingForm(TuxBarManager *manager);
    TuxBarManager *Manager() const { return m_manager; }

    QListWidget *BarList() const { return m_bars; }
    QListWidget *Categories() const { return m_categories; }
    QListWidget *Commands() const { return m_commands; }
    QTabWidget *PageControl() const { return m_pages; }
    // The commands of the selected category.
    TuxBarItem *CommandAt(int row) const;
    // Refreshes the bar list (after bars came, went or changed).
    void RefreshBars();
    // The commands of the current category anew, keeping the selected row.
    void RefreshCommands();
    // Selects an item's category and the item in the command list.
    void SelectCommand(TuxBarItem *item);
    // The option switches from the manager's properties.
    void RefreshOptions();
    // The help button from ShowHelpButton and HelpButtonGlyph.
    void RefreshHelpButton();
    // What a press in the check square, a double-click or Space does to a
    // bar's entry: a bar that may close is shown or hidden, else a beep.
    void ToggleBar(int row);

    // The toolbar buttons.
    void NewBar();
    void RenameBar();
    void DeleteBar();
    void ResetBar();
    // Whether a bar is one of the form's stored design (renamed or deleted only
    // when the user made it).
    bool FromDesign(const TuxBar *bar) const;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;

private:
    TuxBar *selectedBar() const;
    void updateButtons();
    bool barListEvent(QEvent *e);
    bool commandListEvent(QEvent *e);
    void fillCategories();
    QWidget *toolbarsPage();
    QWidget *commandsPage();
    QWidget *optionsPage();

    TuxBarManager *m_manager;
    QTabWidget *m_pages = nullptr;
    QListWidget *m_bars = nullptr;
    QListWidget *m_categories = nullptr;
    QListWidget *m_commands = nullptr;
    QLabel *m_description = nullptr;
    QPushButton *m_rename = nullptr, *m_delete = nullptr, *m_reset = nullptr, *m_help = nullptr;
    // The option switches (the enhanced or the standard panel's).
    QCheckBox *m_recentFirst = nullptr, *m_fullAfterDelay = nullptr, *m_largeIcons = nullptr, *m_hint = nullptr,
              *m_shortCutInHint = nullptr;
    QComboBox *m_animations = nullptr;
    int m_designBars = 0;
    bool m_refreshing = false;
    QPoint m_pressPos;
    TuxBarItem *m_pressItem = nullptr;
};

// Asks for a bar name; false when cancelled. An empty name cannot be taken.
bool ShowNameDialog(QString &name, const QString &caption);
