#include "treelist/editors/maskedit.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/formatsettings.h"

#include <QClipboard>
#include <gtest/gtest.h>

namespace {

// An in-place mask editor over a cell of the test host, holding a loaded value.
struct MaskFixture
{
    explicit MaskFixture(const QString &mask, const Variant &value)
    {
        edit = new TuxInplaceMaskEdit(w.host);
        edit->SetEditMask(mask);
        w.host->BeginLoadEditValue();
        edit->SetEditValue(value);
        w.host->EndLoadEditValue();
        edit->ShowAt(TRect(10, 10, 110, 30));
        QApplication::processEvents();
    }
    void caret(int &start, int &end) { edit->GetSel(start, end); }

    TestEditWindow w;
    TuxInplaceMaskEdit *edit = nullptr;
};

TEST(MaskEdit, LeavingWithAMissingDigitIsRefusedAndEscapeRestores)
{
    ErrorRecorder errors;
    DialogAnswerer dialogs;
    MaskFixture f(QStringLiteral("000;0;_"), Variant(QStringLiteral("123")));
    ASSERT_TRUE(f.edit->IsFocused());
    EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("123"));

    typeText(QStringLiteral("1"));
    EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("1__"));
    EXPECT_TRUE(f.edit->Modified());

    f.w.other->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(errors.messages().size(), 1);
    EXPECT_EQ(errors.messages().at(0),
              QString::fromUtf8("Ungültiger Eingabewert. Benutzen Sie die ESC-Taste, um die Änderungen "
                                "rückgängig zu machen."));
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_TRUE(f.edit->IsFocused()) << "the editor keeps the focus";
    int start = -1, end = -1;
    f.caret(start, end);
    EXPECT_EQ(start, 1) << "the caret is on the second position";
    EXPECT_EQ(end, 2);

    typeKey(Qt::Key_Escape);
    EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("123"));
    EXPECT_FALSE(f.edit->Modified());
    EXPECT_EQ(f.w.host->keys.back(), Word(VK_ESCAPE));
    EXPECT_EQ(errors.messages().size(), 1);
}

TEST(MaskEdit, NavigationKeyWithAnIncompleteValueStaysInTheCell)
{
    ErrorRecorder errors;
    DialogAnswerer dialogs;
    MaskFixture f(QStringLiteral("00.00;1;_"), Variant(QStringLiteral("12.34")));
    typeText(QStringLiteral("5"));
    typeKey(Qt::Key_Down);
    EXPECT_TRUE(f.w.host->keys.empty()) << "the host does not move";
    EXPECT_EQ(errors.messages().size(), 1);
    int start = -1, end = -1;
    f.caret(start, end);
    EXPECT_EQ(start, 1);

    typeText(QStringLiteral("6.78"));
    EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("56.78"));
    Variant v;
    f.edit->GetEditValue(v);
    EXPECT_EQ(v.toString(), QStringLiteral("56.78"));
    typeKey(Qt::Key_Down);
    EXPECT_EQ(f.w.host->keys, std::vector<Word>{VK_DOWN});
}

TEST(MaskEdit, QuietValidationUndoesInsteadOfRaising)
{
    ErrorRecorder errors;
    DialogAnswerer dialogs;
    MaskFixture f(QStringLiteral("000;0;_"), Variant(QStringLiteral("987")));
    typeText(QStringLiteral("4"));
    f.edit->SetQuietValidation(true);
    EXPECT_NO_THROW(f.edit->ValidateEdit());
    EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("987"));
    EXPECT_TRUE(errors.messages().isEmpty());
}

TEST(MaskEdit, SeparatorJumpsAndDeletingKeepsLiterals)
{
    MaskFixture f(QStringLiteral("!99.99.9999;1; "), Variant::Null());
    EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("  .  .    "));
    int start = -1, end = -1;
    typeKey(Qt::Key_Home);
    typeText(QStringLiteral("."));
    f.caret(start, end);
    EXPECT_EQ(start, 3) << "the separator at the start of a field jumps to the next field";
    EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("  .  .    "));
    typeKey(Qt::Key_Home);
    typeText(QStringLiteral("1."));
    f.caret(start, end);
    EXPECT_EQ(start, 3) << "the separator moved to the next field";
    typeText(QStringLiteral("x"));
    EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("1 .  .    ")) << "a letter is refused";
    typeText(QStringLiteral("02.2024"));
    EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("1 .02.2024"));

    typeKey(Qt::Key_Backspace);
    for (int i = 0; i < 4; ++i)
        typeKey(Qt::Key_Left);
    typeKey(Qt::Key_Delete);
    EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("1 .0 .202 "));
    f.caret(start, end);
    EXPECT_EQ(start, 4);
    typeKey(Qt::Key_End);
    f.caret(start, end);
    EXPECT_EQ(start, 10);
    EXPECT_EQ(end, 10);
}

