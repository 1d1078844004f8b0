#include "treelist/editors/textedit.h"
#include "platform/widgets/textbox.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include "platform/dialogs/dialogtesting.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

struct TextFixture
{
    explicit TextFixture(const Variant &value)
    {
        edit = new TuxInplaceTextEdit(w.host);
        w.host->BeginLoadEditValue();
        edit->SetEditValue(value);
        w.host->EndLoadEditValue();
        edit->OnChange = [this](TObject *) { ++changes; };
        edit->ShowAt(TRect(10, 10, 110, 30));
        QApplication::processEvents();
    }
    TestEditWindow w;
    TuxInplaceTextEdit *edit = nullptr;
    int changes = 0;
};

TEST(TextEdit, TypingIsAUserChangeAndEscapeRestores)
{
    TextFixture f(Variant(QStringLiteral("alt")));
    EXPECT_FALSE(f.edit->Modified()) << "a loaded value is no user change";
    EXPECT_EQ(f.changes, 0);
    ASSERT_TRUE(f.edit->IsFocused());

    typeText(QStringLiteral("neu"));
    EXPECT_EQ(f.edit->WindowText(), QStringLiteral("neu")) << "entering selected the whole text";
    EXPECT_TRUE(f.edit->Modified());
    EXPECT_EQ(f.changes, 3);

    typeKey(Qt::Key_Escape);
    EXPECT_EQ(f.edit->WindowText(), QStringLiteral("alt"));
    EXPECT_FALSE(f.edit->Modified());
    EXPECT_EQ(f.w.host->keys, std::vector<Word>{VK_ESCAPE});
}

