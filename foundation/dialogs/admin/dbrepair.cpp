// The maintenance dialog (see dbrepair.h).
#include "foundation/dialogs/admin/dbrepair.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/shell/lockedfile.h"
#include "platform/shell/trash.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

class TRepairWaitCursor
{
public:
    TRepairWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TRepairWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TFormDbRepair::TFormDbRepair(TDModul &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormDbRepair"));
    setWindowTitle(QStringLiteral("Datenbankpflege"));
    CBRepair = new QCheckBox(QStringLiteral("Paradox-Tabellen komprimieren"), this);
    CBFtiUpdate = new QCheckBox(QStringLiteral("Volltextindex aktualisieren"), this);
    CBFtiUpdate->setToolTip(QStringLiteral("Volltextindex der Dokumentdateien bei Bedarf aktualisieren"));
    CBDelTempFiles = new QCheckBox(QStringLiteral("Temporäre Dateien löschen"), this);
    CBDelTempFiles->setToolTip(QStringLiteral("Löscht nicht mehr benötigte Dateien"));
    for (QCheckBox *box : {CBRepair, CBFtiUpdate, CBDelTempFiles}) {
        box->setChecked(true);
        connect(box, &QCheckBox::clicked, this, [this] { CBOptionsClick(); });
    }
    LabelHinweis = new QLabel(QStringLiteral("Hinweis: Beenden Sie alle anderen Quarvo- Sitzungen bevor Sie auf Starten klicken."), this);
    LabelHinweis->setWordWrap(true);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setToolTip(QStringLiteral("Status der Bearbeitung"));
    ProgressBar->setRange(0, 1);
    ProgressBar->setValue(0);
    LabelTableName = new QLabel(this);
    LabelTableName->hide();
    BtnExecute = new QPushButton(QStringLiteral("S&tarten"), this);
    BtnStop = new QPushButton(QStringLiteral("Sto&p"), this);
    BtnStop->hide();
    BtnClose = new QPushButton(QStringLiteral("&Schließen"), this);
    connect(BtnExecute, &QPushButton::clicked, this, [this] { BtnExecuteClick(); });
    connect(BtnStop, &QPushButton::clicked, this, [this] { BtnStopClick(); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *jobs = new QVBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(CBRepair), static_cast<QWidget *>(CBFtiUpdate),
                       static_cast<QWidget *>(CBDelTempFiles), static_cast<QWidget *>(LabelHinweis)})
        jobs->addWidget(w);
    jobs->addStretch();
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {BtnExecute, BtnStop, BtnClose})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(jobs, 1);
    top->addLayout(buttons);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(LabelTableName);
    main->addWidget(ProgressBar);
    resize(460, 220);

    m_docStandard = m_dm.DatabaseDoc.Connected() && m_dm.DatabaseDoc.driverKind() == TDriverKind::Standard;
    m_applStandard = m_dm.DatabaseAppl.Connected() && m_dm.DatabaseAppl.driverKind() == TDriverKind::Standard;
    CBRepair->setEnabled(m_docStandard || m_applStandard);
    CBFtiUpdate->setEnabled(CurrCfg.FtiCreateMode == 2);
    CBRepair->setChecked(CBRepair->isEnabled());
    CBFtiUpdate->setChecked(CBFtiUpdate->isEnabled());
    CBOptionsClick();
}

void TFormDbRepair::CBOptionsClick()
{
    BtnExecute->setEnabled(CBRepair->isChecked() || CBFtiUpdate->isChecked() || CBDelTempFiles->isChecked());
    LabelHinweis->setVisible(CBRepair->isChecked());
}

