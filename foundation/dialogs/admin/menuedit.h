#pragma once
// TMenuEditForm ("Menüeditor"): the list of saved queries "sqlmnu.itm" that
// the main window offers under "Ab&fragen", one line "caption | file" per
// query, with its entry dialog TEingabeForm ("Eingabe").
#include <QDialog>
#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

class TEingabeForm : public QDialog
{
public:
    explicit TEingabeForm(QWidget *parent = nullptr);

    QLineEdit *Edit1;   // "Dateiname"
    QLineEdit *Edit2;   // "Menüeintrag"
    QToolButton *DurchsuchenBtn;
    QPushButton *OkBtn, *AbbruchBtn;

    // The open dialog of "...": (folder or file preset) -> chosen file, empty when cancelled.
    std::function<QString(const QString &preset)> ChooseFile;
    QString Folder;   // where "..." starts without a file in Edit1

    void Browse();
    void done(int result) override;

private:
    void updateOk();
};

class TMenuEditForm : public QDialog
{
public:
    // listFile: the path of "sqlmnu.itm" (read now, written on OK).
    explicit TMenuEditForm(const QString &listFile, QWidget *parent = nullptr);

    QListWidget *MenuListBox;
    QPushButton *NeuBtn, *EditBtn, *LoeschenBtn, *OkBitBtn, *AbbruchBitBtn;
    TEingabeForm *EingabeForm;

    QStringList Lines() const;
    void New();
    void Edit();
    void Delete();
    // OK: writes the list; false (the window stays) when it could not be written.
    bool SaveList();

private:
    void updateButtons();
    QString m_listFile;
};
