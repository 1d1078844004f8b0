#pragma once
// TFormDBImport ("Datenbank-Import"): the records of another table (another
// document database, a table file, or a drawing list ".tks" converted into a
// temporary table first) appended to the open document table under reserved
// document numbers (recordimport.h). Each document field is mapped to a source
// field or none in a two-column tree list; the mappings are saved to and
// loaded from "*.map" files.
#include <QDialog>
#include <QStringList>
#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;
class TDModul;
class TuxTreeList;
class TuxTreeListColumn;
class TuxTreeListPickColumn;

class TFormDBImport : public QDialog
{
public:
    explicit TFormDBImport(TDModul &dm, QWidget *parent = nullptr);
    ~TFormDBImport() override;

    QLineEdit *EditFile = nullptr;
    QToolButton *BtnFile = nullptr;
    QPushButton *BtnImportExecute = nullptr;
    QPushButton *BtnMapLoad = nullptr;
    QPushButton *BtnMapSave = nullptr;
    QPushButton *HilfeBtn = nullptr;
    QPushButton *BtnClose = nullptr;
    TuxTreeList *MappingsGrid = nullptr;
    TuxTreeListColumn *GridDestCol = nullptr;
    TuxTreeListPickColumn *GridSourceCol = nullptr;

    // A wait between the steps of an import, so that each step's text can be
    // read (one second; a benchmark sets none).
    std::function<void(int milliseconds)> StepPause;

    void FillDestinationFields();
    void LoadSourceFields();
    void AutoMap();
    void UpdateButtons();
    // The grid's "destination=source" lines, rows without a source left out.
    QStringList MappingsToBatchMove() const;
    // Every destination row takes its source from the lines (empty without one).
    void BatchMoveToMappings(const QStringList &mappings);

    // The source file chosen (as the open dialog would give it): the open
    // DOCUMENT table is refused, a drawing list converted first.
    void ChooseSourceFile(const QString &fileName);
    void BtnFileClick();
    void BtnMapLoadClick();
    void BtnMapSaveClick();
    void LoadMapFile(const QString &fileName);
    // Saves the grid's lines; a failed write is shown and the old file kept.
    bool SaveMapFile(const QString &fileName);
    void BtnImportExecuteClick();
    // Converts a drawing list into a temporary table; its file, or empty
    // when the conversion did not finish.
    QString ReadDrawingList(const QString &textFile);

    QStringList SourceFieldNames() const { return m_sourceFields; }

protected:
    void done(int result) override;

private:
    void showStep(const QString &text);
    QString mappingsFolder() const;
    TDModul &m_dm;
    QStringList m_sourceFields;
    bool m_closed = false;
};
