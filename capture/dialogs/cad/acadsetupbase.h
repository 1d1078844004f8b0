#pragma once
// What the AutoCAD and the MegaCAD set-up wizards share: the page book with
// its buttons ("<<  Zurück", "Weiter  >>", "Fertigstellen", "Abbrechen",
// "Überblick"), the folder check, the waits between attempts (through the
// command pause hook, which tests record) and the conversation link the
// identifier tests open.
#include "capture/dialogs/cad/cadhost.h"
#include "documents/placeholders/appexec.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class TDModul;

// After a set-up: the CAD's machine setting is on and saved, its menu shown.
void CadSetUp(bool &setting, const QString &menu);

class TCadSetupForm : public QDialog
{
public:
    TCadSetupForm(TDModul &dm, const QString &caption, int helpContext, QWidget *parent);

    QStackedWidget *Notebook = nullptr;
    QPushButton *BtnPrevPage = nullptr, *BtnNextPage = nullptr, *BtnOK = nullptr, *BtnCancel = nullptr, *BtnHelp = nullptr;

    // The name of the page shown ("Info", "ApplName", ...).
    QString PageName() const;
    void ShowPage(const QString &name);
    // True when path holds a placeholder or "[automatisch]" or the folder
    // exists; otherwise, with ask, offers to make it (raises "Verzeichnis
    // kann nicht erstellt werden." when that fails).
    bool CheckFolder(const QString &path, bool ask);
    // The answers of the input boxes (unset: a real input box).
    std::function<bool(const QString &caption, const QString &prompt, QString &value)> InputQuery;

    void BtnPrevPageClick();
    void BtnNextPageClick();

protected:
    // Adds a page with its name; returns its layout.
    QVBoxLayout *addPage(const QString &name);
    // Runs after every page change, once the buttons are set.
    virtual void pageChanged() = 0;
    // Runs before the next page is shown; false stays on the page.
    virtual bool leavingPage() { return true; }
    void NotebookPageChanged();
    // Waits ms (the command pause hook when set, else with the window's
    // messages handled).
    static void pause(int ms);
    // Sets the link and tries to open it once; closes it again when it opened.
    bool serviceAnswers(const QString &service);
    bool askInput(const QString &caption, const QString &prompt, QString &value);
    static QLabel *wrappedLabel(const QString &text);
    // The type's column when a type of that exact name exists (the type
    // table goes back to its row); a program list gives its first existing file.
    bool typeValue(const QString &type, const QString &column, QString &value, bool existingFile = false);
    // A 24 x 24 picture of a theme icon for a type (empty without a GUI).
    static QByteArray typePicture(const QString &themeIcon);

    TDModul &m_dm;
    TMyDdeClient m_dde;
};
