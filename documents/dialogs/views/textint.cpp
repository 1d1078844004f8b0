// The built-in word processor (textint.h): the window, its binding to the
// text field, saving, export, printing and dropped files. The bars and the
// format commands are in textint_bars.cpp.
#include "documents/dialogs/views/textint.h"
#include "documents/dialogs/views/rtfqtdoc.h"
#include "documents/dialogs/views/textruler.h"
#include "bars/bar.h"
#include "bars/barcolorcombos.h"
#include "bars/barbutton.h"
#include "bars/barmanager.h"
#include "bars/dockcontrol.h"
#include "foundation/base/globals.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/textcodec.h"
#include "platform/shell/regularfile.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>

std::function<void(QPrinter &)> &TextPrinterSetup()
{
    static std::function<void(QPrinter &)> setup;
    return setup;
}

TFormQvText::TFormQvText(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormQvText"));
    setWindowTitle(QStringLiteral("Quarvo Textverarbeitung"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAcceptDrops(true);
    resize(640, 480);

    m_client = new QWidget(this);
    auto *layout = new QVBoxLayout(m_client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_ruler = new TTextRuler(m_client);
    m_editor = new QTextEdit(m_client);
    m_editor->setObjectName(QStringLiteral("Editor"));
    m_editor->setTabChangesFocus(false);
    m_editor->setAcceptDrops(false);   // files dropped on the text go to the window
    m_editor->document()->setDocumentMargin(6);   // the text 6 pixels inside the edit area
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    m_editor->document()->setDefaultFont(font);
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_ruler);
    layout->addWidget(m_editor, 1);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QLabel(status);
        if (i < 2)
            m_status[i]->setMinimumWidth(i == 0 ? 170 : 70);
        status->addWidget(m_status[i], i == 2 ? 1 : 0);
    }
    status->setFixedHeight(22);

    m_ruler->OnIndentsChanged = [this](int first, int left, int right) {
        applyIndents(first, left, right);
        UpdateFormatControls();
    };
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, [this] { UpdateFormatControls(); });
    connect(m_editor, &QTextEdit::selectionChanged, this, [this] { UpdateFormatControls(); });
    connect(m_editor, &QTextEdit::textChanged, this, [this] { textChanged(); });
    connect(m_editor, &QTextEdit::undoAvailable, this, [this] { updateEditCommands(); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { updatePaste(); });

    buildBars();
    if (!ComponentSettingsKey.isEmpty()) {
        try {
            m_barManager->LoadFromRegistry(ComponentSettingsKey + QStringLiteral("FormQvText.MainMenu"));
        } catch (const Exception &e) {
            writeErrorLogQuietly(QStringLiteral("Textverarbeitung: Menü nicht geladen: ") + e.message());
        }
    }
    connect(m_editor, &QWidget::customContextMenuRequested, this, [this](const QPoint &) { popupEditorMenu(); });
    UpdateFormatControls();
    updateEditCommands();
    updatePaste();
}

TFormQvText::~TFormQvText()
{
    if (m_barManager && !ComponentSettingsKey.isEmpty()) {
        try {
            m_barManager->SaveToRegistry(ComponentSettingsKey + QStringLiteral("FormQvText.MainMenu"));
        } catch (const Exception &e) {
            writeErrorLogQuietly(QStringLiteral("Textverarbeitung: Menü nicht gespeichert: ") + e.message());
        }
    }
    // A row appended or edited for the text and never saved goes again.
    if (m_dataSet && m_ownsEditState && (m_dataSet->State() == dsInsert || m_dataSet->State() == dsEdit)) {
        try {
            m_dataSet->Cancel();
        } catch (const Exception &) {
        }
    }
    delete m_barManager;
    m_barManager = nullptr;
}

void TFormQvText::OpenRtfText(TQuery &documentQuery, TQuery &blobQuery)
{
    if (documentQuery.FindField(QStringLiteral("RTFTEXT"))) {
        BindField(documentQuery, QStringLiteral("RTFTEXT"));
        return;
    }
    const TField *id = documentQuery.FindField(QStringLiteral("DOCID"));
    const int docId = id ? id->AsInteger() : 0;
    blobQuery.Close();
    blobQuery.SQL = QStringList{QStringLiteral("SELECT * FROM DOCBLOBS"), QStringLiteral("WHERE DOCID = ") + QString::number(docId)};
    blobQuery.Open();
    if (blobQuery.IsEmpty()) {
        blobQuery.Append();
        blobQuery.FieldByName(QStringLiteral("DOCID"))->setAsInteger(docId);
    } else {
        blobQuery.Edit();
    }
    BindField(blobQuery, QStringLiteral("RTFTEXT"));
    m_ownsEditState = true;
}

void TFormQvText::BindField(TDataSet &dataSet, const QString &fieldName)
{
    m_dataSet = &dataSet;
    m_fieldName = fieldName;
    m_ownsEditState = false;
    loadText();
}

void TFormQvText::SetPlainTextMode(bool on)
{
    if (m_plainText == on)
        return;
    m_plainText = on;
    m_editor->setAcceptRichText(!on);
    m_ruler->setVisible(!on);
    for (const char *name : {"Fett", "Kursiv", "Unterstrichen", "Linksbündig", "Zentriert", "Rechtsbündig", "Blocksatz",
                             "Absatzmarke", "Schriftart ändern..."})
        if (TuxBarButton *b = Command(QString::fromUtf8(name)))
            b->SetEnabled(!on);
    if (m_fontBox)
        m_fontBox->SetEnabled(!on);
    if (m_dataSet)
        loadText();
}

void TFormQvText::loadText()
{
    QScopedValueRollback<bool> loading(m_loading, true);
    const TField *field = m_dataSet ? m_dataSet->FindField(m_fieldName) : nullptr;
    if (!field || field->IsNull()) {
        m_editor->clear();
    } else if (m_plainText) {
        m_editor->setPlainText(field->AsString());
    } else {
        const Variant v = field->Value();
        const TRtfDocument rtf = v.type() == VarType::Bytes ? ReadRtf(v.toBytes()) : ReadRtf(v.toString());
        RtfToTextDocument(rtf, *m_editor->document());
    }
    m_editor->document()->clearUndoRedoStacks();
    m_savedText = currentFieldText();
    setModified(false);
    m_status[1]->clear();
}

QString TFormQvText::currentFieldText() const
{
    if (m_plainText)
        return m_editor->toPlainText();
    return QString::fromLatin1(WriteRtf(TextDocumentToRtf(*m_editor->document()), m_editor->document()->defaultFont().family()));
}

bool TFormQvText::SaveText()
{
    if (!m_dataSet)
        return true;
    try {
        TField *field = m_dataSet->FieldByName(m_fieldName);
        const bool wasEditing = m_dataSet->State() == dsEdit || m_dataSet->State() == dsInsert;
        if (!wasEditing)
            m_dataSet->Edit();
        const QString text = currentFieldText();
        field->setAsString(text);
        m_dataSet->Post();
        if (m_ownsEditState)
            m_dataSet->Edit();
        m_savedText = text;
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("Textverarbeitung: Text nicht gespeichert: ") + e.message());
        return false;
    }
    m_editor->document()->setModified(false);
    setModified(false);
    return true;
}

