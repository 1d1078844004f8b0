#pragma once
// The program's help: one HTML page per topic in the shipped folder
// "help/" (ShareFolder), shown in the window "Hilfe" through the program's
// HTML viewer. The file "kontexte.txt" there maps help context numbers to
// pages ("1500=suchen.htm", ranges "500-599=dokumente.htm"); a context
// without a page shows the contents page. InstallHelpViewer makes it the
// handler of ShowHelpContext.
#include <QDialog>
#include <QString>
#include <QStringList>

class ThtmlPane;
class QPushButton;

// The page of a help context: the file in the help folder ("" when the
// folder has no contents page either).
QString HelpPageOfContext(int helpContext);
QString HelpFolder();

class THelpForm : public QDialog
{
public:
    explicit THelpForm(QWidget *parent = nullptr);
    ~THelpForm() override;
    ThtmlPane *Viewer() const { return m_viewer; }
    // Shows the page of the context (raised, not modal).
    void ShowContext(int helpContext);
    int CurrentContext() const { return m_context; }
    QPushButton *BtnContents = nullptr;
    QPushButton *BtnBack = nullptr;
    QPushButton *BtnClose = nullptr;

private:
    ThtmlPane *m_viewer = nullptr;
    int m_context = 0;
    QStringList m_back;   // the pages shown before, the last one last
};

// Makes the help window the handler of ShowHelpContext (created on first use,
// kept until RemoveHelpViewer); the main window installs it while it lives.
// False when another handler is installed already (it stays).
bool InstallHelpViewer(QWidget *parent);
void RemoveHelpViewer();
THelpForm *HelpWindow();   // nullptr until the first help was shown
