// The text window and the macro monitor (infoform.h).
#include "mainwindow/common/infoform.h"
#include "bars/bar.h"
#include "bars/barbutton.h"
#include "bars/barmanager.h"
#include "bars/itemlinks.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/textcodec.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScopeGuard>
#include <QStandardPaths>

TInfoForm::TInfoForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InfoForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(600, 400);
    InfoMemo = new QPlainTextEdit(this);
    InfoMemo->setObjectName(QStringLiteral("InfoMemo"));
    InfoMemo->setReadOnly(true);
    InfoMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    InfoMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    InfoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_barManager = new TuxBarManager(this, QStringLiteral("uxBarManager1"));
    TuxBarManager &m = *m_barManager;
    m.Categories().Add(QStringLiteral("Datei"));
    const auto button = [&m](const char *name, const char *caption, std::function<void()> click) {
        auto *b = new TuxBarButton(&m);
        b->SetName(QString::fromLatin1(name));
        b->SetCategory(0);
        b->SetCaption(QString::fromUtf8(caption));
        b->SetPaintStyle(psCaption);
        if (click)
            b->OnClick = [click = std::move(click)](TObject *) { click(); };
        return b;
    };
    uxBarBtnClose = button("uxBarBtnClose", "Schließen", [this] { close(); });
    uxBarBtnOpen = button("uxBarBtnOpen", "Öffnen...", {});
    uxBarBtnOpen->SetEnabled(false);
    uxBarBtnSave = button("uxBarBtnSave", "Speichern...", [this] { Save(); });
    uxBarBtnPrint = button("uxBarBtnPrint", "Drucken...", [this] { Print(); });
    uxBarBtnClear = button("uxBarBtnClear", "Löschen", [this] { InfoMemo->clear(); });
    TuxBar *bar = m.Bars()->Add();
    bar->SetCaption(QStringLiteral("Datei"));
    bar->SetName(QStringLiteral("Datei"));
    bar->AllowCustomizing = false;
    bar->SetAllowQuickCustomizing(false);
    bar->SetDockingStyle(dsTop);
    for (TuxBarButton *b : {uxBarBtnClose, uxBarBtnOpen, uxBarBtnSave, uxBarBtnPrint})
        bar->ItemLinks()->Add()->SetItem(b);
    bar->SetVisible(true);

    PopupMemo = new QMenu(this);
    PopupMemo->setObjectName(QStringLiteral("PopupMemo"));
    PopupMemo->addAction(QStringLiteral("Öffnen..."))->setEnabled(false);
    PopupMemo->addAction(QStringLiteral("Speichern..."), this, [this] { Save(); });
    PopupMemo->addAction(QStringLiteral("Drucken..."), this, [this] { Print(); });
    PopupMemo->addSeparator();
    PopupMemo->addAction(QStringLiteral("Löschen"), this, [this] { InfoMemo->clear(); });
    PopupMemo->addSeparator();
    PopupMemo->addAction(QStringLiteral("Schließen"), this, [this] { close(); });

    connect(InfoMemo, &QPlainTextEdit::textChanged, this, [this] { uxBarBtnSave->SetEnabled(true); });
    uxBarBtnSave->SetEnabled(false);
}

TInfoForm::~TInfoForm()
{
    delete m_barManager;
}

void TInfoForm::AddSeparatorLine(TInfoForm &window, int n)
{
    window.InfoMemo->appendPlainText(QString());
    window.InfoMemo->appendPlainText(QString(n, u'-'));
    window.InfoMemo->appendPlainText(QString());
}

void TInfoForm::SaveToFile(const QString &fileName)
{
    QString text = InfoMemo->toPlainText();
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    WriteTextFile(fileName, text);
    m_saved = true;
    uxBarBtnSave->SetEnabled(false);
}

bool TInfoForm::Save()
{
    QString target = FileName;
    if (target.isEmpty()) {
        QFileDialog dialog(this, QStringLiteral("Datei speichern"),
                           QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                           QStringLiteral("Textdatei (*.txt)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        target = dialog.selectedFiles().constFirst();
    }
    try {
        SaveToFile(target);
    } catch (const Exception &e) {
        MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    return true;
}

void TInfoForm::Print()
{
    repaint();
    try {
        PrintTextLinesWithDialog(this, InfoMemo->toPlainText().split(u'\n'), InfoMemo->font());
    } catch (const Exception &e) {
        MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
    }
}

void TInfoForm::ShowAsMacroMonitor()
{
    setWindowTitle(QStringLiteral("Makro-Monitor"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->geometry().height() : 768;
    setGeometry(0, screenHeight - 200, 600, 200);
    m_askOnClose = false;
    InfoMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    // Once: a window shown as the monitor again keeps its one connection.
    if (!m_macroMonitor)
        connect(InfoMemo, &QWidget::customContextMenuRequested, this,
                [this](const QPoint &p) { PopupMemo->popup(InfoMemo->mapToGlobal(p)); });
    m_macroMonitor = true;
    for (int i = 0; i < m_barManager->Bars()->Count(); ++i)
        m_barManager->Bars()->GetItem(i)->SetVisible(false);
    setModal(false);
    show();
    layoutClient();
}

void TInfoForm::AddLine(const QString &line)
{
    InfoMemo->appendPlainText(line);
}

void TInfoForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        uxBarBtnSave->SetEnabled(false);
        m_saved = false;
    }
    layoutClient();
}

void TInfoForm::closeEvent(QCloseEvent *event)
{
    if (m_askOnClose && uxBarBtnSave->Enabled()) {
        const int answer = MessageDlg(QStringLiteral("Änderungen Speichern ?"), mtConfirmation,
                                      TMsgDlgButtons{mbYes, mbNo, mbCancel}, 0);
        if (answer == mrCancel || (answer == mrYes && !Save())) {
            event->ignore();
            return;
        }
    }
    QDialog::closeEvent(event);
}

void TInfoForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutClient();
}

void TInfoForm::layoutClient()
{
    const QMargins docks = m_barManager->DockMargins();
    InfoMemo->setGeometry(docks.left(), docks.top(), qMax(0, width() - docks.left() - docks.right()),
                          qMax(0, height() - docks.top() - docks.bottom()));
}

void PrintTextLines(QPrinter &printer, const QStringList &lines, const QFont &font)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(QStringLiteral("E/A-Fehler: Der Drucker konnte nicht geöffnet werden."));
    painter.setFont(font);
    const QFontMetrics metrics(painter.font(), &printer);
    const int lineHeight = metrics.lineSpacing();
    const QRect page = painter.viewport();
    int y = lineHeight;   // an empty first line
    for (const QString &line : lines) {
        if (y + lineHeight > page.height()) {
            if (!printer.newPage())
                throw Exception(QStringLiteral("E/A-Fehler: Die Seite konnte nicht gedruckt werden."));
            y = 0;
        }
        painter.drawText(0, y + metrics.ascent(), line);
        y += lineHeight;
    }
    if (!painter.end())
        throw Exception(QStringLiteral("E/A-Fehler beim Drucken."));
}

void PrintTextLinesWithDialog(QWidget *parent, const QStringList &lines, const QFont &font)
{
    QPrinter printer;
    QPrintDialog dialog(&printer, parent);
    if (ShowModal(dialog) != QDialog::Accepted)
        return;
    PrintTextLines(printer, lines, font);
}
