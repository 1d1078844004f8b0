#include "platform/widgets/textbox.h"
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <memory>
#include <gtest/gtest.h>

namespace {

void type(QWidget *w, int key, const QString &text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &e);
}

void typeText(QWidget *w, const QString &s)
{
    for (QChar c : s)
        type(w, c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : Qt::Key_unknown, QString(c));
}

} // namespace

TEST(TextBox, KeyHooksFilterReplaceAndStopTyping)
{
    QWidget host;
    for (bool multi : {false, true}) {
        TTextBox box(&host, multi);
        QWidget *w = box.Widget();
        int changes = 0;
        box.OnChange = [&](TObject *) { ++changes; };
        box.OnKeyPress = [](TObject *, QChar &c) {
            if (c == QLatin1Char('x'))
                c = QChar();               // refused
            else if (c == QLatin1Char('u'))
                c = QLatin1Char('U');      // replaced
        };
        box.OnKeyDown = [](TObject *, Word &k, TShiftState) {
            if (k == VK_HOME)
                k = 0;                     // navigation swallowed
        };
        typeText(w, QStringLiteral("axbu"));
        EXPECT_EQ(box.Text(), QStringLiteral("abU")) << multi;
        EXPECT_TRUE(box.Modified());
        EXPECT_EQ(changes, 3);
        type(w, Qt::Key_Home, QString());
        EXPECT_EQ(box.CaretPos(), 3) << multi;
        type(w, Qt::Key_Backspace, QStringLiteral("\b"));   // character 8 reaches the text
        EXPECT_EQ(box.Text(), QStringLiteral("ab")) << multi;

        box.SetModified(false);
        changes = 0;
        box.SetText(QStringLiteral("Hallo Welt"));           // from code: no change, not modified
        EXPECT_EQ(changes, 0);
        EXPECT_FALSE(box.Modified());
        box.SetSelStart(6);
        box.SetSelLength(4);
        EXPECT_EQ(box.SelText(), QStringLiteral("Welt"));
        box.SetSelText(QStringLiteral("Leute"));
        EXPECT_EQ(box.Text(), QStringLiteral("Hallo Leute")) << multi;
        EXPECT_TRUE(box.Modified());
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(box.CanUndo());
        box.Undo();
        EXPECT_EQ(box.Text(), QStringLiteral("Hallo Welt")) << multi;
        EXPECT_TRUE(box.CanRedo()) << multi;
        box.Redo();
        EXPECT_EQ(box.Text(), QStringLiteral("Hallo Leute")) << multi;
        EXPECT_FALSE(box.CanRedo()) << multi;
    }
}

TEST(TextBox, LimitsReadOnlyClipboardAndPassword)
{
    QWidget host;
    for (bool multi : {false, true}) {
        TTextBox box(&host, multi);
        QWidget *w = box.Widget();
        box.SetMaxLength(3);
        typeText(w, QStringLiteral("abcd"));
        EXPECT_EQ(box.Text(), QStringLiteral("abc")) << multi;
        box.SetMaxLength(0);

        box.SetText(QStringLiteral("eins zwei"));
        box.SetSelStart(0);
        box.SetSelLength(4);
        box.CutToClipboard();
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("eins"));
        EXPECT_EQ(box.Text(), QStringLiteral(" zwei")) << multi;
        box.SetCaretPos(5);
        box.PasteFromClipboard();
        EXPECT_EQ(box.Text(), QStringLiteral(" zweieins")) << multi;

        box.SetReadOnly(true);
        typeText(w, QStringLiteral("q"));
        box.SetSelText(QStringLiteral("r"));
        EXPECT_EQ(box.Text(), QStringLiteral(" zweieins")) << multi;
    }
    TTextBox secret(&host, false);
    secret.SetPasswordChar(QLatin1Char('*'));
    secret.SetText(QStringLiteral("geheim"));
    EXPECT_EQ(static_cast<QLineEdit *>(secret.Widget())->echoMode(), QLineEdit::Password);
    EXPECT_EQ(secret.Text(), QStringLiteral("geheim"));
    secret.SetAlignment(taRightJustify);
    EXPECT_TRUE(static_cast<QLineEdit *>(secret.Widget())->alignment() & Qt::AlignRight);
}

