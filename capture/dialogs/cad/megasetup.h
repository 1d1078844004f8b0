#pragma once
// The MegaCAD set-up wizard "MegaCAD-Einrichtung": finds the program that
// opens ".prt" files with its plot program and converter, finds out whether
// the 2D or the 3D edition answers ("MegaCAD" or "MegaCAD_3D"), lets the user
// choose names, programs and folders, and writes the drawing and the macro
// type (cadtypes.h); it can renew the desktop's ".prt" registration.
#include "capture/dialogs/cad/acadsetupbase.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The program that opens ".prt" files; empty when none.
QString FindPrtProgram();

class TFormMegaCAD : public TCadSetupForm
{
public:
    explicit TFormMegaCAD(TDModul &dm, QWidget *parent = nullptr);

    bool NewVersion = false;
    QString McadExe;
    QString McadFolder;       // the program's folder, with a trailing "/"
    QString DdeIdentifier = QStringLiteral("MegaCAD");

    // Info
    QLabel *LabelApi = nullptr;
    QCheckBox *CBCreateMegaCadRegistry = nullptr;
    // ApplName
    QCheckBox *CBDoctypePrt = nullptr, *CBDoctypeMac = nullptr;
    QComboBox *ComboDoctypePrt = nullptr, *ComboDoctypeMac = nullptr;
    // ApplExe
    QLineEdit *EditApplExe = nullptr, *EditPlotExe = nullptr, *EditConvExe = nullptr, *EditViewerExe = nullptr;
    QToolButton *BtnApplExe = nullptr, *BtnPlotExe = nullptr, *BtnConvExe = nullptr, *BtnViewerExe = nullptr;
    QCheckBox *CBViewerExe = nullptr;
    // DocPath
    QLineEdit *EditPathPrt = nullptr, *EditPathMac = nullptr;
    QToolButton *BtnPathPrt = nullptr, *BtnPathMac = nullptr;

    void FormShow();
    void UpdateProgramDefaults();
    // False when the user cancelled.
    bool TestDdeIdentifier();
    void ValidateNamePage();
    void ValidateProgramPage();
    void ValidatePathPage();
    // Writes the types (Fertigstellen), then renews the ".prt" registration when ticked.
    void BtnOKClick();
    void CreateDocumentTypes();
    void SetupFromAssistant(const QString &programFile);

protected:
    void showEvent(QShowEvent *event) override;
    void pageChanged() override;
    bool leavingPage() override;

private:
    void buildPages();
    void programEditExit(QLineEdit *edit, bool viewer);

    QLabel *m_icon = nullptr;
    QLabel *m_nameLabelPrt = nullptr, *m_nameLabelMac = nullptr;
    bool m_shown = false;
};
