// The database properties dialog (see dbprops.h).
#include "foundation/dialogs/admin/dbprops.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/runtime/exception.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

struct TDbPropsPage
{
    QWidget *page;
    QLineEdit *fileName, *driver, *path, *caption;
    QCheckBox *login;
    QPlainTextEdit *params;
    QLineEdit *password;
    QPushButton *showPassword;
};

bool isPasswordLine(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq > 0 && line.left(eq).trimmed().compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0;
}

TDbPropsPage makeDbPropsPage(const char *prefix, bool withCaption)
{
    TDbPropsPage p{};
    p.page = new QWidget;
    auto *form = new QFormLayout(p.page);
    const QString pre = QLatin1String(prefix);
    auto edit = [&](const char *name) {
        auto *e = new QLineEdit;
        e->setObjectName(pre + QLatin1String(name));
        return e;
    };
    p.fileName = edit("EditFileName");
    p.fileName->setReadOnly(true);
    p.fileName->setEnabled(false);
    p.driver = edit("EditDriver");
    p.driver->setReadOnly(true);
    p.driver->setEnabled(false);
    p.path = edit("EditPath");
    p.path->hide();
    form->addRow(QStringLiteral("Zugriffsdatei:"), p.fileName);
    form->addRow(QStringLiteral("Treiber:"), p.driver);
    if (withCaption) {
        p.caption = edit("EditCaption");
        form->addRow(QStringLiteral("Archiv&name:"), p.caption);
    }
    p.login = new QCheckBox(QStringLiteral("&Login beim Öffnen der Datenbank"));
    p.login->setObjectName(pre + QStringLiteral("CBLogin"));
    form->addRow(QString(), p.login);
    p.params = new QPlainTextEdit;
    p.params->setObjectName(pre + QStringLiteral("MemoParams"));
    p.params->setLineWrapMode(QPlainTextEdit::NoWrap);
    form->addRow(QStringLiteral("&Parameter:"), p.params);
    p.password = edit("EditPassword");
    p.password->setEchoMode(QLineEdit::Password);
    p.showPassword = new QPushButton(QStringLiteral("An&zeigen"));
    p.showPassword->setObjectName(pre + QStringLiteral("BtnShowPassword"));
    p.showPassword->setCheckable(true);
    QObject::connect(p.showPassword, &QPushButton::toggled, p.password, [password = p.password](bool shown) {
        password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(p.password, 1);
    passwordRow->addWidget(p.showPassword);
    form->addRow(QStringLiteral("&Kennwort:"), passwordRow);
    return p;
}

// Fills a page from the database when it was opened through an access file.
bool fillDbPropsPage(const TDbPropsPage &p, const QString &accessFile, const QString &folder, const TDatabase &db,
                     const QString &caption)
{
    if (!IsQvpFile(accessFile))
        return false;
    p.fileName->setText(accessFile);
    p.path->setText(folder);
    p.driver->setText(db.DriverName);
    if (p.caption)
        p.caption->setText(caption);
    const bool server = db.DriverName.compare(QLatin1String("STANDARD"), Qt::CaseInsensitive) != 0;
    p.login->setEnabled(server);
    p.login->setChecked(server && db.LoginPrompt);
    // The password apart, masked: it is not read over the user's shoulder.
    QStringList others;
    for (const QString &line : db.Params) {
        if (isPasswordLine(line))
            p.password->setText(line.mid(line.indexOf(u'=') + 1));
        else
            others << line;
    }
    p.params->setPlainText(others.join(u'\n'));
    return true;
}

// The memo's lines and the password: one typed into the memo counts too.
QStringList paramLines(const QPlainTextEdit *memo, const QLineEdit *password)
{
    QStringList lines;
    for (const QString &line : memo->toPlainText().split(u'\n'))
        if (!line.trimmed().isEmpty() && !(isPasswordLine(line) && !password->text().isEmpty()))
            lines << line.trimmed();
    if (!password->text().isEmpty())
        lines << QStringLiteral("PASSWORD=") + password->text();
    return lines;
}

} // namespace

TFormDbProps::TFormDbProps(TDModul &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormDbProps"));
    setWindowTitle(QStringLiteral("Datenbank-Eigenschaften"));
    PageControl = new QTabWidget(this);
    const TDbPropsPage doc = makeDbPropsPage("Doc", true);
    const TDbPropsPage appl = makeDbPropsPage("Appl", false);
    TabSheetDocDB = doc.page;
    DocEditFileName = doc.fileName;
    DocEditDriver = doc.driver;
    DocEditPath = doc.path;
    DocEditCaption = doc.caption;
    DocCBLogin = doc.login;
    DocMemoParams = doc.params;
    DocEditPassword = doc.password;
    DocBtnShowPassword = doc.showPassword;
    TabSheetApplDB = appl.page;
    ApplEditFileName = appl.fileName;
    ApplEditDriver = appl.driver;
    ApplEditPath = appl.path;
    ApplCBLogin = appl.login;
    ApplMemoParams = appl.params;
    ApplEditPassword = appl.password;
    ApplBtnShowPassword = appl.showPassword;
    const bool docShown = fillDbPropsPage(doc, CurrCfg.DocDbFile, CurrCfg.DocDbPath, m_dm.DatabaseDoc, CurrCfg.Caption);
    const bool applShown = fillDbPropsPage(appl, CurrCfg.ApplDbFile, CurrCfg.ApplDbPath, m_dm.DatabaseAppl, QString());
    if (docShown)
        PageControl->addTab(TabSheetDocDB, QStringLiteral("&Dokumentdatenbank"));
    if (applShown)
        PageControl->addTab(TabSheetApplDB, QStringLiteral("&Anwendungsdatenbank"));
    // A database opened from its table files has no page.
    for (QWidget *page : {docShown ? nullptr : TabSheetDocDB, applShown ? nullptr : TabSheetApplDB}) {
        if (page) {
            page->setParent(this);
            page->hide();
        }
    }

    BtnOk = new QPushButton(QStringLiteral("&OK"), this);
    BtnOk->setDefault(true);
    BtnApply = new QPushButton(QStringLiteral("&Übernehmen"), this);
    BtnCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        if (ApplyDbProperties())
            accept();
    });
    connect(BtnApply, &QPushButton::clicked, this, [this] { ApplyDbProperties(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {BtnOk, BtnApply, BtnCancel})
        buttons->addWidget(b);
    auto *main = new QVBoxLayout(this);
    main->addWidget(PageControl);
    main->addLayout(buttons);
    resize(520, 380);

    const auto docChange = [this] {
        m_docChanged = true;
        BtnApply->setEnabled(true);
    };
    const auto applChange = [this] {
        m_applChanged = true;
        BtnApply->setEnabled(true);
    };
    connect(DocEditCaption, &QLineEdit::textEdited, this, docChange);
    connect(DocCBLogin, &QCheckBox::clicked, this, docChange);
    connect(DocMemoParams, &QPlainTextEdit::textChanged, this, docChange);
    connect(DocEditPassword, &QLineEdit::textEdited, this, docChange);
    connect(ApplCBLogin, &QCheckBox::clicked, this, applChange);
    connect(ApplMemoParams, &QPlainTextEdit::textChanged, this, applChange);
    connect(ApplEditPassword, &QLineEdit::textEdited, this, applChange);
    m_docChanged = m_applChanged = false;
    BtnApply->setEnabled(false);
}

bool TFormDbProps::ApplyDbProperties()
{
    try {
        if (m_docChanged) {
            m_dm.CloseDocDB();
            m_dm.DatabaseDoc.LoginPrompt = DocCBLogin->isChecked();
            m_dm.DatabaseDoc.Params = paramLines(DocMemoParams, DocEditPassword);
            m_dm.WriteAccessFile(DocEditFileName->text(), DocEditCaption->text(), &m_dm.DatabaseDoc, nullptr,
                                 TAccessFilePath::AsItStands);
            m_docChanged = false;
            ReopenDoc = true;
        }
        if (m_applChanged) {
            m_dm.CloseApplDB();
            m_dm.DatabaseAppl.LoginPrompt = ApplCBLogin->isChecked();
            m_dm.DatabaseAppl.Params = paramLines(ApplMemoParams, ApplEditPassword);
            m_dm.WriteAccessFile(ApplEditFileName->text(), QString(), nullptr, &m_dm.DatabaseAppl,
                                 TAccessFilePath::AsItStands);
            m_applChanged = false;
            ReopenAppl = true;
        }
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
        BtnApply->setEnabled(m_docChanged || m_applChanged);
        return false;
    }
    BtnApply->setEnabled(m_docChanged || m_applChanged);
    return true;
}
