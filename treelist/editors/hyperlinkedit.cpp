#include "treelist/editors/hyperlinkedit.h"

#include "platform/runtime/exception.h"
#include "platform/widgets/textbox.h"
#include "treelist/editors/editresources.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

namespace {

THyperLinkOpener &opener()
{
    static THyperLinkOpener f = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return f;
}

// MIME types whose files the desktop would run instead of show.
bool isProgramType(const QString &path)
{
    static const char *const kinds[] = {
        "application/x-executable", "application/x-sharedlib", "application/x-shellscript",
        "application/x-desktop", "application/x-ms-dos-executable", "application/x-msdownload",
        "application/x-msi", "application/java-archive", "application/x-pie-executable",
    };
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    for (const char *kind : kinds)
        if (type.inherits(QString::fromLatin1(kind)))
            return true;
    return false;
}

QString refused(const QString &text)
{
    return QStringLiteral("Der Verweis \u201e%1\u201c wird nicht ge\u00f6ffnet: ge\u00f6ffnet werden nur "
                          "Internetadressen (http, https, ftp), E-Mail-Adressen (mailto) und vorhandene "
                          "Dateien, die keine Programme sind.")
        .arg(text);
}

bool checkFile(const QString &path, const QString &text, QString &error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("Der Verweis \u201e%1\u201c wird nicht ge\u00f6ffnet: die Datei gibt es nicht.").arg(text);
        return false;
    }
    if (!info.isDir() && (info.isExecutable() || isProgramType(info.absoluteFilePath()))) {
        error = refused(text);
        return false;
    }
    return true;
}

} // namespace

bool CheckHyperLinkTarget(const QString &text, QUrl &url, QString &error)
{
    const QString t = text.trimmed();
    static const QRegularExpression schemeRe(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch m = schemeRe.match(t);
    // A one-letter "scheme" is a drive letter of an old path, not a scheme.
    if (m.hasMatch() && m.captured(1).size() > 1) {
        const QString scheme = m.captured(1).toLower();
        url = QUrl(t, QUrl::StrictMode);
        if (!url.isValid()) {
            error = refused(text);
            return false;
        }
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp")
            || scheme == QLatin1String("mailto"))
            return true;
        if (scheme == QLatin1String("file"))
            return checkFile(url.toLocalFile(), text, error);
        error = refused(text);
        return false;
    }
    if (!QFileInfo(t).isAbsolute()) {
        error = refused(text);
        return false;
    }
    if (!checkFile(t, text, error))
        return false;
    url = QUrl::fromLocalFile(t);
    return true;
}

THyperLinkOpener SetHyperLinkOpener(THyperLinkOpener f)
{
    THyperLinkOpener previous = opener();
    opener() = std::move(f);
    return previous;
}

// ---- class ----------------------------------------------------------------------------

TuxInplaceEdit *TuxInplaceHyperLinkEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceHyperLinkEdit(host, parent);
}

std::unique_ptr<TuxEditViewData> TuxInplaceHyperLinkEditClass::CreateViewDataObject() const
{
    return std::make_unique<TuxHyperLinkEditViewData>();
}

TCursor TuxInplaceHyperLinkEditClass::GetCursor(int x, int y, const TuxEditViewData &viewData) const
{
    const auto *vd = dynamic_cast<const TuxHyperLinkEditViewData *>(&viewData);
    if (vd && vd->Link) {
        HandPointCursor();
        return crUxHandPoint;
    }
    return TuxInplaceTextEditClass::GetCursor(x, y, viewData);
}

// ---- editor ---------------------------------------------------------------------------

const TuxInplaceEditClass &TuxInplaceHyperLinkEdit::ClassType()
{
    static const TuxInplaceHyperLinkEditClass cls;
    return cls;
}

TuxInplaceHyperLinkEdit::TuxInplaceHyperLinkEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceTextEdit(ClassType(), host, parent), m_startKey(ShortCut(VK_RETURN, TShiftState(ssCtrl)))
{
    SetAutoSelect(false);
    updateLinkFont();
}

void TuxInplaceHyperLinkEdit::updateLinkFont()
{
    m_linkFont.Assign(Font());
    m_linkFont.SetStyle(m_linkFont.Style() | fsUnderline);
    m_linkFont.SetColor(m_editFontColor);
    if (TTextBox *box = TextWindow()) {
        box->SetFont(m_linkFont);
        const bool automatic = m_editFontColor == clWindowText || m_editFontColor == clDefault;
        box->SetColors(automatic ? clDefault : m_editFontColor, isEnabled() ? Color() : clBtnFace);
    }
}

const TFont &TuxInplaceHyperLinkEdit::GetLinkFont()
{
    return m_linkFont;
}

void TuxInplaceHyperLinkEdit::SetEditFontColor(TColor value)
{
    if (m_editFontColor == value)
        return;
    m_editFontColor = value;
    updateLinkFont();
    Invalidate();
}

void TuxInplaceHyperLinkEdit::FontChanged()
{
    TuxInplaceTextEdit::FontChanged();
    updateLinkFont();
}

void TuxInplaceHyperLinkEdit::Start()
{
    if (OnStartClick) {
        OnStartClick(this);
        return;
    }
    const QString text = GetText();
    if (text.trimmed().isEmpty())
        return;
    QUrl url;
    QString error;
    if (!CheckHyperLinkTarget(text, url, error))
        throw Exception(error);
    opener()(url);
}

bool TuxInplaceHyperLinkEdit::startsOnClick()
{
    return m_singleClick || IsInplace() || !CanEdit();
}

std::unique_ptr<TuxEditViewData> TuxInplaceHyperLinkEdit::CreateViewData(bool forPaint)
{
    std::unique_ptr<TuxEditViewData> vd = TuxInplaceTextEdit::CreateViewData(forPaint);
    if (auto *h = dynamic_cast<TuxHyperLinkEditViewData *>(vd.get()))
        h->Link = startsOnClick();
    vd->TextColor = m_linkFont.Color();
    vd->Font.Assign(m_linkFont);
    return vd;
}

void TuxInplaceHyperLinkEdit::MouseUpFromContainer()
{
    if (m_singleClick) {
        Update();
        Start();
    }
}

void TuxInplaceHyperLinkEdit::SelectAll()
{
    if (!IsInplace())
        TuxInplaceTextEdit::SelectAll();
}

void TuxInplaceHyperLinkEdit::KeyDown(Word &key, TShiftState shift)
{
    if (ShortCut(key, shift) == m_startKey) {
        DropPendingKeyPress();
        key = 0;
        Start();
        return;
    }
    TuxInplaceTextEdit::KeyDown(key, shift);
}

void TuxInplaceHyperLinkEdit::DblClick()
{
    TuxInplaceTextEdit::DblClick();
    Start();
}

void TuxInplaceHyperLinkEdit::TextWindowMouseUp(int x)
{
    TuxInplaceTextEdit::TextWindowMouseUp(x);
    if (x >= 0 && x < ClientWidth() && startsOnClick())
        Start();
}
