// The word processor's menu bar, tool bars and pop-up menu, and the commands
// they run: formats of the characters and paragraphs, the ruler's indents,
// the edit and clipboard commands (textint.h).
#include "documents/dialogs/views/textint.h"
#include "documents/dialogs/views/rtfqtdoc.h"
#include "documents/dialogs/views/textruler.h"
#include "bars/bar.h"
#include "bars/barbutton.h"
#include "bars/barcolorcombos.h"
#include "bars/barcombo.h"
#include "bars/barmanager.h"
#include "bars/itemlinks.h"
#include "bars/popupmenu.h"
#include "bars/subitems.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/shortcut.h"
#include "mainwindow/common/menubar.h"

#include <QCursor>
#include <QScopedValueRollback>
#include <QFontDialog>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QWhatsThis>
#include <cmath>

namespace {

int whole(double x)
{
    return int(x);
}

} // namespace

TuxBarButton *TFormQvText::Command(const QString &caption) const
{
    return m_commands.value(caption);
}

void TFormQvText::buildBars()
{
    m_barManager = new TuxBarManager(this, QStringLiteral("QvTextBarMan"));
    TuxBarManager &m = *m_barManager;
    m.Categories().Add(QStringLiteral("Befehle"));
    const auto command = [this, &m](const char *name, const char *caption, const char *shortCut, std::function<void()> click,
                                    bool check = false) {
        auto *b = new TuxBarButton(&m);
        b->SetName(QString::fromLatin1(name));
        b->SetCategory(0);
        b->SetCaption(QString::fromUtf8(caption));
        b->SetPaintStyle(psCaption);
        if (shortCut)
            b->SetShortCut(TextToShortCut(QString::fromLatin1(shortCut)));
        if (check)
            b->SetButtonStyle(bsChecked);
        b->OnClick = [this, click = std::move(click)](TObject *) {
            if (!m_updating)
                click();
        };
        QString key = QString::fromUtf8(caption);
        key.remove(u'&');
        m_commands.insert(key, b);
        return b;
    };
    command("BtnApply", "&Übernehmen", "Strg+S", [this] { SaveText(); });
    command("BtnExport", "&Exportieren...", nullptr, [this] {
        try {
            ExportWithDialog();
        } catch (const Exception &e) {
            MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
        }
    });
    command("BtnPrint", "&Drucken...", "Strg+P", [this] { printWithDialog(); });
    command("BtnClose", "&Schließen", nullptr, [this] { close(); });
    command("BtnUndo", "&Rückgängig", "Strg+Z", [this] { m_editor->undo(); });
    command("BtnUndoAll", "Alles Rück&gängig", nullptr, [this] { undoAll(); });
    command("BtnCut", "&Ausschneiden", "Strg+X", [this] { m_editor->cut(); });
    command("BtnCopy", "&Kopieren", "Strg+C", [this] { m_editor->copy(); });
    command("BtnPaste", "&Einfügen", "Strg+V", [this] { m_editor->paste(); });
    command("BtnDelete", "Löschen", nullptr, [this] { m_editor->textCursor().removeSelectedText(); });
    command("BtnSelectAll", "&Alles markieren", nullptr, [this] { m_editor->selectAll(); });
    command("BtnFont", "&Schriftart ändern...", nullptr, [this] { chooseFont(); });
    TuxBarButton *bold = command("BtnBold", "Fett", "Strg+B", {}, true);
    bold->OnClick = [this, bold](TObject *) {
        if (!m_updating)
            applyCharFormat([down = bold->Down()](QTextCharFormat &f) { f.setFontWeight(down ? QFont::Bold : QFont::Normal); });
    };
    TuxBarButton *italic = command("BtnItalic", "Kursiv", "Strg+I", {}, true);
    italic->OnClick = [this, italic](TObject *) {
        if (!m_updating)
            applyCharFormat([down = italic->Down()](QTextCharFormat &f) { f.setFontItalic(down); });
    };
    TuxBarButton *underline = command("BtnUnderline", "Unterstrichen", "Strg+U", {}, true);
    underline->OnClick = [this, underline](TObject *) {
        if (!m_updating)
            applyCharFormat([down = underline->Down()](QTextCharFormat &f) { f.setFontUnderline(down); });
    };
    const struct { const char *name, *caption; Qt::Alignment alignment; } alignments[] = {
        {"BtnAlignLeft", "Linksbündig", Qt::AlignLeft | Qt::AlignAbsolute},
        {"BtnAlignCenter", "Zentriert", Qt::AlignHCenter},
        {"BtnAlignRight", "Rechtsbündig", Qt::AlignRight | Qt::AlignAbsolute},
        {"BtnAlignJustify", "Blocksatz", Qt::AlignJustify}};
    for (const auto &a : alignments) {
        TuxBarButton *b = command(a.name, a.caption, nullptr, {}, true);
        b->SetGroupIndex(1);
        // The button let up by pressing another one of the group does nothing.
        b->OnClick = [this, b, al = a.alignment](TObject *) {
            if (!m_updating && b->Down())
                setAlignment(al);
        };
    }
    TuxBarButton *bullet = command("BtnBullet", "Absatzmarke", nullptr, {}, true);
    bullet->OnClick = [this, bullet](TObject *) {
        if (!m_updating)
            setBullet(bullet->Down());
    };
    command("BtnHelpContents", "&Hilfethemen", nullptr, [] { ShowHelpContext(0); });
    command("BtnHelpText", "&Textverarbeitung", nullptr, [] { ShowHelpContext(6000); });
    command("BtnHelpContext", "&Direkthilfe", nullptr, [] { QWhatsThis::enterWhatsThisMode(); });

    m_fontBox = new TuxBarFontNameCombo(&m);
    m_fontBox->SetName(QStringLiteral("BoxFontName"));
    m_fontBox->SetCategory(0);
    m_fontBox->SetCaption(QStringLiteral("Schriftart: "));
    m_fontBox->SetWidth(150);
    m_fontBox->FillFontNames();
    m_fontBox->OnChange = [this](TObject *) {
        if (!m_updating && !m_fontBox->Text().isEmpty())
            applyCharFormat([name = m_fontBox->Text()](QTextCharFormat &f) { f.setFontFamilies(QStringList{name}); });
    };
    m_sizeBox = new TuxBarCombo(&m);
    m_sizeBox->SetName(QStringLiteral("BoxFontSize"));
    m_sizeBox->SetCategory(0);
    m_sizeBox->SetCaption(QStringLiteral("Schriftgrad:"));
    m_sizeBox->SetWidth(50);
    m_sizeBox->SetItems({QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
                         QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("20"), QStringLiteral("22"),
                         QStringLiteral("24"), QStringLiteral("26"), QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"),
                         QStringLiteral("72")});
    m_sizeBox->OnChange = [this](TObject *) {
        if (m_updating)
            return;
        bool ok = false;
        const int size = m_sizeBox->Text().trimmed().toInt(&ok);
        if (!ok || size <= 0 || size > 1638) {
            MessageDlg(QStringLiteral("'%1' ist kein gültiger ganzzahliger Wert.").arg(m_sizeBox->Text()), mtError,
                       TMsgDlgButtons{mbOK}, 0);
            UpdateFormatControls();
            return;
        }
        applyCharFormat([size](QTextCharFormat &f) { f.setFontPointSize(size); });
    };

    // Bars: the menu bar, then "Datei", "Bearbeiten", "Format" and "Hilfe".
    const auto add = [&](TuxBarItemLinks *links, std::initializer_list<const char *> entries) {
        bool group = false;
        for (const char *e : entries) {
            if (!e) {
                group = true;
                continue;
            }
            TuxBarItem *item = QLatin1String(e) == QLatin1String("BoxFontName") ? static_cast<TuxBarItem *>(m_fontBox)
                               : QLatin1String(e) == QLatin1String("BoxFontSize") ? static_cast<TuxBarItem *>(m_sizeBox)
                                                                                  : m_commands.value(QString::fromUtf8(e));
            if (!item)
                continue;
            TuxBarItemLink *link = links->Add();
            link->SetItem(item);
            link->SetBeginGroup(group);
            group = false;
        }
    };
    TuxBar *menu = AddMainMenuBar(m);
    const auto sub = [&](const char *name, const char *caption, std::initializer_list<const char *> entries) {
        auto *s = new TuxBarSubItem(&m);
        s->SetName(QString::fromLatin1(name));
        s->SetCategory(0);
        s->SetCaption(QString::fromUtf8(caption));
        add(s->ItemLinks(), entries);
        menu->ItemLinks()->Add()->SetItem(s);
    };
    sub("MFile", "&Datei", {"Übernehmen", "Exportieren...", nullptr, "Drucken...", nullptr, "Schließen"});
    sub("MEdit", "&Bearbeiten", {"Rückgängig", "Alles Rückgängig", nullptr, "Ausschneiden", "Kopieren", "Einfügen", nullptr,
                                 "Löschen", "Alles markieren"});
    sub("MFormat", "Forma&t", {"Schriftart ändern...", nullptr, "Fett", "Kursiv", "Unterstrichen", nullptr, "Linksbündig",
                                "Zentriert", "Rechtsbündig", "Blocksatz", nullptr, "Absatzmarke"});
    sub("MHelp", "&Hilfe", {"Hilfethemen", "Textverarbeitung", nullptr, "Direkthilfe"});
    menu->SetVisible(true);
    int left = 0;
    const auto bar = [&](const char *caption, int row, std::initializer_list<const char *> entries) {
        TuxBar *b = m.Bars()->Add();
        b->SetCaption(QString::fromUtf8(caption));
        b->SetName(QString::fromUtf8(caption));
        b->SetDockingStyle(dsTop);
        b->SetDockedTop(row * 28 + 2);
        b->SetDockedLeft(left);
        add(b->ItemLinks(), entries);
        b->SetVisible(true);
    };
    bar("Datei", 1, {"Drucken..."});
    left = 80;
    bar("Bearbeiten", 1, {"Ausschneiden", "Kopieren", "Einfügen", nullptr, "Rückgängig"});
    left = 0;
    bar("Format", 2, {"BoxFontName", "BoxFontSize", nullptr, "Fett", "Kursiv", "Unterstrichen", nullptr, "Linksbündig", "Zentriert",
                      "Rechtsbündig", "Blocksatz", nullptr, "Absatzmarke"});
    left = 420;
    bar("Hilfe", 1, {"Direkthilfe"});

    m_popup = new TuxBarPopupMenu(&m);
    add(m_popup->ItemLinks(), {"Rückgängig", nullptr, "Ausschneiden", "Kopieren", "Einfügen", nullptr, "Löschen",
                               "Alles markieren", nullptr, "Schriftart ändern..."});
}

