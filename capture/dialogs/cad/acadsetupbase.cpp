// The page book and the helpers of the CAD set-up wizards (acadsetupbase.h).
#include "capture/dialogs/cad/acadsetupbase.h"
#include "documents/handling/doccommands.h"
#include "mainwindow/common/optionen.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/scopeguard.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QIcon>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QEventLoop>
#include <QTimer>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

void CadSetUp(bool &setting, const QString &menu)
{
    setting = true;
    WriteMachineSettings();
    if (TCadHost *host = TCadHostScope::Current())
        host->ShowCadMenu(menu);
}

TCadSetupForm::TCadSetupForm(TDModul &dm, const QString &caption, int helpContext, QWidget *parent)
    : QDialog(parent), m_dm(dm)
{
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    Notebook = new QStackedWidget(this);
    layout->addWidget(Notebook, 1);
    auto *buttons = new QHBoxLayout;
    BtnHelp = new QPushButton(QStringLiteral("Überblick"), this);
    BtnPrevPage = new QPushButton(QStringLiteral("<<  Zurück"), this);
    BtnNextPage = new QPushButton(QStringLiteral("Weiter  >>"), this);
    BtnOK = new QPushButton(QStringLiteral("Fertigstellen"), this);
    BtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    buttons->addWidget(BtnHelp);
    buttons->addStretch(1);
    for (QPushButton *b : {BtnPrevPage, BtnNextPage, BtnOK, BtnCancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    BtnNextPage->setDefault(true);
    connect(BtnPrevPage, &QPushButton::clicked, this, [this] { BtnPrevPageClick(); });
    connect(BtnNextPage, &QPushButton::clicked, this, [this] { BtnNextPageClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(BtnHelp, &QPushButton::clicked, this, [helpContext] { ShowHelpContext(helpContext); });
}

QVBoxLayout *TCadSetupForm::addPage(const QString &name)
{
    auto *page = new QWidget(Notebook);
    page->setObjectName(name);
    Notebook->addWidget(page);
    return new QVBoxLayout(page);
}

QLabel *TCadSetupForm::wrappedLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

QString TCadSetupForm::PageName() const
{
    return Notebook->currentWidget() ? Notebook->currentWidget()->objectName() : QString();
}

void TCadSetupForm::ShowPage(const QString &name)
{
    for (int i = 0; i < Notebook->count(); ++i)
        if (Notebook->widget(i)->objectName() == name) {
            Notebook->setCurrentIndex(i);
            NotebookPageChanged();
            return;
        }
}

void TCadSetupForm::NotebookPageChanged()
{
    const int index = Notebook->currentIndex();
    const bool last = index == Notebook->count() - 1;
    BtnPrevPage->setEnabled(true);
    BtnNextPage->setEnabled(true);
    BtnPrevPage->setVisible(index > 0);
    BtnNextPage->setVisible(!last);
    BtnOK->setVisible(last);
    BtnOK->setDefault(last);
    BtnNextPage->setDefault(!last);
    pageChanged();
    // The page's first field that takes input gets the keys.
    if (QWidget *page = Notebook->currentWidget())
        for (QWidget *w : page->findChildren<QWidget *>())
            if ((qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w))
                && w->isEnabled()) {
                w->setFocus();
                break;
            }
}

void TCadSetupForm::BtnPrevPageClick()
{
    if (Notebook->currentIndex() > 0) {
        Notebook->setCurrentIndex(Notebook->currentIndex() - 1);
        NotebookPageChanged();
    }
}

void TCadSetupForm::BtnNextPageClick()
{
    if (!BtnNextPage->isEnabled() || BtnNextPage->isHidden())
        return;
    if (!leavingPage())
        return;
    if (Notebook->currentIndex() < Notebook->count() - 1) {
        Notebook->setCurrentIndex(Notebook->currentIndex() + 1);
        NotebookPageChanged();
    }
}

bool TCadSetupForm::CheckFolder(const QString &path, bool ask)
{
    if (path.contains(u'{') || path.contains(u'[') || (!path.isEmpty() && QDir(path).exists()))
        return true;
    if (!ask)
        return false;
    if (MessageDlg(QStringLiteral("Verzeichnis: ") + path + QStringLiteral(" existiert nicht.\r")
                       + QStringLiteral("Soll das Verzeichnis erstellt werden?"),
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
        != mrYes)
        return false;
    if (path.isEmpty() || !QDir().mkpath(path))
        throw Exception(QStringLiteral("Verzeichnis kann nicht erstellt werden."));
    return true;
}

void TCadSetupForm::pause(int ms)
{
    if (CommandHooks().Pause)
        CommandHooks().Pause(ms);
    else {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

bool TCadSetupForm::typeValue(const QString &type, const QString &column, QString &value, bool existingFile)
{
    TTable &t = m_dm.ApplTable;
    if (!t.Active() || type.isEmpty())
        return false;
    t.CheckBrowseMode();
    const QString current = t.fieldText(QStringLiteral("APPLNAME"));
    const auto back = onScopeExit([&] {
        if (!current.isEmpty())
            t.Locate(QStringLiteral("APPLNAME"), Variant(current));
    });
    if (!t.Locate(QStringLiteral("APPLNAME"), Variant(type)))
        return false;
    value = existingFile ? m_dm.GetExistingFileField(t, column) : t.fieldText(column);
    return true;
}

QByteArray TCadSetupForm::typePicture(const QString &themeIcon)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return {};
    const QIcon icon = QIcon::fromTheme(themeIcon);
    if (icon.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.pixmap(24, 24).toImage().save(&buffer, "PNG");
    return png;
}

bool TCadSetupForm::serviceAnswers(const QString &service)
{
    m_dde.SetLink(service, QStringLiteral("System"));
    const bool open = m_dde.OpenLink();
    if (open)
        m_dde.CloseLink();
    return open;
}

bool TCadSetupForm::askInput(const QString &caption, const QString &prompt, QString &value)
{
    if (InputQuery)
        return InputQuery(caption, prompt, value);
    bool ok = false;
    const QString text = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}