void TFormQvText::ExportToFile(const QString &fileName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const QByteArray bytes = m_plainText ? m_editor->toPlainText().toUtf8()
                                         : WriteRtf(TextDocumentToRtf(*m_editor->document()),
                                                    m_editor->document()->defaultFont().family());
    WriteBinaryFile(fileName, bytes);
}

bool TFormQvText::LoadDroppedFile(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const auto refuse = [](const QString &text) {
        MessageDlg(text, mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    };
    // Only a regular file is read: a FIFO would block, a link to a device
    // such as /dev/zero has no size and never ends.
    shell::TRegularFile file;
    switch (file.open(fileName)) {
    case shell::TFileKind::Missing:
        return refuse(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    case shell::TFileKind::NotRegular:
        return refuse(QStringLiteral("\"%1\" ist keine gewöhnliche Datei (%2) und wird nicht eingefügt; der Text bleibt unverändert.")
                          .arg(name, shell::fileKindText(fileName)));
    case shell::TFileKind::Regular: break;
    }
    // One byte more than allowed tells a file that grew since it was opened.
    QByteArray bytes;
    const bool read = file.size() <= MaxDroppedTextFileSize && file.read(MaxDroppedTextFileSize + 1, bytes);
    if (file.size() > MaxDroppedTextFileSize || bytes.size() > MaxDroppedTextFileSize)
        return refuse(QStringLiteral("Die Datei \"%1\" ist zu groß (%2 MB). Es können nur Dateien bis %3 MB eingefügt werden; "
                                     "der Text bleibt unverändert.")
                          .arg(name)
                          .arg(qMax<qint64>(file.size(), bytes.size()) / (1024 * 1024))
                          .arg(MaxDroppedTextFileSize / (1024 * 1024)));
    if (!read)
        return refuse(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    file.close();
    if (m_plainText)
        m_editor->setPlainText(DecodeText(bytes));
    else
        RtfToTextDocument(ReadRtf(bytes), *m_editor->document());
    m_editor->setFocus();
    setModified(true);
    return true;
}

void TFormQvText::PrintText(QPrinter &printer)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_editor->document()->print(&printer);
}

QString TFormQvText::StatusText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_status[panel]->text() : QString();
}

void TFormQvText::setModified(bool on)
{
    m_editor->document()->setModified(on);
    m_status[1]->setText(on ? QStringLiteral("Geändert") : QString());
    if (on)
        InternalTextModified = true;
    updateEditCommands();
}

void TFormQvText::textChanged()
{
    if (m_loading)
        return;
    setModified(m_editor->document()->isModified());
}

void TFormQvText::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const TField *name = m_dataSet ? m_dataSet->FindField(QStringLiteral("NAME")) : nullptr;
    if (name)
        setWindowTitle(name->AsString() + QStringLiteral(" - Textverarbeitung"));
    layoutClient();
    m_editor->setFocus();
    UpdateFormatControls();
    updatePaste();
}

