#pragma once
// The AutoCAD set-up wizard "AutoCAD-Einrichtung": finds the program that
// opens ".dwg" files, finds out the conversation service under which the
// running program answers (and from it the release), lets the user choose
// names, programs, folders and the drawing template, and writes the drawing
// and the component type (cadtypes.h).
#include "capture/dialogs/cad/acadsetupbase.h"

#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class THinweisForm;

// What the desktop says about ".dwg" files.
struct TRegistryApplProperties
{
    bool Found = false;
    QString FileClass;        // the MIME type, "image/vnd.dwg"
    QString Description;      // its description
    QString OpenCommand;      // the program of its default application
    QString DdeApplication;   // "acad": no desktop entry names a service
    QString DdeTopic;
};
void ReadDwgRegistryData(TRegistryApplProperties &data);
// The program that opens ".dwg" files; empty when none.
QString FindDwgProgram();
// The viewer's installation is never registered here: empty.
QString GetVoloViewExe();

class TFormAutoCAD : public TCadSetupForm
{
public:
    explicit TFormAutoCAD(TDModul &dm, QWidget *parent = nullptr);
    ~TFormAutoCAD() override;

    QString AcadExe;
    QString DdeIdentifier = QStringLiteral("ACAD");
    int AcadRelease = 0;
    TRegistryApplProperties AcadRegistryData;

    // Info
    QLabel *LabelApi = nullptr;
    // ApplName
    QCheckBox *CBDoctypeDwg = nullptr, *CBDoctypeBlock = nullptr;
    QComboBox *ComboDoctypeDwg = nullptr, *ComboDoctypeBlock = nullptr;
    // ApplExe
    QLineEdit *EditApplExe = nullptr, *EditViewerExe = nullptr;
    QToolButton *BtnApplExe = nullptr, *BtnViewerExe = nullptr;
    QCheckBox *CBViewerExe = nullptr;
    // DocPath
    QLineEdit *EditPathDwg = nullptr, *EditPathBlock = nullptr, *EditTemplate = nullptr;
    QToolButton *BtnPathDwg = nullptr, *BtnPathBlock = nullptr, *BtnTemplate = nullptr;
    // Finish
    QLabel *LabelFinishExe = nullptr, *LabelFinishRelease = nullptr, *LabelFinishDde = nullptr;

    // Resets page, identifier and lists (runs when the form is shown).
    void FormShow();
    // The release of the identifier: "ACAD" 0, "AutoCAD.r15.DDE" 15; 0 when unreadable.
    int ParseRelease();
    // Finds out the service under which the program answers; true when one did.
    bool TestDdeIdentifier();
    void ValidateNamePage();
    void ValidateProgramPage();
    void ValidatePathPage();
    void UpdateFinishPage();
    void PopupFinishEditReleaseClick();
    void PopupFinishEditDDEClick();
    // Writes the types (Fertigstellen); database errors are shown, the form stays.
    void BtnOKClick();
    void CreateDocumentTypes();
    // The unattended set-up of the general set-up assistant.
    void SetupFromAssistant(const QString &programFile);

protected:
    void showEvent(QShowEvent *event) override;
    void pageChanged() override;
    bool leavingPage() override;

private:
    void buildPages();
    void enableDrawingControls();
    void enableBlockControls();
    void programEditExit(QLineEdit *edit);
    void viewerFromApplExePage();
    THinweisForm &notice();

    QLabel *m_icon = nullptr;
    QLabel *m_nameLabelDwg = nullptr, *m_nameLabelBlock = nullptr, *m_pathLabelDwg = nullptr, *m_pathLabelBlock = nullptr;
    std::unique_ptr<THinweisForm> m_ownNotice;
    bool m_shown = false;
};