void TFormQvText::popupEditorMenu()
{
    const QPoint at = QCursor::pos();
    m_popup->Popup(at.x(), at.y());
}

void TFormQvText::applyCharFormat(const std::function<void(QTextCharFormat &)> &change)
{
    // With a selection its characters change; without, only what is typed next.
    QTextCharFormat f;
    change(f);
    m_editor->mergeCurrentCharFormat(f);
    m_editor->setFocus();
}

void TFormQvText::setAlignment(Qt::Alignment alignment)
{
    m_editor->setAlignment(alignment);
    UpdateFormatControls();
}

void TFormQvText::setBullet(bool on)
{
    QTextCursor cursor = m_editor->textCursor();
    cursor.beginEditBlock();
    const QTextBlockFormat keep = cursor.blockFormat();
    if (on && !cursor.currentList()) {
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::ListDisc);
        lf.setIndent(0);
        cursor.createList(lf);
        QTextBlockFormat f = cursor.blockFormat();   // the format that names the list
        f.setIndent(0);
        f.setLeftMargin(qMax(24.0, keep.leftMargin()));   // room for the bullet
        f.setRightMargin(keep.rightMargin());
        f.setTextIndent(keep.textIndent());
        cursor.setBlockFormat(f);
    } else if (!on) {
        if (QTextList *list = cursor.currentList())
            list->remove(cursor.block());
        QTextBlockFormat f = keep;
        f.clearProperty(QTextFormat::ObjectIndex);
        cursor.setBlockFormat(f);
    }
    cursor.endEditBlock();
    UpdateFormatControls();
}

