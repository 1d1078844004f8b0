// The test-mode monitor (see sqlmoni.h).
#include "foundation/dialogs/admin/sqlmoni.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/scopeguard.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSQLMoniForm::TSQLMoniForm(TDModul &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("SQLMoniForm"));
    setWindowTitle(QStringLiteral("System-Testmodus"));
    setModal(false);
    VorneCheckBox = new QCheckBox(QStringLiteral("Vordergrund"));
    VorneCheckBox->setObjectName(QStringLiteral("VorneCheckBox"));
    VorneCheckBox->setChecked(true);
    AktBtn = new QPushButton(QStringLiteral("Aktualisieren"));
    AktBtn->setObjectName(QStringLiteral("AktBtn"));
    SucheAnzEdit = new QLineEdit;
    SucheAnzEdit->setObjectName(QStringLiteral("SucheAnzEdit"));
    SucheAnzEdit->setReadOnly(true);
    RecordCountLabel = new QLabel(QStringLiteral("Record Count"));
    RecordCountLabel->setObjectName(QStringLiteral("RecordCountLabel"));
    SQLStrMemo = new QPlainTextEdit;
    SQLStrMemo->setObjectName(QStringLiteral("SQLStrMemo"));
    SQLStrMemo->setReadOnly(true);
    ModifyLabel = new QLabel;
    ModifyLabel->setObjectName(QStringLiteral("ModifyLabel"));
    DatenLabel = new QLabel(QStringLiteral("Dokument"));
    DatenLabel->setObjectName(QStringLiteral("DatenLabel"));
    DoktypLabel = new QLabel(QStringLiteral("Applikation"));
    DoktypLabel->setObjectName(QStringLiteral("DoktypLabel"));

    auto *top = new QHBoxLayout;
    top->addWidget(VorneCheckBox);
    top->addStretch();
    top->addWidget(AktBtn);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Such-Durchläufe"), SucheAnzEdit);
    auto *sqlHead = new QHBoxLayout;
    sqlHead->addWidget(new QLabel(QStringLiteral("SQL-Suchstring:")));
    sqlHead->addStretch();
    sqlHead->addWidget(ModifyLabel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(form);
    layout->addWidget(RecordCountLabel);
    layout->addLayout(sqlHead);
    layout->addWidget(SQLStrMemo, 1);
    layout->addWidget(DatenLabel);
    layout->addWidget(DoktypLabel);
    resize(420, 320);
    SetInFront(true);
    connect(AktBtn, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(VorneCheckBox, &QCheckBox::toggled, this, [this](bool on) { SetInFront(on); });
}

void TSQLMoniForm::SetInFront(bool inFront)
{
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, inFront);
    if (shown)
        show();
}

void TSQLMoniForm::ShowSearch(int searchCount, const QStringList &sql, bool requestLive)
{
    SucheAnzEdit->setText(QString::number(searchCount));
    SQLStrMemo->setPlainText(sql.join(u'\n'));
    ModifyLabel->setText(requestLive ? QStringLiteral("RequestLive") : QStringLiteral("Nur Lesen"));
}

void TSQLMoniForm::Refresh()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = onScopeExit([] { QApplication::restoreOverrideCursor(); });
    try {
        const bool docOpen = m_dm.DokSQL.Active() && !m_dm.DokSQL.IsEmpty();
        DatenLabel->setText(docOpen ? m_dm.DokSQL.FieldByName(QStringLiteral("DOCID"))->AsString() : QString());
        const bool applOpen = m_dm.ApplTable.Active() && !m_dm.ApplTable.IsEmpty();
        DoktypLabel->setText(applOpen ? m_dm.ApplTable.FieldByName(QStringLiteral("APPLNAME"))->AsString() : QString());
        RecordCountLabel->setText(QStringLiteral("Record Count: ")
                                  + QString::number(m_dm.DokSQL.Active() ? m_dm.DokSQL.RecordCount() : 0));
    } catch (const Exception &e) {
        RecordCountLabel->setText(e.message());
    }
}
