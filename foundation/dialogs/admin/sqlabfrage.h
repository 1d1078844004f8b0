#pragma once
// TSQLAbfrageForm ("SQL-Abfrage"): a window in which the user writes, loads
// and saves SQL and runs it as the main window's search. Statements with
// DELETE or DROP are an administrator's, confirmed by typing JA; everybody
// else may run one SELECT, whose placeholders stay as they are written.
// The window runs nothing itself: it hands the query to the main window's
// host (admintoolshost.h).
#include <QDialog>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QPlainTextEdit;

class TSQLAbfrageForm : public QDialog
{
public:
    explicit TSQLAbfrageForm(QWidget *parent = nullptr);

    QPlainTextEdit *SQLMemo;
    QMenuBar *MainMenu;
    QMenu *MDatei, *MAbfrage, *MHilfe;
    QAction *MDateiOeffnen, *MDateiSpeichern, *MDateiSpeichernUnter, *MDateiActiveSQL, *MDateiBeenden;
    QAction *MAbfrageAusfuehren, *MAbfrageExecAndClose;
    QAction *MHilfeHilfeThemen, *MHilfeSQL, *MHilfeMakro, *MHilfeDBFelder, *MHilfeSQLSyntax, *MHilfeInfo;

    // The file dialogs: (save, folder) -> chosen path, empty when cancelled.
    // Unset: Qt's file dialog.
    std::function<QString(bool save, const QString &folder)> ChooseFile;
    // The input box of the confirmation: (caption, prompt, value) -> OK.
    // Unset: Qt's input dialog.
    std::function<bool(const QString &caption, const QString &prompt, QString &value)> InputQuery;

    // The lines preset before the window is shown (empty lines are dropped when it shows).
    void SetLines(const QStringList &lines);
    QString FileName() const { return m_fileName; }
    static QString LastFolder();
    QString DefaultFolder() const { return m_defaultFolder; }

    // The menu items' work; each gives whether it was carried out.
    bool OpenFile();
    bool LoadFile(const QString &path);
    bool Save();
    bool SaveAs();
    bool LoadCurrentSql();
    // Runs the text after the guard; true when it was handed to the window.
    bool Execute();
    // "Au&sführen und schließen": runs, then closes with OK.
    void ExecuteAndClose();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // Before opening, loading and closing: Yes saves, Cancel stops (false).
    bool askSaveChanges();
    bool writeTo(const QString &path);
    void setFileName(const QString &path);
    bool confirmDeletion();
    bool confirmChange(const QString &kind);

    QString m_fileName = QStringLiteral("unbenannt");
    QString m_defaultFolder;
    bool m_closing = false;
};

// The largest SQL file the window loads (larger ones are refused with a
// message): a query is typed and read by a person, and the memo would take
// minutes over ten megabytes.
constexpr qint64 MaxSqlFileSize = 1024 * 1024;
