// The SQL query window (see sqlabfrage.h).
#include "foundation/dialogs/admin/sqlabfrage.h"
#include "foundation/dialogs/admin/admintoolshost.h"
#include "foundation/base/globals.h"
#include "foundation/base/sqlguard.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QShowEvent>
#include <utility>

namespace {

// The folder of the last file opened or saved, for every window of the program run.
QString &sqlAbfrageLastFolder()
{
    static QString folder;
    return folder;
}

const QString sqlAbfrageFilter = QStringLiteral("SQL-Abfragen (*.sql *.SQL);;Alle Dateien (*)");

} // namespace

TSQLAbfrageForm::TSQLAbfrageForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SQLAbfrageForm"));
    setWindowTitle(QStringLiteral("SQL-Abfrage"));
    setSizeGripEnabled(true);
    resize(560, 380);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MainMenu = new QMenuBar(this);
    layout->setMenuBar(MainMenu);
    SQLMemo = new QPlainTextEdit(this);
    SQLMemo->setObjectName(QStringLiteral("SQLMemo"));
    SQLMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(SQLMemo);

    auto item = [](QMenu *menu, const char *name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    MDatei = MainMenu->addMenu(QStringLiteral("&Datei"));
    MDateiOeffnen = item(MDatei, "MDateiOeffnen", QStringLiteral("&Öffnen..."));
    MDateiSpeichern = item(MDatei, "MDateiSpeichern", QStringLiteral("&Speichern"));
    MDateiSpeichernUnter = item(MDatei, "MDateiSpeichernUnter", QStringLiteral("Speichern &unter..."));
    MDateiActiveSQL = item(MDatei, "MDateiActiveSQL", QStringLiteral("&Aktuelle Abfrage"));
    MDatei->addSeparator();
    MDateiBeenden = item(MDatei, "MDateiBeenden", QStringLiteral("S&chließen"));
    MAbfrage = MainMenu->addMenu(QStringLiteral("&Abfrage"));
    MAbfrageAusfuehren = item(MAbfrage, "MAbfrageAusfuehren", QStringLiteral("&Ausführen"));
    MAbfrageExecAndClose = item(MAbfrage, "MAbfrageExecAndClose", QStringLiteral("Au&sführen und schließen"));
    MHilfe = MainMenu->addMenu(QStringLiteral("&Hilfe"));
    MHilfeHilfeThemen = item(MHilfe, "MHilfeHilfeThemen", QStringLiteral("&Hilfethemen"));
    MHilfeSQL = item(MHilfe, "MHilfeSQL", QStringLiteral("&SQL-Überblick"));
    MHilfeMakro = item(MHilfe, "MHilfeMakro", QStringLiteral("Makrovariablen"));
    MHilfeDBFelder = item(MHilfe, "MHilfeDBFelder", QStringLiteral("Datenbank&felder"));
    MHilfeSQLSyntax = item(MHilfe, "MHilfeSQLSyntax", QStringLiteral("SQL-Synta&x"));
    // The engines here bring no SQL help file of their own.
    MHilfeSQLSyntax->setVisible(false);
    MHilfe->addSeparator();
    MHilfeInfo = item(MHilfe, "MHilfeInfo", QStringLiteral("&Info"));

    connect(MDateiOeffnen, &QAction::triggered, this, [this] { OpenFile(); });
    connect(MDateiSpeichern, &QAction::triggered, this, [this] { Save(); });
    connect(MDateiSpeichernUnter, &QAction::triggered, this, [this] { SaveAs(); });
    connect(MDateiActiveSQL, &QAction::triggered, this, [this] { LoadCurrentSql(); });
    connect(MDateiBeenden, &QAction::triggered, this, [this] { close(); });
    connect(MAbfrageAusfuehren, &QAction::triggered, this, [this] { Execute(); });
    connect(MAbfrageExecAndClose, &QAction::triggered, this, [this] { ExecuteAndClose(); });
    connect(MHilfeHilfeThemen, &QAction::triggered, this, [] { ShowHelpContext(0); });
    // The help has no topics of its own for the SQL overview, the placeholders
    // and the fields: each opens the topic of the query window.
    for (QAction *topic : {MHilfeSQL, MHilfeMakro, MHilfeDBFelder})
        connect(topic, &QAction::triggered, this, [] { ShowHelpContext(525); });
    connect(MHilfeInfo, &QAction::triggered, this, [this] {
        if (TAdminToolsHost *host = TAdminToolsHostScope::Current())
            host->ShowAboutBox(this);
    });

    m_defaultFolder = CommonFilesPath() + QStringLiteral("sql");
    if (!DirectoryExists(m_defaultFolder))
        m_defaultFolder = CommonFilesPath();
}

