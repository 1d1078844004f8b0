#pragma once
// TInfoForm: the text window that many commands fill with a report or a list
// (error lists, full-text information, file lists, the contact list, editable
// list files) and show modally, with its tool bar for closing, saving and
// printing. The same window serves as the macro monitor: a stay-on-top
// window that macros write their trace into.
#include <QDialog>
#include <QFont>
#include <QStringList>

class QPlainTextEdit;
class QMenu;
class QPrinter;
class TuxBarButton;
class TuxBarManager;

class TInfoForm : public QDialog
{
public:
    explicit TInfoForm(QWidget *parent = nullptr);
    ~TInfoForm() override;

    QPlainTextEdit *InfoMemo = nullptr;
    TuxBarButton *uxBarBtnClose = nullptr;
    TuxBarButton *uxBarBtnOpen = nullptr;    // disabled, no command
    TuxBarButton *uxBarBtnSave = nullptr;    // enabled by a change of the text
    TuxBarButton *uxBarBtnPrint = nullptr;
    TuxBarButton *uxBarBtnClear = nullptr;
    QMenu *PopupMemo = nullptr;
    TuxBarManager *BarManager() const { return m_barManager; }

    // Save writes here without asking when set.
    QString FileName;
    bool Saved() const { return m_saved; }

    // An empty line, a line of n "-" and an empty line.
    static void AddSeparatorLine(TInfoForm &window, int n);
    // The memo's lines into the file; sets the saved flag, disables Save.
    // Raises Exception when the file cannot be written.
    void SaveToFile(const QString &fileName);
    // Save: to FileName, else to a file chosen in the save dialog; false when cancelled or failed.
    bool Save();
    // The print dialog, then the text on the printer.
    void Print();
    // Turns the window into the macro monitor and shows it (not modal).
    void ShowAsMacroMonitor();
    bool IsMacroMonitor() const { return m_macroMonitor; }
    // Appends a line at the end (the monitor's trace).
    void AddLine(const QString &line);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutClient();
    TuxBarManager *m_barManager = nullptr;
    bool m_saved = false;
    bool m_macroMonitor = false;
    bool m_askOnClose = true;
};

// Prints text lines with the font, an empty first line, then every line;
// the wait cursor while printing. Raises Exception when printing fails.
void PrintTextLines(QPrinter &printer, const QStringList &lines, const QFont &font);
// The print dialog (through the dialog hook) and then PrintTextLines.
void PrintTextLinesWithDialog(QWidget *parent, const QStringList &lines, const QFont &font);