void TFormQvText::applyIndents(int firstIndent, int leftIndent, int rightIndent)
{
    QTextCursor cursor = m_editor->textCursor();
    QTextBlockFormat f;
    f.setTextIndent(std::round(firstIndent * 4.0 / 3.0));
    f.setLeftMargin(std::round(leftIndent * 4.0 / 3.0));
    f.setRightMargin(std::round(rightIndent * 4.0 / 3.0));
    cursor.mergeBlockFormat(f);
}

void TFormQvText::UpdateFormatControls()
{
    if (!m_barManager)
        return;
    QScopedValueRollback<bool> guard(m_updating, true);
    const QTextCursor cursor = m_editor->textCursor();
    const QTextBlockFormat block = cursor.blockFormat();
    // Indents in points.
    m_ruler->ShowIndents(whole(block.textIndent() * 3 / 4), whole(block.leftMargin() * 3 / 4), whole(block.rightMargin() * 3 / 4));
    const QTextCharFormat chars = m_editor->currentCharFormat();
    const auto setDown = [this](const char *caption, bool down) {
        if (TuxBarButton *b = Command(QString::fromUtf8(caption)))
            b->SetDown(down);
    };
    setDown("Fett", chars.fontWeight() >= QFont::DemiBold);
    setDown("Kursiv", chars.fontItalic());
    setDown("Unterstrichen", chars.fontUnderline());
    setDown("Absatzmarke", cursor.currentList() != nullptr);
    const Qt::Alignment a = block.alignment();
    // One button of the group is always down: pressing it lets the others up.
    setDown((a & Qt::AlignJustify)   ? "Blocksatz"
            : (a & Qt::AlignHCenter) ? "Zentriert"
            : (a & Qt::AlignRight)   ? "Rechtsbündig"
                                     : "Linksbündig",
            true);
    const QFont font = chars.font();
    const double size = chars.fontPointSize() > 0 ? chars.fontPointSize() : m_editor->document()->defaultFont().pointSizeF();
    m_sizeBox->SetText(QString::number(int(std::lround(size))));
    const QStringList families = chars.fontFamilies().toStringList();
    m_fontBox->SetText(families.isEmpty() ? m_editor->document()->defaultFont().family() : families.first());
    // Line and column of the selection's start, counted from 1.
    QTextCursor start = cursor;
    start.setPosition(cursor.selectionStart());
    m_status[0]->setText(QString::asprintf("Zeile: %3d    Spalte: %3d", start.blockNumber() + 1, start.positionInBlock() + 1));
    const bool selected = cursor.hasSelection();
    for (const char *c : {"Kopieren", "Ausschneiden", "Löschen"})
        if (TuxBarButton *b = Command(QString::fromUtf8(c)))
            b->SetEnabled(selected);
}

