#pragma once
// TFormQvText ("Quarvo Textverarbeitung"): the built-in word processor of
// internal text documents. Their text is RTF in the column RTFTEXT of the
// document row or, when the document table has no such column, of the
// document's DOCBLOBS row (appended when missing). The text shows in Qt's
// rich-text widget under a ruler of paragraph indents, with a menu bar and
// tool bars of the bar manager and a status bar; it is saved by closing, by
// "&Übernehmen" or by the caller's posting. In plain-text mode the window
// edits any text field as plain text.
#include <QDialog>
#include <QHash>
#include <functional>

class QLabel;
class QPrinter;
class QTextEdit;
class TDataSet;
class TField;
class TQuery;
class TTextRuler;
class TuxBarButton;
class TuxBarCombo;
class TuxBarFontNameCombo;
class TuxBarManager;
class TuxBarPopupMenu;

// Dropped files larger than this are refused (the text stays).
constexpr qint64 MaxDroppedTextFileSize = 64ll * 1024 * 1024;

class TFormQvText : public QDialog
{
public:
    explicit TFormQvText(QWidget *parent = nullptr);
    ~TFormQvText() override;

    // Binds the editor to the current document's text (OpenRtfText).
    void OpenRtfText(TQuery &documentQuery, TQuery &blobQuery);
    // Binds the editor to any text field; the dataset goes into edit state
    // when the text is saved.
    void BindField(TDataSet &dataSet, const QString &fieldName);
    void SetPlainTextMode(bool on);
    bool PlainTextMode() const { return m_plainText; }

    // Writes the editor's text into the field and posts its dataset (and puts
    // it back into edit state when it was editing); false after a failure,
    // which the dataset reported.
    bool SaveText();
    // "&Exportieren...": the text as RTF (plain text in plain-text mode);
    // raises EInOutError when the file cannot be written.
    void ExportToFile(const QString &fileName);
    // The content of a dropped file replaces the text; false (with a message)
    // for a file that cannot be read or is larger than MaxDroppedTextFileSize.
    bool LoadDroppedFile(const QString &fileName);
    void PrintText(QPrinter &printer);
    // The save dialog, then ExportToFile.
    void ExportWithDialog();

    QTextEdit *Editor() const { return m_editor; }
    TTextRuler *Ruler() const { return m_ruler; }
    TuxBarManager *BarManager() const { return m_barManager; }
    // The bar items by caption without "&" ("Fett", "Blocksatz", "Übernehmen", ...).
    TuxBarButton *Command(const QString &caption) const;
    TuxBarCombo *FontSizeBox() const { return m_sizeBox; }
    QString StatusText(int panel) const;
    // The selection-changed update: ruler markers, format buttons, status.
    void UpdateFormatControls();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildBars();
    void layoutClient();
    void loadText();
    void textChanged();
    void setModified(bool on);
    void applyCharFormat(const std::function<void(class QTextCharFormat &)> &change);
    void setAlignment(Qt::Alignment alignment);
    void setBullet(bool on);
    void applyIndents(int firstIndent, int leftIndent, int rightIndent);
    void undoAll();
    void printWithDialog();
    void popupEditorMenu();
    QString currentFieldText() const;
    void chooseFont();
    void updateEditCommands();
    void updatePaste();

    QTextEdit *m_editor = nullptr;
    TTextRuler *m_ruler = nullptr;
    QWidget *m_client = nullptr;
    QLabel *m_status[3] = {};
    TuxBarManager *m_barManager = nullptr;
    QHash<QString, TuxBarButton *> m_commands;
    TuxBarFontNameCombo *m_fontBox = nullptr;
    TuxBarCombo *m_sizeBox = nullptr;
    TuxBarPopupMenu *m_popup = nullptr;
    TDataSet *m_dataSet = nullptr;
    QString m_fieldName;
    bool m_ownsEditState = false;   // the blob row was put into edit or insert state here
    bool m_plainText = false;
    bool m_updating = false;   // the format controls follow the selection
    bool m_loading = false;
    QString m_savedText;       // the text as last loaded or saved ("Alles Rückgängig")
};

// The executor's ways in: opens (or with the verb "print" prints without a
// window) the current document's text; writes it to a file (an empty name:
// the export dialog).
void ShowRtfTextEditor(TQuery &documentQuery, TQuery &blobQuery, const QString &verb, QWidget *parent = nullptr);
void SaveRtfTextToFile(TQuery &documentQuery, TQuery &blobQuery, const QString &fileName);

// Set up the printer of "print" before printing (tests direct it into a PDF file).
std::function<void(QPrinter &)> &TextPrinterSetup();
