#include "treelist/editors/memoedit.h"
#include "platform/widgets/textbox.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include <QDialog>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(MemoEdit, ArrowsMoveInsideUntilTheWholeTextIsSelected)
{
    TestEditWindow w;
    auto *memo = new TuxInplaceMemoEdit(w.host);
    w.host->BeginLoadEditValue();
    memo->SetEditValue(Variant(QStringLiteral("eins\nzwei\ndrei")));
    w.host->EndLoadEditValue();
    memo->ShowAt(TRect(10, 10, 150, 70));
    QApplication::processEvents();
    ASSERT_TRUE(memo->IsFocused());
    ASSERT_TRUE(memo->TextWindow()->MultiLine());

    memo->SetSel(0, 0);
    typeKey(Qt::Key_Down);
    EXPECT_TRUE(w.host->keys.empty()) << "the memo keeps the key";
    EXPECT_EQ(memo->GetSelStart(), memo->LineIndex(1));

    memo->SelectAll();
    typeKey(Qt::Key_Down);
    EXPECT_EQ(w.host->keys, std::vector<Word>{VK_DOWN}) << "with everything selected Down leaves the cell";

    memo->SetSel(4, 4);
    typeKey(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(memo->WindowText(), QStringLiteral("eins\n\nzwei\ndrei")) << "Enter is one line break";
    EXPECT_EQ(w.host->keys.size(), 1u);
    EXPECT_TRUE(memo->Modified());
}

TEST(MemoEdit, LinesReadAndWriteTheText)
{
    TestEditWindow w;
    TuxInplaceMemoEdit memo(w.host);
    TuxMemoStrings &lines = memo.Lines();
    EXPECT_EQ(lines.Count(), 0);

    lines.SetText(QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(lines.Count(), 2) << "the empty last line is not counted";
    EXPECT_EQ(lines[1], QStringLiteral("b"));
    EXPECT_EQ(lines.Text(), QStringLiteral("a\r\nb\r\n"));
    lines.Insert(3, QStringLiteral("x"));
    EXPECT_EQ(lines.Text(), QStringLiteral("a\r\nb\r\n")) << "nothing is added after an empty last line";

    lines.SetText(QStringLiteral("a\nb"));
    lines.Insert(2, QStringLiteral("c"));
    EXPECT_EQ(lines.Text(), QStringLiteral("a\r\nb\r\nc")) << "inserting after the last line appends";
    lines.Insert(0, QStringLiteral("z"));
    EXPECT_EQ(lines.Text(), QStringLiteral("z\r\na\r\nb\r\nc"));
    lines.Put(1, QStringLiteral("A"));
    lines.Put(9, QStringLiteral("nowhere"));
    lines.Delete(3);
    lines.Delete(0);
    EXPECT_EQ(lines.Text(), QStringLiteral("A\r\nb\r\n"));
    EXPECT_EQ(lines.Count(), 2);
    lines.Clear();
    EXPECT_EQ(memo.WindowText(), QString());

    memo.SetMaxLength(5);
    EXPECT_THROW(lines.SetText(QStringLiteral("123456")), EInvalidOperation);
    try {
        lines.SetText(QStringLiteral("zu lang"));
    } catch (const EInvalidOperation &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Text überschreitet Memo-Kapazität"));
    }
    EXPECT_EQ(memo.WindowText(), QString()) << "a refused text leaves the memo as it was";
}

// A stand-alone memo (as on a form, not in a cell).
class StandAloneMemoClass : public TuxInplaceMemoEditClass
{
public:
    bool IsInplace() const override { return false; }
};

class StandAloneMemo : public TuxInplaceMemoEdit
{
public:
    explicit StandAloneMemo(QWidget *parent) : TuxInplaceMemoEdit(cls(), nullptr, parent) {}
    static const StandAloneMemoClass &cls()
    {
        static const StandAloneMemoClass c;
        return c;
    }
};

TEST(MemoEdit, WithoutWantReturnsEnterReachesTheDialog)
{
    QDialog dialog;
    auto *memo = new StandAloneMemo(&dialog);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    ok->move(0, 100);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    EXPECT_FALSE(memo->IsInplace());
    EXPECT_EQ(memo->Width(), 185);
    EXPECT_EQ(memo->Height(), 89);
    EXPECT_FALSE(memo->AutoSelect());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    memo->SetFocus();
    QApplication::processEvents();

    typeKey(Qt::Key_A, QStringLiteral("a"));
    typeKey(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(memo->WindowText(), QStringLiteral("a\n"));
    EXPECT_EQ(clicks, 0);

    memo->SetWantReturns(false);
    typeKey(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(memo->WindowText(), QStringLiteral("a\n"));
    EXPECT_EQ(clicks, 1);
}

} // namespace