TEST(MaskEdit, PasteLaysTheTextInAndValidatesAtOnce)
{
    ErrorRecorder errors;
    DialogAnswerer dialogs;
    MaskFixture f(QStringLiteral("00:00;1;_"), Variant(QStringLiteral("11:11")));
    QGuiApplication::clipboard()->setText(QStringLiteral("12:3"));
    typeKey(Qt::Key_V, QString(QChar(22)), Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("12:3_"));
    EXPECT_EQ(errors.messages().size(), 1) << "a pasted text that leaves a position empty is refused at once";

    QGuiApplication::clipboard()->setText(QStringLiteral("0945"));
    f.edit->SelectAll();
    typeKey(Qt::Key_V, QString(QChar(22)), Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(f.edit->GetEditText(), QStringLiteral("09:45")) << "the literal is put in";
    EXPECT_EQ(errors.messages().size(), 1);
}

TEST(MaskEdit, TimeMaskShowsTheLocaleSeparatorAndBlankZeros)
{
    const TFormatSettings saved = FormatSettings;
    FormatSettings.TimeSeparator = u'.';
    TestEditWindow w;
    TuxInplaceMaskEdit edit(w.host);
    edit.SetEditMask(QStringLiteral("00:00;1;0"));
    edit.SetEditValue(Variant::Null());
    EXPECT_EQ(edit.GetEditText(), QStringLiteral("00.00"));
    Variant v;
    edit.GetEditValue(v);
    EXPECT_EQ(v.toString(), QStringLiteral("  .  "));
    QString display;
    edit.GetDisplayText(display);
    EXPECT_EQ(display, QString()) << "an all-blank text displays as empty";
    FormatSettings = saved;
}

TEST(MaskEdit, MaxLengthStaysTheMaskLength)
{
    TestEditWindow w;
    TuxInplaceMaskEdit edit(w.host);
    edit.SetEditMask(QStringLiteral(">LL-000;1;_"));
    EXPECT_EQ(edit.MaxLength(), 6);
    edit.SetMaxLength(2);
    EXPECT_EQ(edit.MaxLength(), 6);
    edit.SetEditMask(QString());
    EXPECT_FALSE(edit.IsMasked());
    edit.SetMaxLength(2);
    EXPECT_EQ(edit.MaxLength(), 2);
}

TEST(MaskEdit, ChangingTheMaskKeepsTheValue)
{
    TestEditWindow w;
    TuxInplaceMaskEdit edit(w.host);
    edit.SetEditMask(QStringLiteral("000;0;_"));
    edit.SetEditValue(Variant(QStringLiteral("12")));
    EXPECT_EQ(edit.GetEditText(), QStringLiteral("12_"));
    edit.SetEditMask(QStringLiteral("0-0-0;0;*"));
    EXPECT_EQ(edit.GetEditText(), QStringLiteral("1-2-*"));
    edit.SetEditMask(QString());
    EXPECT_EQ(edit.GetEditText(), QStringLiteral("12"));
    EXPECT_FALSE(edit.Modified());
}

} // namespace

namespace {

TEST(MaskEdit, OddMasksLeaveTheEditorUsable)
{
    ErrorRecorder errors;
    DialogAnswerer dialogs;
    const char *masks[] = {"\\", ";", ";;;", "!", "<>", "0;", "\\\\\\", "99;0;", ";0;_"};
    for (const char *m : masks) {
        SCOPED_TRACE(m);
        MaskFixture f(QString::fromUtf8(m), Variant(QStringLiteral("12")));
        typeText(QStringLiteral("3a"));
        typeKey(Qt::Key_Backspace);
        typeKey(Qt::Key_Delete);
        typeKey(Qt::Key_Home);
        typeKey(Qt::Key_End);
        Variant v;
        f.edit->GetEditValue(v);
        EXPECT_LE(f.edit->GetEditText().size(), qMax(2, f.edit->MaskLength()) + 2);
        typeKey(Qt::Key_Escape);
        EXPECT_FALSE(f.edit->Modified());
    }
}

} // namespace
