#include "treelist/editors/currencyedit.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include "platform/dialogs/dialogtesting.h"

#include <QClipboard>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

struct CurrencyFixture : EditFixture<TuxInplaceCurrencyEdit>
{
    CurrencyFixture() : EditFixture(TRect(10, 10, 110, 30)) {}
    QString shown()
    {
        Variant v;
        edit->GetDisplayValue(v, false);
        return v.toString();
    }
};

} // namespace

TEST(CurrencyEdit, TextToValue)
{
    struct Case { const char *text; bool ok; double value; };
    const Case cases[] = {
        {"1,25", true, 1.25}, {"-3", true, -3}, {",", true, 0}, {"1E", true, 1}, {"1.234,5", true, 1234.5},
        {"2e3", true, 2000}, {"+", false, 0}, {"-", false, 0}, {"abc", false, 0}, {"1,2,3", false, 0},
        {"1E999", false, 0},
    };
    for (const Case &k : cases) {
        double v = -1;
        EXPECT_EQ(TextToCurrencyValue(QString::fromUtf8(k.text), v), k.ok) << k.text;
        if (k.ok) {
            EXPECT_DOUBLE_EQ(v, k.value) << k.text;
        }
    }
}

TEST(CurrencyEdit, TypingIsFiltered)
{
    struct Case { const char *start; int caret; const char *typed; const char *want; int beeps; };
    const Case cases[] = {
        {"1,25", 4, "7", "1,25", 1},   // a third decimal
        {"1,25", 0, "9", "91,25", 0},  // before the separator
        {"", 0, "-", "-", 0},
        {"", 0, "+", "", 1},           // a lone plus is no number
        {"", 0, ",", ",", 0},
        {"1", 1, "E", "1E", 0},
        {"1", 1, ".", "1,", 0},        // the point becomes the decimal separator
        {"5", 1, "x", "5", 1},
    };
    for (const Case &k : cases) {
        DialogAnswerer dialogs;
        CurrencyFixture f;
        f.load(QString::fromUtf8(k.start));
        f.edit->SetSel(k.caret, k.caret);
        typeText(QString::fromUtf8(k.typed));
        EXPECT_EQ(f.edit->GetText(), QString::fromUtf8(k.want)) << k.start << " + " << k.typed;
        EXPECT_EQ(dialogs.beeps(), k.beeps) << k.start << " + " << k.typed;
    }
}

TEST(CurrencyEdit, NullableAndLimitsWhenLeaving)
{
    CurrencyFixture f;
    f.edit->SetNullable(true);
    f.edit->SetNullString(QStringLiteral("(leer)"));
    f.load(QStringLiteral("12"));
    f.edit->SelectAll();
    typeKey(Qt::Key_Delete);
    f.edit->ValidateEdit();
    EXPECT_TRUE(f.edit->EditValue().isNull());
    EXPECT_EQ(f.shown(), QStringLiteral("(leer)"));

    f.edit->SetNullable(false);
    f.edit->SetModified(true);
    f.edit->ValidateEdit();
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("0"));

    f.edit->SetMinMax(0, 100);
    f.edit->SelectAll();
    typeText(QStringLiteral("150"));
    f.edit->ValidateEdit();
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("100"));
    EXPECT_EQ(f.shown(), QStringLiteral("100,00 \u20ac"));
}

TEST(CurrencyEdit, PasteOfNoNumberKeepsTheText)
{
    CurrencyFixture f;
    f.load(QStringLiteral("7,5"));
    QGuiApplication::clipboard()->setText(QStringLiteral("kein Betrag"));
    f.edit->SetSel(3, 3);
    typeKey(Qt::Key_V, QString(), Qt::ControlModifier);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("7,5"));
    EXPECT_EQ(f.edit->GetSelLength(), 3) << "selected";
    QGuiApplication::clipboard()->setText(QStringLiteral("25"));
    f.edit->SetSel(3, 3);
    typeKey(Qt::Key_V, QString(), Qt::ControlModifier);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("7,525"));
}

TEST(CurrencyEdit, CellThatDoesNotConvertShowsZero)
{
    CurrencyFixture f;
    f.load(QStringLiteral("abc"));
    EXPECT_EQ(f.shown(), QStringLiteral("0,00 \u20ac"));
    f.load(QStringLiteral("-1234,5"));
    EXPECT_EQ(f.shown(), QStringLiteral("-1.234,50 \u20ac"));
    f.edit->SetDisplayFormat(QString());
    EXPECT_EQ(f.shown(), QStringLiteral("-1234,5"));
}

TEST(CurrencyEdit, MenuPasteIsCheckedLikeTheKeys)
{
    CurrencyFixture f;
    f.load(QStringLiteral("7,5"));
    QGuiApplication::clipboard()->setText(QStringLiteral("Betrag"));
    f.edit->UpdateContextMenu();
    f.edit->ContextMenu()->actions().at(5)->trigger();  // Paste
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("7,5"));
}
