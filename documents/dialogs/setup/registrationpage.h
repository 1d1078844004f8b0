#pragma once
// The program page of the setup assistant: the desktop's programs (file
// types with the program that opens them) in a check list; the ticked ones
// become document types when the assistant leaves the page with "Weiter".
// The assistant hosts the page: it calls PreparePage each time the page is
// shown and RegisterApplications before it moves on.
#include <QWidget>

class QAction;
class QMenu;
class QPushButton;
class TApplicationCheckListBox;
class TDModul;

class TApplRegistrationPage : public QWidget
{
public:
    explicit TApplRegistrationPage(TDModul &dm, QWidget *parent = nullptr);

    TApplicationCheckListBox *ApplListBox = nullptr;
    QPushButton *BtnApplListBox = nullptr;    // "Tabelle": opens PopupApplList
    QMenu *PopupApplList = nullptr;
    QAction *ActApplProperty = nullptr;
    QAction *ActApplFileProperty = nullptr;
    QAction *ActApplShowIcons = nullptr;
    QAction *ActApplOnlyDefault = nullptr;
    QAction *ActApplSelectAll = nullptr;
    QAction *ActApplSelectNo = nullptr;

    // The types that already have a document type left out, the list filled
    // again and the common document types ticked.
    void PreparePage();
    // Registers every ticked entry, then offers a browser and a mail type
    // when the database has none. False when a registration was refused:
    // the page stays.
    bool RegisterApplications();

    // "bmp", "doc", "htm", "pdf", "txt", "xls" (any case, one leading point).
    static bool IsCommonExtension(const QString &extension);

private:
    void updateMenuStates();
    void showProperties();
    TDModul &m_dm;
};
