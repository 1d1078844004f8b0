#pragma once
// The dialog "Öffnen mit": the user names the program that is to open the
// current document (or, in the run mode, a program to start on its own). The
// program field offers the programs of the document types and the desktop's
// applications for the document's file type; its text may hold placeholders.
#include <QDialog>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TDModul;

class TOeffnenMitForm : public QDialog
{
public:
    // openWith: the program opens documentFile (else it runs on its own).
    TOeffnenMitForm(TDModul &dm, bool openWith, const QString &documentFile, const QString &documentName,
                    QWidget *parent = nullptr);

    QLabel *IconImage;
    QLabel *HinweisLabel;
    QComboBox *ProgrammEdit;
    QToolButton *BrowseBtn;
    QPushButton *OeffneBtn;
    QPushButton *AbbruchBtn;
    QMenu *BrowseMenu;

    QString Program() const;
    // The desktop's program for the document file ("" when none).
    QString DefaultProgram() const { return m_defaultProgram; }
    // The entries of the browse menu: browse, choose an application, the default program.
    void Browse();
    void ChooseApplication();
    void InsertDefaultProgram();
    // The click on the open button: placeholders expanded, OK when the text
    // began with "{" or names a program; else an error and the dialog stays.
    void OeffneBtnClick();

private:
    void programChanged();

    TDModul &m_dm;
    bool m_openWith;
    QString m_documentFile;
    QString m_defaultProgram;
};