QString TSQLAbfrageForm::LastFolder() { return sqlAbfrageLastFolder(); }

void TSQLAbfrageForm::SetLines(const QStringList &lines)
{
    SQLMemo->setPlainText(lines.join(u'\n'));
}

void TSQLAbfrageForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())   // shown again after being minimized
        return;
    QStringList lines = SQLMemo->toPlainText().split(u'\n');
    lines.removeIf([](const QString &line) { return line.isEmpty(); });
    SQLMemo->setPlainText(lines.join(u'\n'));
    SQLMemo->document()->setModified(false);
    m_fileName = QStringLiteral("unbenannt");
    setWindowTitle(QStringLiteral("SQL Abfrage - ") + m_fileName);
}

void TSQLAbfrageForm::closeEvent(QCloseEvent *event)
{
    if (!m_closing && !askSaveChanges()) {
        event->ignore();
        return;
    }
    // The close goes on through reject(), which must not ask again.
    const bool closing = std::exchange(m_closing, true);
    QDialog::closeEvent(event);
    m_closing = closing;
}

void TSQLAbfrageForm::reject()
{
    if (!m_closing && !askSaveChanges())
        return;
    QDialog::reject();
}

bool TSQLAbfrageForm::askSaveChanges()
{
    if (!SQLMemo->document()->isModified())
        return true;
    switch (MessageDlg(QStringLiteral("Änderungen in Textdatei speichern ?"), mtConfirmation, mbYesNoCancel, 0)) {
    case mrYes:
        return Save();
    case mrNo:
        return true;
    default:
        return false;
    }
}

void TSQLAbfrageForm::setFileName(const QString &path)
{
    const QFileInfo info(path);
    m_fileName = info.fileName();
    sqlAbfrageLastFolder() = info.absolutePath() + u'/';
    setWindowTitle(QStringLiteral("SQL Abfrage - ") + m_fileName);
}

bool TSQLAbfrageForm::OpenFile()
{
    if (!askSaveChanges())
        return false;
    QString path;
    if (ChooseFile) {
        path = ChooseFile(false, m_defaultFolder);
    } else {
        QFileDialog dialog(this, QStringLiteral("Öffnen"), m_defaultFolder, sqlAbfrageFilter);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (ShowModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().constFirst();
    }
    return !path.isEmpty() && LoadFile(path);
}

bool TSQLAbfrageForm::LoadFile(const QString &path)
{
    QString text;
    try {
        if (QFileInfo(path).size() > MaxSqlFileSize)
            throw EInOutError(QStringLiteral("Die Datei \"") + path + QStringLiteral("\" ist zu groß für eine SQL-Abfrage (mehr als ")
                              + QString::number(MaxSqlFileSize / 1024) + QStringLiteral(" KB)."));
        // Text that is no UTF-8 is read as Windows-1252: every byte stays a character.
        text = ReadTextFile(path);
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
        return false;
    }
    SQLMemo->setPlainText(SqlTextLines(text).join(u'\n'));
    SQLMemo->document()->setModified(false);
    setFileName(path);
    return true;
}

bool TSQLAbfrageForm::writeTo(const QString &path)
{
    try {
        QString text = SQLMemo->toPlainText();
        if (!text.isEmpty())
            text += u'\n';
        WriteTextFile(path, text);
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
        return false;
    }
    setFileName(path);
    SQLMemo->document()->setModified(false);
    return true;
}

bool TSQLAbfrageForm::Save()
{
    if (m_fileName == QLatin1String("unbenannt"))
        return SaveAs();
    return writeTo(sqlAbfrageLastFolder() + m_fileName);
}

bool TSQLAbfrageForm::SaveAs()
{
    QString path;
    if (ChooseFile) {
        path = ChooseFile(true, m_defaultFolder);
    } else {
        QFileDialog dialog(this, QStringLiteral("SQL-Abfrage speichern"), m_defaultFolder, sqlAbfrageFilter);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("SQL"));
        if (ShowModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().constFirst();
    }
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".SQL");
    return writeTo(path);
}

