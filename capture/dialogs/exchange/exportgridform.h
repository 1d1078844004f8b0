#pragma once
// TFormExportGrid ("Datensätze exportieren"): the format, the file and the
// range of an export of the document grid, and whether the written file is
// opened afterwards. The caller reads the controls after OK and exports.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QToolButton;

class TFormExportGrid : public QDialog
{
public:
    // The formats in list order.
    enum TExportFormat { efQuarvoDatabase, efTable, efHtml, efXml, efExcel, efTextTabs, efTextCommas };
    explicit TFormExportGrid(QWidget *parent = nullptr);

    // The extension of a format with its dot (".db", ".htm", ...).
    static QString FormatExtension(int format);
    // The save dialog's filter of a format, as the file dialog takes it.
    static QString FormatFilter(int format);

    int Format() const;
    void SetFormat(int format);   // as a click on the list entry
    QString FileName() const;
    void SetFileName(const QString &name);
    // 0: only the selected rows, 1: all rows of the current search.
    int ExportRange() const;
    void SetExportRange(int index);
    void SetExportRangeEnabled(bool enabled);
    bool ExportRangeEnabled() const;
    bool OpenFile() const;   // "Datei anzeigen" ticked and enabled

    // The file dialog's choice, as the "..." button takes it: a name without
    // extension gets the format's one; the database format keeps the folder.
    void TakeChosenFile(const QString &chosen);

    QLineEdit *EditFileName = nullptr;
    QToolButton *BtnSearchFile = nullptr;
    QListWidget *ListBoxExpFormat = nullptr;
    QGroupBox *RGExportClient = nullptr;
    QRadioButton *RangeSelected = nullptr;
    QRadioButton *RangeAll = nullptr;
    QCheckBox *CBOpenFile = nullptr;
    QPushButton *OkBitBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

private:
    void EnableOkBtn();
    void ListBoxExpFormatClick();
    void BtnSearchFileClick();
};
