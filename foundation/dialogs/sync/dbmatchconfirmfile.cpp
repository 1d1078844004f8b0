// The file question of a synchronisation (see dbmatchconfirmfile.h).
#include "foundation/dialogs/sync/dbmatchconfirmfile.h"
#include "foundation/base/apitools.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TFormDBMatchConfirmFile::TFormDBMatchConfirmFile(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDBMatchConfirmFile"));
    setWindowTitle(QStringLiteral("Gültige Datei festlegen"));
    const auto radio = [this](const char *name, const QString &text) {
        auto *r = new QRadioButton(text, this);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    RBOpenedDB = radio("RBOpenedDB", QStringLiteral("Datei der ge&öffneten Dokumentdatenbank:"));
    RBSyncDB = radio("RBSyncDB", QStringLiteral("Datei der &Synchrondatenbank:"));
    RBNewFile = radio("RBNewFile", QStringLiteral("Die &neuere Datei"));
    RBDontCopy = radio("RBDontCopy", QStringLiteral("Datei nich&t synchronisieren"));
    RBOpenedDB->setChecked(true);
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        e->setMinimumWidth(360);
        return e;
    };
    EditOpenedDB = edit("EditOpenedDB");
    EditSyncDB = edit("EditSyncDB");
    const auto info = [this](const char *name, QLineEdit *file) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(QStringLiteral("i"));
        b->setToolTip(QStringLiteral("Datei-Eigenschaften"));
        connect(b, &QToolButton::clicked, this, [file] { ShowFilePropertiesDialog(file->toolTip()); });
        return b;
    };
    BtnInfoOpenedDB = info("BtnInfoOpenedDB", EditOpenedDB);
    BtnInfoSyncDB = info("BtnInfoSyncDB", EditSyncDB);
    const auto button = [this](const char *name, const QString &text, int result) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    BtnOk = button("BtnOk", QStringLiteral("&OK"), mrOk);
    BtnOk->setDefault(true);
    BtnAll = button("BtnAll", QStringLiteral("A&lle"), mrAll);
    BtnAll->setToolTip(QStringLiteral("Alle übernehmen"));
    BtnCancel = button("BtnCancel", QStringLiteral("&Abbrechen"), mrCancel);

    auto *grid = new QGridLayout;
    grid->addWidget(RBOpenedDB, 0, 0, 1, 2);
    grid->addWidget(EditOpenedDB, 1, 0);
    grid->addWidget(BtnInfoOpenedDB, 1, 1);
    grid->addWidget(RBSyncDB, 2, 0, 1, 2);
    grid->addWidget(EditSyncDB, 3, 0);
    grid->addWidget(BtnInfoSyncDB, 3, 1);
    grid->addWidget(RBNewFile, 4, 0, 1, 2);
    grid->addWidget(RBDontCopy, 5, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnAll);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Welche Datei möchten Sie übernehmen?"), this));
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

int TFormDBMatchConfirmFile::choice() const
{
    if (RBOpenedDB->isChecked())
        return 1;
    if (RBSyncDB->isChecked())
        return 2;
    if (RBNewFile->isChecked())
        return 3;
    return 4;
}

int TFormDBMatchConfirmFile::Ask(const QString &openedFile, const QString &syncFile)
{
    if (m_applyToAll)
        return m_lastChoice;
    const auto show = [](QLineEdit *e, const QString &file) {
        // Shortened to the field, the whole name as hint.
        e->setText(QFontMetrics(e->font()).elidedText(file, Qt::ElideMiddle, e->width() > 100 ? e->width() - 8 : 360));
        e->setToolTip(file);
    };
    show(EditOpenedDB, openedFile);
    show(EditSyncDB, syncFile);
    for (;;) {
        const int result = ShowModal(*this);
        if (result == mrAll) {
            if (MessageDlg(QStringLiteral("Soll die Auswahl für alle zu synchronisierenden Dateien übernommen werden?"),
                           mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbHelp}, 5682)
                != mrYes)
                continue;
            m_applyToAll = true;
        } else if (result != mrOk) {
            if (MessageDlg(QStringLiteral("Möchten Sie die Synchronisierung abbrechen?"), mtConfirmation,
                           TMsgDlgButtons{mbYes, mbNo, mbHelp}, 5683)
                != mrYes)
                continue;
            return 0;
        }
        m_lastChoice = choice();
        return m_lastChoice;
    }
}
