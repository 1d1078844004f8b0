#pragma once
// TFormDocVers: archives the current document's file as a new version, or
// edits the properties of a version (the current row of the data module's
// version query). Made for one use by the main window's version commands.
//
// A new version's file is made under a name no other program holds (created
// exclusively; a name taken meanwhile gets the next free one), and its number
// is drawn again in the transaction that stores the row, so that two programs
// archiving one document at once get two versions with a file each.
#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDModul;

class TFormDocVers : public QDialog
{
public:
    enum TMode { EditVersion = 1, NewVersion = 2 };
    TFormDocVers(TDModul &dm, int mode, QWidget *parent = nullptr);
    ~TFormDocVers() override;

    QLineEdit *DBEditName, *DBEditFileName, *DBEditVersion, *DBEditUser, *DBEditDate, *DBEditDocID;
    QToolButton *BtnSearch;
    QCheckBox *CBFileReadOnly;
    QPushButton *BtnOk, *BtnCancel, *BtnHelp;

    int Mode() const { return m_mode; }
    // Appends the new version row; false (after the message) when the
    // document's file is missing and so no version can be archived.
    bool AppendVersion(int docId, int versionNo);
    // The version's file name; "[automatisch]" is computed from the pattern.
    void GetVersionFileName(QString &fileName);
    // The OK of a new version: file and row; false when it stays open.
    bool CreateVersionFile();
    void BtnOkClick();
    void BtnSearchClick();
    // Prepares the check box and shows the dialog modally.
    int Execute();

    // The internet-address dialog (unset: the address stays).
    std::function<void(QString &address)> OnEditAddress;

protected:
    void reject() override;

private:
    QString docFileName();
    bool makeVersionFile(const QString &source, QString &target);
    bool storeVersion(int docId, const QString &source, bool copy, bool automatic, QString &file);
    bool postEditedVersion();

    TDModul &m_dm;
    int m_mode;
    QString m_versionFile;   // the file the OK stored, write-protected as the box says
    QString m_movedFrom;   // edit mode: the file the chosen name replaces, moved on OK
};