void TFormQvText::closeEvent(QCloseEvent *event)
{
    if (m_editor->document()->isModified() && !SaveText()) {
        if (MessageDlg(QStringLiteral("Daten konnten nicht gespeichert werden! Fenster trotzdem schließen?"), mtError,
                       TMsgDlgButtons{mbYes, mbNo}, 0)
            != mrYes) {
            event->ignore();
            return;
        }
    }
    QDialog::closeEvent(event);
}

void TFormQvText::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutClient();
    UpdateFormatControls();
}

void TFormQvText::layoutClient()
{
    if (!m_barManager)
        return;
    m_barManager->AlignDockSites();
    const QMargins docks = m_barManager->DockMargins();
    const int top = docks.top(), left = docks.left(), right = width() - docks.right();
    int bottom = height() - docks.bottom();
    QWidget *status = findChild<QStatusBar *>(QStringLiteral("StatusBar"));
    const int statusHeight = status ? status->height() : 0;
    if (status)
        status->setGeometry(0, height() - statusHeight, width(), statusHeight);
    bottom = qMin(bottom, height() - statusHeight);
    m_client->setGeometry(left, top, qMax(0, right - left), qMax(0, bottom - top));
}

void TFormQvText::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFormQvText::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    LoadDroppedFile(urls.first().toLocalFile());
}

void TFormQvText::ExportWithDialog()
{
    const QString fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Exportieren"), QCoreApplication::applicationDirPath(),
                                                          QStringLiteral("Text Datei (*.TXT)"));
    if (fileName.isEmpty())
        return;
    ExportToFile(QFileInfo(fileName).suffix().isEmpty() ? fileName + QStringLiteral(".txt") : fileName);
}

void TFormQvText::printWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    if (ShowModal(dialog) != QDialog::Accepted)
        return;
    PrintText(printer);
}

// ---------------------------------------------------------------------------
// The executor's ways in

void ShowRtfTextEditor(TQuery &documentQuery, TQuery &blobQuery, const QString &verb, QWidget *parent)
{
    TFormQvText form(parent);
    form.OpenRtfText(documentQuery, blobQuery);
    if (verb.compare(QLatin1String("print"), Qt::CaseInsensitive) == 0) {
        QPrinter printer(QPrinter::HighResolution);
        const TField *name = documentQuery.FindField(QStringLiteral("NAME"));
        printer.setDocName(name ? name->AsString() : QString());
        if (TextPrinterSetup())
            TextPrinterSetup()(printer);
        form.PrintText(printer);
        return;
    }
    ShowModal(form);
}

void SaveRtfTextToFile(TQuery &documentQuery, TQuery &blobQuery, const QString &fileName)
{
    TFormQvText form;
    form.OpenRtfText(documentQuery, blobQuery);
    if (fileName.isEmpty())
        form.ExportWithDialog();
    else
        form.ExportToFile(fileName);
}