void TFormDbRepair::BtnStopClick()
{
    m_stop = MessageDlg(QStringLiteral("Abbrechen?"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes;
}

bool TFormDbRepair::stopRequested()
{
    QApplication::processEvents();
    return m_stop;
}

void TFormDbRepair::setRunning(bool running)
{
    BtnClose->setEnabled(!running);
    BtnStop->setVisible(running);
    BtnExecute->setVisible(!running);
    LabelTableName->setVisible(running);
}

void TFormDbRepair::BtnExecuteClick()
{
    m_stop = false;
    writeErrorLogQuietly(QStringLiteral("Datenbankpflege gestartet"));
    const bool repair = CBRepair->isChecked() && CBRepair->isEnabled();
    const bool fti = CBFtiUpdate->isChecked() && CBFtiUpdate->isEnabled();
    const bool temp = CBDelTempFiles->isChecked();
    if (fti)
        m_dm.Host().ShowAllDocuments();   // the window's "all documents" before the full-text job
    int maximum = 0;
    if (repair && m_docStandard)
        maximum += 32;
    if (repair && m_applStandard)
        maximum += 16;
    if (fti && m_dm.DokSQL.Active())
        maximum += m_dm.DokSQL.RecordCount();
    if (temp)
        maximum += 10;
    ProgressBar->setRange(0, qMax(1, maximum));
    ProgressBar->setValue(0);
    LabelTableName->clear();
    setRunning(true);
    TRepairWaitCursor wait;
    struct TEnd
    {
        TFormDbRepair *form;
        ~TEnd() { form->setRunning(false); }
    } end{this};
    try {
        if (repair && m_docStandard) {
            const QString folder = m_dm.DatabaseDoc.folder();
            // DOCUMENT.DB also holds the versions, the protocol, the tasks,
            // the texts and the counters: its datasets all close.
            repairTable(m_dm.DatabaseDoc, folder, QStringLiteral("DOCUMENT"),
                        {&m_dm.DokSQL, &m_dm.QueryDocVers, &m_dm.QueryDocPrtcl, &m_dm.QueryToDo, &m_dm.QueryBlobs, &m_dm.TableID});
            ProgressBar->setValue(qMin(ProgressBar->maximum(), ProgressBar->value() + 4));
            if (stopRequested())
                return;
            const QList<QPair<QString, QList<TDataSet *>>> others{
                {QStringLiteral("DOCVERS"), {&m_dm.QueryDocVers}},
                {QStringLiteral("FTIWORD"), {&m_dm.QueryFtiWord}},
                {QStringLiteral("FTIWID"), {&m_dm.QueryFtiID}},
                {QStringLiteral("DOCPRTCL"), {&m_dm.QueryDocPrtcl}},
                {QStringLiteral("TODO"), {&m_dm.QueryToDo}},
                {QStringLiteral("TEMPDOC"), {&m_dm.TableTmp}}};
            for (const auto &table : others) {
                repairTable(m_dm.DatabaseDoc, folder, table.first, table.second);
                if (stopRequested())
                    return;
            }
        }
        if (repair && m_applStandard) {
            const QString folder = m_dm.DatabaseAppl.folder();
            const QList<TDataSet *> appl{&m_dm.ApplTable, &m_dm.ApplCmdTable, &m_dm.FileExtTable, &m_dm.TemplateTable};
            for (const QString &table : {QStringLiteral("APPL"), QStringLiteral("APPLCMD"), QStringLiteral("APPLEXT"),
                                         QStringLiteral("TEMPLATE")}) {
                repairTable(m_dm.DatabaseAppl, folder, table, appl);
                if (stopRequested())
                    return;
            }
        }
        if (fti) {
            BtnStop->setEnabled(false);
            LabelTableName->setText(QStringLiteral("Volltextindex aktualisieren..."));
            m_dm.UpdateFtiOfAllFiles(ProgressBar);
            BtnStop->setEnabled(true);
            if (stopRequested())
                return;
        }
        if (temp) {
            LabelTableName->setText(QStringLiteral("Temporäre Dateien löschen: ..."));
            const QString folder = TempPath.isEmpty() ? TempFolder() : IncludeTrailingPathDelimiter(TempPath);
            const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
            bool first = true;
            for (const QString &entry : entries) {
                DeleteTempEntry(entry);
                if (first) {
                    ProgressBar->setValue(qMin(ProgressBar->maximum(), ProgressBar->value() + 3));
                    first = false;
                } else if (stopRequested()) {
                    return;
                }
            }
            LabelTableName->clear();
        }
        ProgressBar->setValue(ProgressBar->maximum());
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
    }
}

void TFormDbRepair::repairTable(TDatabase &db, const QString &folder, const QString &table, const QList<TDataSet *> &dataSets)
{
    const QString file = IncludeTrailingPathDelimiter(folder) + table + QStringLiteral(".DB");
    LabelTableName->setText(fontMetrics().elidedText(file, Qt::ElideMiddle, qMax(100, LabelTableName->width())));
    repaint();
    // A name without a file of its own (a table of DOCUMENT.DB, TEMPDOC in the
    // private folder) is skipped as a missing file.
    if (QFileInfo(file).isFile()) {
        QList<TDataSet *> wasOpen;
        for (TDataSet *ds : dataSets)
            if (ds->Active()) {
                wasOpen << ds;
                ds->Close();
            }
        try {
            packTable(db, table);
        } catch (const Exception &) {
            MessageDlg(QStringLiteral("Tabelle ") + table + QStringLiteral(" konnte nicht gepflegt werden."), mtWarning,
                       TMsgDlgButtons{mbOK}, 0);
        }
        for (TDataSet *ds : wasOpen) {
            try {
                ds->Open();
            } catch (const Exception &e) {
                writeErrorLogQuietly(QStringLiteral("Datenbankpflege: ") + e.message());
            }
        }
    }
    if (!Now.isValid())
        QThread::msleep(200);
    ProgressBar->setValue(qMin(ProgressBar->maximum(), ProgressBar->value() + 4));
}

bool TFormDbRepair::packTable(TDatabase &db, const QString &name)
{
    for (;;) {
        try {
            db.PackTable(name);
            return true;
        } catch (const EDBEngineError &e) {
            if (e.firstCode() != DBIERR_LOCKED)
                throw;
            if (MessageDlg(QStringLiteral("Datenbank \"%1\" ist in Gebrauch.\nBeenden Sie alle %2-Sitzungen und andere "
                                          "Programme, die auf die Datenbanken zugreifen!")
                               .arg(name, ProductName),
                           mtError, TMsgDlgButtons{mbOK, mbCancel}, 0)
                != mrOk)
                return false;
        }
    }
}

bool TFormDbRepair::DeleteTempEntry(const QString &name)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    const QString folder = TempPath.isEmpty() ? TempFolder() : IncludeTrailingPathDelimiter(TempPath);
    const QString path = folder + name;
    const QFileInfo info(path);
    // A link is never followed out of the folder, nor judged by what it points to.
    if (info.isSymLink())
        return false;
    if (info.isDir()) {
        if (SameFileName(IncludeTrailingPathDelimiter(path), m_dm.Session().PrivateDir()))
            return false;
        if (shell::isFileLocked(IncludeTrailingPathDelimiter(path) + TDModul::PrivateFolderLockName()))
            return false;   // a running instance's folder
    }
    const QDateTime now = Now.isValid() ? Now : QDateTime::currentDateTime();
    if (!info.lastModified().isValid() || info.lastModified() >= now.addDays(-2))
        return false;
    LabelTableName->setText(QStringLiteral("Temporäre Dateien löschen: ") + name);
    repaint();
    return shell::moveToTrash(path);
}