TEST(TextEdit, EnterGoesToTheHostWithoutACharacter)
{
    TextFixture f(Variant(QStringLiteral("abc")));
    std::vector<QChar> editorChars;
    f.edit->OnKeyPress = [&](TObject *, QChar &key) { editorChars.push_back(key); };
    typeKey(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(f.w.host->keys, std::vector<Word>{VK_RETURN});
    EXPECT_TRUE(editorChars.empty());
    EXPECT_TRUE(f.w.host->presses.empty());
    EXPECT_EQ(f.edit->WindowText(), QStringLiteral("abc"));
    typeKey(Qt::Key_Down);
    EXPECT_EQ(f.w.host->keys.size(), 2u) << "the host hears a navigation key once";
}

TEST(TextEdit, RejectedValueKeepsTheEditorOpen)
{
    ErrorRecorder errors;
    DialogAnswerer dialogs;
    TextFixture f(Variant(QStringLiteral("5")));
    f.edit->OnValidate = [](TObject *, QString &, bool &accept) { accept = false; };
    typeText(QStringLiteral("x"));
    typeKey(Qt::Key_Down);
    EXPECT_TRUE(f.w.host->keys.empty());
    ASSERT_EQ(errors.messages().size(), 1);
    EXPECT_EQ(errors.messages().at(0), QStringLiteral("Invalid input value. Use escape key to abandon changes"));
    EXPECT_EQ(dialogs.beeps(), 1);

    f.w.other->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(f.edit->IsFocused()) << "the editor cannot be left with the rejected value";
    EXPECT_EQ(errors.messages().size(), 2);

    typeKey(Qt::Key_Escape);
    EXPECT_EQ(f.edit->WindowText(), QStringLiteral("5"));
    typeKey(Qt::Key_Down);
    EXPECT_EQ(f.w.host->keys.back(), Word(VK_DOWN));
}

TEST(TextEdit, RefusedCharactersBeepButReadOnlyOnesAreSilent)
{
    struct Case
    {
        const char *what;
        bool validChars;
        bool canModify;
        QString text;
        int beeps;
    };
    const Case cases[] = {
        {"accepted", true, true, QStringLiteral("abcx"), 0},
        {"a character the host refuses", false, true, QStringLiteral("abc"), 1},
        {"a host that may not be modified", true, false, QStringLiteral("abc"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DialogAnswerer dialogs;
        TextFixture f(Variant(QStringLiteral("abc")));
        f.w.host->validChars = c.validChars;
        f.w.host->canModify = c.canModify;
        typeKey(Qt::Key_End);
        typeText(QStringLiteral("x"));
        EXPECT_EQ(f.edit->WindowText(), c.text);
        EXPECT_EQ(dialogs.beeps(), c.beeps);
        EXPECT_EQ(f.edit->Modified(), c.text != QStringLiteral("abc"));
    }
}

TEST(TextEdit, CharCaseConvertsWithoutTouchingModified)
{
    TextFixture f(Variant(QStringLiteral("abc")));
    f.edit->SetCharCase(ecUpperCase);
    EXPECT_EQ(f.edit->WindowText(), QStringLiteral("ABC"));
    EXPECT_FALSE(f.edit->Modified());
    typeKey(Qt::Key_End);
    typeText(QStringLiteral("d"));
    EXPECT_EQ(f.edit->WindowText(), QStringLiteral("ABCD")) << "typed letters are converted";
    f.edit->SetCharCase(ecLowerCase);
    EXPECT_EQ(f.edit->WindowText(), QStringLiteral("abcd"));
    EXPECT_TRUE(f.edit->Modified());
}

TEST(TextEdit, PropertiesAndReadOnly)
{
    TextFixture f(Variant(QStringLiteral("fix")));
    f.edit->SetMaxLength(-3);
    EXPECT_EQ(f.edit->MaxLength(), 0);
    EXPECT_TRUE(f.edit->StoredValues() & svMaxLength);
    f.edit->SetMaxLength(4);
    typeKey(Qt::Key_End);
    typeText(QStringLiteral("123"));
    EXPECT_EQ(f.edit->WindowText(), QStringLiteral("fix1"));

    f.edit->SetReadOnly(true);
    f.edit->SetTextModified(QStringLiteral("other"));
    EXPECT_EQ(f.edit->WindowText(), QStringLiteral("fix1")) << "a read-only editor keeps its text";
    EXPECT_TRUE(f.edit->Modified());
    typeText(QStringLiteral("z"));
    typeKey(Qt::Key_Backspace);
    EXPECT_EQ(f.edit->WindowText(), QStringLiteral("fix1"));

    Variant v;
    f.edit->SetEditValue(Variant::Null());
    f.edit->GetEditValue(v);
    EXPECT_EQ(v.toString(), QString());
}

TEST(TextEdit, PasswordEditorHidesItsTextEverywhere)
{
    TextFixture f(Variant(QStringLiteral("geheim")));
    f.edit->SetPasswordChar(u'*');
    f.edit->SelectAll();
    f.edit->UpdateContextMenu();
    const QList<QAction *> items = f.edit->ContextMenu()->actions();
    ASSERT_EQ(items.size(), 9);
    EXPECT_EQ(items[3]->text(), QStringLiteral("Cu&t"));
    EXPECT_FALSE(items[3]->isEnabled());
    EXPECT_FALSE(items[4]->isEnabled()) << "no copy of a password";
    EXPECT_TRUE(items[6]->isEnabled()) << "delete stays";
    EXPECT_FALSE(items[8]->isEnabled()) << "everything is selected already";

    // The cell painted by the class shows password characters only.
    auto paint = [](const QString &text, QChar password) {
        TuxTextEditViewData vd;
        vd.ViewBounds = TRect(0, 0, 80, 18);
        vd.BorderStyle = xbsNone;
        vd.Brush.SetColor(clWhite);
        vd.BkColor = clWhite;
        vd.TextColor = clBlack;
        vd.Data = Variant(text);
        vd.PasswordChar = password;
        QImage img(80, 18, QImage::Format_RGB32);
        img.fill(Qt::white);
        TCanvas canvas(&img);
        TuxInplaceTextEdit::ClassType().ExcludeFromRegion(canvas, vd, nullptr);
        return img;
    };
    const QImage hidden = paint(QStringLiteral("geheim"), u'*');
    EXPECT_EQ(hidden, paint(QStringLiteral("******"), QChar()));
    EXPECT_NE(hidden, paint(QStringLiteral("geheim"), QChar()));
    EXPECT_NE(hidden, paint(QString(), QChar())) << "something is painted";
}

TEST(TextEdit, RightClickMenuOnlyWithoutAPopupMenuAbove)
{
    struct Case
    {
        const char *what;
        Qt::ContextMenuPolicy policy;
        bool withAction;
        bool shown;
    };
    const Case cases[] = {
        {"no menu on the form", Qt::DefaultContextMenu, false, true},
        {"the form's own menu", Qt::CustomContextMenu, false, false},
        {"a menu of the form's actions", Qt::ActionsContextMenu, true, false},
        {"an action menu without actions", Qt::ActionsContextMenu, false, true},
        {"menus switched off", Qt::NoContextMenu, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TextFixture f(Variant(QStringLiteral("abc")));
        f.w.window.setContextMenuPolicy(c.policy);
        QAction action(QStringLiteral("Eigenschaften"));
        if (c.withAction)
            f.w.window.addAction(&action);
        QWidget *text = f.edit->TextWindow()->Widget();
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), text->mapToGlobal(QPointF(5, 5)),
                            Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(text, &release);
        EXPECT_EQ(f.edit->ContextMenu()->isVisible(), c.shown);
        f.edit->ContextMenu()->hide();
        f.w.window.removeAction(&action);
    }
}

TEST(TextEdit, AKindWithoutTextCursorHasNoTextWindow)
{
    // A kind that shows no text cursor (as a drop-down list without typing).
    class NoCursorEdit : public TuxInplaceTextEdit
    {
    public:
        explicit NoCursorEdit(TCustomuxContainer *host) : TuxInplaceTextEdit(host) { UpdateTextWindow(); }
        bool editable = false;
        bool IsTextEditable() override { return editable; }
        void SetEditable(bool value)
        {
            editable = value;
            UpdateTextWindow();
        }
    };
    TestEditWindow w;
    auto *edit = new NoCursorEdit(w.host);
    EXPECT_EQ(edit->TextWindow(), nullptr);
    EXPECT_EQ(edit->WindowClassName(), QStringLiteral("TuxInplaceTextEditNoEdit"));
    w.host->BeginLoadEditValue();
    edit->SetEditValue(Variant(QStringLiteral("WWW")));
    w.host->EndLoadEditValue();
    edit->ShowAt(TRect(10, 10, 110, 30));
    QApplication::processEvents();
    EXPECT_EQ(edit->WindowText(), QStringLiteral("WWW"));

    // The editor paints its text itself.
    auto darkInside = [&] {
        const QImage shot = edit->grab().toImage();
        int dark = 0;
        for (int y = 4; y < shot.height() - 4; ++y)
            for (int x = 4; x < shot.width() - 4; ++x)
                dark += qGray(shot.pixel(x, y)) < 100;
        return dark;
    };
    const int withText = darkInside();
    edit->SetWindowText(QString());
    EXPECT_EQ(darkInside(), 0);
    EXPECT_GT(withText, 10) << "the text is painted without a text window";
    edit->SetWindowText(QStringLiteral("WWW"));

    // A kind whose answer changes gets the text window and keeps text and Modified.
    edit->SetModified(true);
    edit->SetEditable(true);
    ASSERT_NE(edit->TextWindow(), nullptr);
    EXPECT_EQ(edit->WindowClassName(), QStringLiteral("RichEdit20A"));
    EXPECT_EQ(edit->WindowText(), QStringLiteral("WWW"));
    EXPECT_TRUE(edit->Modified());
    edit->SetEditable(false);
    EXPECT_EQ(edit->TextWindow(), nullptr);
    EXPECT_EQ(edit->WindowText(), QStringLiteral("WWW"));
    EXPECT_TRUE(edit->Modified());
}

TEST(TextEdit, CellTextIsAlignedByTheViewData)
{
    auto darkColumns = [](TAlignment alignment) {
        TuxTextEditViewData vd;
        vd.ViewBounds = TRect(0, 0, 120, 18);
        vd.BorderStyle = xbsNone;
        vd.Brush.SetColor(clWhite);
        vd.BkColor = clWhite;
        vd.TextColor = clBlack;
        vd.Alignment = alignment;
        vd.Data = Variant(QStringLiteral("WW"));
        QImage img(120, 18, QImage::Format_RGB32);
        img.fill(Qt::white);
        TCanvas canvas(&img);
        TuxInplaceTextEdit::ClassType().ExcludeFromRegion(canvas, vd, nullptr);
        int first = -1, last = -1;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (qGray(img.pixel(x, y)) < 128) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        return std::make_pair(first, last);
    };
    const auto left = darkColumns(taLeftJustify);
    const auto right = darkColumns(taRightJustify);
    const auto centre = darkColumns(taCenter);
    ASSERT_GE(left.first, 0);
    EXPECT_LT(left.first, 8);
    EXPECT_GT(right.second, 110);
    EXPECT_GT(centre.first, left.first + 20);
    EXPECT_LT(centre.second, right.second - 20);
}

} // namespace

TEST(TextEdit, RedoRestoresWhatUndoTookBack)
{
    TextFixture f(Variant(QStringLiteral("alt")));
    EXPECT_FALSE(f.edit->CanRedo());
    typeText(QStringLiteral("neu"));
    f.edit->Undo();
    EXPECT_NE(f.edit->WindowText(), QStringLiteral("neu"));
    ASSERT_TRUE(f.edit->CanRedo());
    f.edit->UpdateContextMenu();
    EXPECT_TRUE(f.edit->ContextMenu()->actions().at(1)->isEnabled()) << "the menu offers Redo";
    while (f.edit->CanRedo())
        f.edit->Redo();
    EXPECT_EQ(f.edit->WindowText(), QStringLiteral("neu"));
    EXPECT_FALSE(f.edit->CanRedo());
}