void TFormQvText::updateEditCommands()
{
    if (!m_barManager)
        return;
    const bool canUndo = m_editor->document()->isUndoAvailable();
    Command(QStringLiteral("Rückgängig"))->SetEnabled(canUndo);
    Command(QStringLiteral("Alles Rückgängig"))->SetEnabled(m_editor->document()->isModified());
    Command(QStringLiteral("Übernehmen"))->SetEnabled(m_editor->document()->isModified());
}

void TFormQvText::updatePaste()
{
    if (m_barManager)
        Command(QStringLiteral("Einfügen"))->SetEnabled(m_editor->canPaste());
}

void TFormQvText::undoAll()
{
    {
        QScopedValueRollback<bool> loading(m_loading, true);
        if (m_plainText)
            m_editor->setPlainText(m_savedText);
        else
            RtfToTextDocument(ReadRtf(m_savedText), *m_editor->document());
    }
    m_editor->document()->clearUndoRedoStacks();
    setModified(false);
}

void TFormQvText::chooseFont()
{
    QFontDialog dialog(m_editor->currentCharFormat().font(), this);
    if (ShowModal(dialog) == QDialog::Accepted) {
        const QFont font = dialog.selectedFont();
        applyCharFormat([&font](QTextCharFormat &f) { f.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly); });
    }
    m_editor->setFocus();
}