bool TSQLAbfrageForm::LoadCurrentSql()
{
    TAdminToolsHost *host = TAdminToolsHostScope::Current();
    if (!host || !askSaveChanges())
        return false;
    SQLMemo->setPlainText(host->CurrentSql().join(u'\n'));
    SQLMemo->document()->setModified(false);
    return true;
}

bool TSQLAbfrageForm::confirmDeletion()
{
    Beep();
    if (MessageDlg(QStringLiteral("ACHTUNG: Die SQL-Anweisungen DELETE und DROP löschen Datensätze bzw. ganze Tabellen aus "
                                  "der Datenbank. Soll die Anweisung ausgeführt werden ?"),
                   mtWarning, TMsgDlgButtons{mbYes, mbNo}, 0)
        != mrYes)
        return false;
    const QString caption = QStringLiteral("DELETE-Anweisung bestätigen");
    const QString prompt = QStringLiteral("Bestätigen Sie mit \"JA\"");
    QString answer = QStringLiteral("NEIN");
    bool ok = false;
    if (InputQuery) {
        ok = InputQuery(caption, prompt, answer);
    } else {
        QInputDialog dialog(this);
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(answer);
        dialog.setOkButtonText(QStringLiteral("OK"));
        dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
        ok = ShowModal(dialog) == QDialog::Accepted;
        answer = dialog.textValue();
    }
    return ok && answer.compare(QLatin1String("JA"), Qt::CaseInsensitive) == 0;
}

namespace {

// What a user without administrator rights hears about a statement refused.
QString SqlRefusedMessage(const QString &sql)
{
    if (SqlDeletesData(sql))
        return QStringLiteral("Anweisungen DROP und DELETE dürfen nur vom Administrator ausgeführt werden!");
    const QString kind = SqlStatementKind(sql);
    if (kind == QLatin1String("SELECT"))
        return QStringLiteral("Ohne Administratorrechte darf nur eine einzelne SELECT-Anweisung ausgeführt werden!");
    return QStringLiteral("Die Anweisung %1 darf nur vom Administrator ausgeführt werden! "
                          "Ohne Administratorrechte darf nur eine einzelne SELECT-Anweisung ausgeführt werden.")
        .arg(kind);
}

} // namespace

bool TSQLAbfrageForm::confirmChange(const QString &kind)
{
    return MessageDlg(QStringLiteral("Die Anweisung %1 ändert die Datenbank. Soll die Anweisung ausgeführt werden ?").arg(kind),
                      mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
        == mrYes;
}

bool TSQLAbfrageForm::Execute()
{
    QStringList lines = SQLMemo->toPlainText().split(u'\n');
    while (!lines.isEmpty() && lines.constFirst().trimmed().isEmpty())
        lines.removeFirst();
    const QString sql = lines.join(u'\n');
    const bool deletes = SqlDeletesData(sql);
    const QString kind = SqlStatementKind(sql);
    const bool changes = kind != QLatin1String("SELECT") && !kind.isEmpty();
    int mode = 0;
    bool expand = true;
    if (!IsAdmin) {
        // Without administrator rights one SELECT runs as written: a
        // placeholder could run statements of its own when expanded.
        if (deletes || !IsSingleSelectStatement(sql)) {
            MessageDlg(SqlRefusedMessage(sql), mtError, TMsgDlgButtons{mbOK}, 0);
            return false;
        }
        mode = 1;
        expand = false;
    } else if (deletes) {
        if (!confirmDeletion())
            return false;
    } else if (changes && !confirmChange(kind)) {
        return false;
    }
    TAdminToolsHost *host = TAdminToolsHostScope::Current();
    if (!host)
        return false;
    const bool modified = SQLMemo->document()->isModified();
    const int rows = host->RunQuery(lines, mode, expand, m_fileName);
    SQLMemo->document()->setModified(modified);
    static const QStringList rowKinds{QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("INSERT"),
                                      QStringLiteral("MERGE"), QStringLiteral("REPLACE")};
    if (rowKinds.contains(kind) && rows >= 0)
        MessageDlg(rows == 1 ? QStringLiteral("Die Anweisung %1 hat 1 Datensatz geändert.").arg(kind)
                             : QStringLiteral("Die Anweisung %1 hat %2 Datensätze geändert.").arg(kind).arg(rows),
                   mtInformation, TMsgDlgButtons{mbOK}, 0);
    return true;
}

void TSQLAbfrageForm::ExecuteAndClose()
{
    if (!Execute())
        return;
    m_closing = true;
    done(QDialog::Accepted);
    m_closing = false;
}
