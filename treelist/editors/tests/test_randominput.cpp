// Random input per editor family: keys, clicks, pastes and values in any order.
// After every step the editor's value and text must agree and nothing may have
// raised except the editors' own validation messages.
#include "treelist/editors/buttonedit.h"
#include "treelist/editors/calcedit.h"
#include "treelist/editors/currencyedit.h"
#include "treelist/editors/dateedit.h"
#include "treelist/editors/graphicedit.h"
#include "treelist/editors/imageedit.h"
#include "treelist/editors/pickedit.h"
#include "treelist/editors/spinedit.h"
#include "treelist/editors/textedit.h"
#include "treelist/editors/timeedit.h"
#include "treelist/editors/tests/edit_mouse.h"
#include "treelist/editors/tests/edit_test_host.h"

#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/numbers.h"

#include <QBuffer>
#include <QClipboard>
#include <gtest/gtest.h>
#include <random>

namespace {

class Monkey
{
public:
    explicit Monkey(unsigned seed) : m_rng(seed) {}
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    // One random action on the editor.
    void act(TuxInplaceEdit *edit, const std::function<Variant()> &randomValue)
    {
        static const QString chars = QStringLiteral("0123456789,.-+:aeEzZ /!");
        static const Qt::Key keys[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,
                                       Qt::Key_Down,      Qt::Key_Home,   Qt::Key_End,  Qt::Key_F4,    Qt::Key_Escape,
                                       Qt::Key_Return,    Qt::Key_PageUp, Qt::Key_PageDown};
        switch (pick(6)) {
        case 0:
        case 1: {
            const QChar c = chars.at(pick(int(chars.size())));
            typeKey(Qt::Key(c.toUpper().unicode()), QString(c));
            break;
        }
        case 2: {
            const Qt::Key k = keys[pick(int(std::size(keys)))];
            const QString text = k == Qt::Key_Return ? QStringLiteral("\r")
                : k == Qt::Key_Escape                ? QStringLiteral("\x1b")
                : k == Qt::Key_Backspace             ? QStringLiteral("\b")
                                                     : QString();
            typeKey(k, text, pick(5) == 0 ? Qt::AltModifier : Qt::NoModifier);
            break;
        }
        case 3: {
            const QPoint p(pick(edit->width() + 10) - 5, pick(edit->height() + 10) - 5);
            pressAt(edit, p);
            releaseAt(edit, p);
            break;
        }
        case 4:
            if (pick(2) == 0) {
                QGuiApplication::clipboard()->setText(QString::number(pick(2000) - 1000) + chars.at(pick(int(chars.size()))));
            } else {
                QImage img(1 + pick(8), 1 + pick(8), QImage::Format_RGB32);
                img.fill(Qt::darkGreen);
                QGuiApplication::clipboard()->setImage(img);
            }
            typeKey(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
            break;
        default: {
            TCustomuxContainer *host = edit->Container();
            host->BeginLoadEditValue();
            edit->SetEditValue(randomValue());
            host->EndLoadEditValue();
            break;
        }
        }
        QApplication::processEvents();
        if (!edit->IsFocused() && edit->isVisible())
            edit->SetFocus();
    }

private:
    std::mt19937 m_rng;
};

bool allowedMessage(const QString &m)
{
    return m == SuxEditInvalidInput() || m == SMaskEditErr() || m == QStringLiteral("Invalid Date");
}

// Runs random steps and checks the editor after each one.
void runMonkey(TestEditWindow &w, TuxInplaceEdit *edit, unsigned seed, int steps,
               const std::function<Variant(Monkey &)> &randomValue, const std::function<void(int)> &check)
{
    ErrorRecorder errors;
    DialogAnswerer dialogs;
    Monkey monkey(seed);
    edit->ShowAt(TRect(10, 10, 150, 30));
    QApplication::processEvents();
    for (int step = 0; step < steps; ++step) {
        monkey.act(edit, [&] { return randomValue(monkey); });
        check(step);
        for (const QString &m : errors.messages())
            ASSERT_TRUE(allowedMessage(m)) << "step " << step << ": " << qPrintable(m);
        if (::testing::Test::HasFailure())
            return;
    }
    (void)w;
}

Variant randomText(Monkey &m)
{
    switch (m.pick(4)) {
    case 0: return Variant::Null();
    case 1: return Variant(QString());
    case 2: return Variant(QString::number(m.pick(100000) - 50000));
    default: return Variant(QStringLiteral("Wert %1").arg(m.pick(50)));
    }
}

} // namespace

TEST(RandomInput, TextLikeEditors)
{
    for (int kind = 0; kind < 3; ++kind) {
        TestEditWindow w;
        TuxInplaceTextEdit *edit = nullptr;
        if (kind == 0)
            edit = new TuxInplaceTextEdit(w.host);
        else if (kind == 1)
            edit = new TuxInplaceButtonEdit(w.host);
        else {
            auto *pick = new TuxInplacePickEdit(w.host);
            pick->SetItems({"Apfel", "Aprikose", "Banane", "-12", "3,5"});
            edit = pick;
        }
        runMonkey(w, edit, 11 + kind, 250, randomText, [&](int step) {
            EXPECT_EQ(edit->EditValue().toString(), edit->GetText()) << "kind " << kind << " step " << step;
        });
    }
}

TEST(RandomInput, DropDownEditors)
{
    {
        TestEditWindow w;
        auto *edit = new TuxInplaceDateEdit(w.host);
        edit->SetQuietValidation(true);
        runMonkey(w, edit, 21, 250,
                  [](Monkey &m) {
                      return m.pick(3) == 0 ? Variant::Null() : Variant::fromDate(40000 + m.pick(10000) + 0.25 * m.pick(4));
                  },
                  [&](int step) {
                      const Variant v = edit->EditValue();
                      EXPECT_TRUE(v.isNull() || v.type() == VarType::Date) << step;
                      if (!edit->Modified()) {
                          const QString want = v.isNull() ? QString() : DateToText(false, v.toDouble());
                          EXPECT_EQ(edit->GetText(), want) << "step " << step;
                      }
                  });
    }
    {
        TestEditWindow w;
        auto *edit = new TuxInplaceImageEdit(w.host);
        edit->SetValues({"a", "b", "c"});
        edit->SetDescriptions({"Alpha", "Beta", "Gamma"});
        runMonkey(w, edit, 22, 250,
                  [](Monkey &m) { return Variant(QString(QChar(u'a' + m.pick(4)))); },
                  [&](int step) {
                      EXPECT_EQ(edit->EditValue().toString(), edit->GetText()) << step;
                      EXPECT_FALSE(edit->HasTextWindow());
                  });
    }
    {
        TestEditWindow w;
        auto *edit = new TuxInplaceCalcEdit(w.host);
        runMonkey(w, edit, 23, 250, randomText, [&](int step) {
            EXPECT_EQ(edit->EditValue().toString(), edit->GetText()) << step;
            if (!edit->DroppedDown()) {
                EXPECT_NE(edit->GetText(), QStringLiteral("Error")) << "a closed calculator leaves no error text";
            }
        });
    }
}

TEST(RandomInput, NumberEditors)
{
    {
        TestEditWindow w;
        auto *edit = new TuxInplaceSpinEdit(w.host);
        edit->SetMinMax(-20, 20);
        edit->SetQuietValidation(true);
        runMonkey(w, edit, 31, 300, randomText, [&](int step) {
            const bool typed = edit->Modified();
            edit->ValidateEdit();
            if (!typed)
                return;
            qint64 v = 0;
            ASSERT_TRUE(TryStrToInt64(edit->GetText(), v)) << "after leaving: a number, step " << step << " "
                                                           << qPrintable(edit->GetText());
            EXPECT_TRUE(v >= -20 && v <= 20) << step;
        });
    }
    {
        TestEditWindow w;
        auto *edit = new TuxInplaceCurrencyEdit(w.host);
        edit->SetMinMax(0, 1000);
        runMonkey(w, edit, 32, 300, randomText, [&](int step) {
            edit->ValidateEdit();
            double v = 0;
            const QString text = edit->GetText();
            ASSERT_TRUE(text.isEmpty() || TextToCurrencyValue(text, v)) << step << " " << qPrintable(text);
            if (!text.isEmpty() && edit->Modified()) {
                EXPECT_TRUE(v >= 0 && v <= 1000) << step;
            }
        });
    }
    {
        TestEditWindow w;
        auto *edit = new TuxInplaceTimeEdit(w.host);
        runMonkey(w, edit, 33, 300,
                  [](Monkey &m) { return m.pick(4) == 0 ? Variant::Null() : Variant(m.pick(1000) / 1000.0 + m.pick(3)); },
                  [&](int step) {
                      const double v = edit->EditValue().toDouble();
                      EXPECT_GE(v, 0.0) << step;
                      const double t = v - int(v);
                      EXPECT_LT(t, 1.0) << step;
                      EXPECT_EQ(edit->GetEditText().size(), 8) << step;
                  });
    }
}

TEST(RandomInput, PictureEditor)
{
    TestEditWindow w;
    auto *edit = new TuxInplaceGraphicEdit(w.host);
    runMonkey(w, edit, 41, 250,
              [](Monkey &m) {
                  const int kind = m.pick(4);
                  if (kind == 0)
                      return Variant::Null();
                  if (kind == 1)
                      return Variant(QByteArray(m.pick(12), 'x'));
                  QByteArray data;
                  QBuffer buffer(&data);
                  buffer.open(QIODevice::WriteOnly);
                  QImage img(1 + m.pick(20), 1 + m.pick(20), QImage::Format_RGB32);
                  img.fill(Qt::red);
                  img.save(&buffer, kind == 2 ? "PNG" : "BMP");
                  if (m.pick(3) == 0)
                      data.chop(data.size() / 2);
                  return Variant(data);
              },
              [&](int step) {
                  EXPECT_EQ(edit->EditValue().isNull(), edit->Picture().IsEmpty()) << step;
                  (void)edit->PaintToImage();
              });
}