TEST(TextBox, TheWindowGoesWithTheBox)
{
    for (bool multi : {false, true}) {
        // Let go while its parent stays (a bar's edit field, a field of a page
        // the viewer shows), or without a parent at all.
        QWidget host;
        for (QWidget *parent : {&host, static_cast<QWidget *>(nullptr)}) {
            auto box = std::make_unique<TTextBox>(parent, multi);
            int exits = 0;
            box->OnExit = [&exits](TObject *) { ++exits; };
            QPointer<QWidget> w = box->Widget();
            box.reset();
            EXPECT_TRUE(w.isNull()) << "multi " << multi << ", parent " << (parent != nullptr);
            EXPECT_EQ(exits, 0);
        }
        EXPECT_TRUE(host.findChildren<QWidget *>().isEmpty());
        // The parent goes first and takes box and window with it, in the order
        // they were made; a window deleted before its box leaves nothing to delete.
        {
            auto *parent = new QWidget;
            auto *box = new TTextBox(parent, multi);
            QPointer<QWidget> w = box->Widget();
            delete parent;
            EXPECT_TRUE(w.isNull());
        }
        {
            QWidget parent;
            auto box = std::make_unique<TTextBox>(&parent, multi);
            delete box->Widget();
            box.reset();
        }
    }
}

// Whether a key is kept from the shortcuts: the text box answers as a bare
// line edit does, editable or read-only, for characters and for other keys.
TEST(TextBox, ShortcutOverrideAnswersAsTheLineEdit)
{
    struct Case
    {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, QStringLiteral("a")},
        {Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A")},
        {Qt::Key_Udiaeresis, Qt::NoModifier, QString(QChar(0x00FC))},
        {Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5")},
        {Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")},
        {Qt::Key_C, Qt::ControlModifier, QString()},
        {Qt::Key_V, Qt::ControlModifier, QString()},
        {Qt::Key_X, Qt::AltModifier, QString()},
        {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, QString()},
        {Qt::Key_Escape, Qt::NoModifier, QString()},
        {Qt::Key_F4, Qt::NoModifier, QString()},
        {Qt::Key_Up, Qt::NoModifier, QString()},
        {Qt::Key_Insert, Qt::ShiftModifier, QString()},
        {Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")},
        {Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")},
    };
    // The editing keys, alone and with each modifier.
    QList<Case> all(std::begin(cases), std::end(cases));
    for (int key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Right})
        for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                           Qt::KeyboardModifiers(Qt::KeypadModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
                                           Qt::KeyboardModifiers(Qt::AltModifier),
                                           Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)})
            all.append(Case{key, mods, key == Qt::Key_Backspace ? QString(QChar(8)) : QString()});
    QWidget host;
    TTextBox box(&host, false);
    QLineEdit bare(&host);
    for (bool readOnly : {false, true}) {
        box.SetReadOnly(readOnly);
        bare.setReadOnly(readOnly);
        for (const Case &c : all) {
            QKeyEvent ours(QEvent::ShortcutOverride, c.key, c.mods, c.text);
            ours.ignore();
            QApplication::sendEvent(box.Widget(), &ours);
            QKeyEvent qt(QEvent::ShortcutOverride, c.key, c.mods, c.text);
            qt.ignore();
            QApplication::sendEvent(&bare, &qt);
            EXPECT_EQ(ours.isAccepted(), qt.isAccepted())
                << "key " << c.key << " modifiers " << int(c.mods) << (readOnly ? " read-only" : "");
        }
    }
    // An editable box keeps a typed character from the shortcuts.
    QKeyEvent typed(QEvent::ShortcutOverride, Qt::Key_M, Qt::NoModifier, QStringLiteral("M"));
    typed.ignore();
    box.SetReadOnly(false);
    QApplication::sendEvent(box.Widget(), &typed);
    EXPECT_TRUE(typed.isAccepted());
}
