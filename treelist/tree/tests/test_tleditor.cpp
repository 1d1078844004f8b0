// The tree list as host of a real in-place editor: opening it on the focused
// cell, storing an accepted value, and refusing to move on with a rejected one.
#include "tltestutil.h"

#include "platform/dialogs/dialogtesting.h"
#include "treelist/editors/tests/edit_test_host.h"
#include "treelist/tree/tlcolumnedit.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <random>

namespace {

// A window with a tree list of three rows ("eins" .. "drei" with values 1..3)
// in a name and a value column, cell editing on, and a second control.
struct EditWindow
{
    QWidget window;
    TCustomuxTreeListControl *tree = nullptr;
    QLineEdit *other = nullptr;
    TuxTreeListColumn *name = nullptr;
    TuxTreeListColumn *value = nullptr;
    std::vector<TuxTreeListNode *> rows;

    explicit EditWindow(TuxTreeListColumn *valueColumn = nullptr)
    {
        window.resize(340, 260);
        auto *layout = new QVBoxLayout(&window);
        tree = new TCustomuxTreeListControl(&window);
        tree->setMinimumSize(320, 200);
        other = new QLineEdit(&window);
        layout->addWidget(tree);
        layout->addWidget(other);
        tree->BeginUpdate();
        name = tree->CreateColumn();
        name->SetCaption(QStringLiteral("Name"));
        value = valueColumn ? valueColumn : new TuxTreeListColumn();
        tree->AddColumn(value);
        value->SetCaption(QStringLiteral("Wert"));
        const char *names[] = {"eins", "zwei", "drei"};
        for (int i = 0; i < 3; ++i) {
            TuxTreeListNode *n = tree->Add();
            n->SetString(0, QString::fromLatin1(names[i]));
            n->SetString(1, QString::number(i + 1));
            rows.push_back(n);
        }
        tree->EndUpdate();
        tree->SetOptions(tree->GetOptions().without(aoRowSelect));
        showFocused(window);
        tree->setFocus();
        QApplication::processEvents();
        tree->SetFocusedNodeColumn(rows[0], 1, true);
    }

    TuxInplaceEdit *editor() const { return tree->InplaceEditor(); }
};

} // namespace

TEST(TreeListEditor, F2OpensTheColumnsEditorAndEnterStoresTheValue)
{
    ErrorRecorder errors;
    EditWindow w;
    int edited = 0, changes = 0, columnChanges = 0;
    TObject *changeSender = nullptr;
    w.tree->OnEdited = [&](TCustomuxTreeList &, TuxTreeListNode *node) { edited += node == w.rows[0]; };
    w.tree->OnEditChange = [&](TObject *sender) { ++changes; changeSender = sender; };
    w.value->OnChange = [&](TuxTreeListColumn &) { ++columnChanges; };

    w.value->SetColor(clAqua);
    typeKey(Qt::Key_F2, QString(), Qt::NoModifier, w.tree);
    ASSERT_EQ(w.tree->State(), tsEditing);
    TuxInplaceEdit *editor = w.editor();
    EXPECT_EQ(editor->Color(), TColor(ColorToRGB(clAqua))) << "the editor takes the column's colour";
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(&editor->EditClass(), &TuxInplaceTreeListTextEdit::ClassType());
    EXPECT_TRUE(editor->IsFocused());
    EXPECT_EQ(editor->GetText(), QStringLiteral("1"));
    EXPECT_FALSE(editor->Modified());
    // The editor lies over the value cell of the focused row.
    const TRect cell = w.tree->GetCellRect(w.rows[0], 1);
    EXPECT_EQ(editor->geometry().left(), cell.left - 2);
    EXPECT_EQ(editor->geometry().top(), cell.top - 2);

    EXPECT_EQ(changes, 0) << "loading the value is no change";
    typeText(QStringLiteral("42"));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(columnChanges, 2);
    EXPECT_EQ(changeSender, static_cast<TObject *>(editor));
    EXPECT_EQ(w.tree->GetEditorText(), QStringLiteral("42"));

    typeKey(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(w.tree->State(), tsNormal);
    EXPECT_FALSE(editor->IsVisible());
    EXPECT_TRUE(w.tree->hasFocus());
    EXPECT_EQ(w.rows[0]->GetString(1), QStringLiteral("42"));
    EXPECT_EQ(edited, 1);
    EXPECT_TRUE(errors.messages().isEmpty());

    // The same editor object serves the next edit; an unchanged value is not stored again.
    w.tree->OnGetEditColor = [](TCustomuxTreeList &, TColor &color) { color = clYellow; };
    typeKey(Qt::Key_F2, QString(), Qt::NoModifier, w.tree);
    EXPECT_EQ(w.editor(), editor);
    EXPECT_EQ(editor->Color(), TColor(ColorToRGB(clYellow)));
    typeKey(Qt::Key_Escape);
    EXPECT_EQ(w.tree->State(), tsNormal);
    EXPECT_EQ(edited, 1);
}

TEST(TreeListEditor, RejectedEntriesKeepTheFocusedRowUntilEscape)
{
    struct Case
    {
        const char *what;
        bool mask;
        QString typed;
        QString message;
        int beeps;
    };
    const Case cases[] = {
        {"OnValidate refuses", false, QStringLiteral("x"),
         QStringLiteral("Invalid input value. Use escape key to abandon changes"), 1},
        {"incomplete mask", true, QStringLiteral("7"),
         QStringLiteral("Ungültiger Eingabewert. Benutzen Sie die ESC-Taste, um die Änderungen rückgängig zu machen."), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ErrorRecorder errors;
        DialogAnswerer dialogs;
        TuxTreeListColumn *column = nullptr;
        if (c.mask) {
            auto *mask = new TuxTreeListMaskColumn();
            mask->EditMask = QStringLiteral("000;0;_");
            column = mask;
        }
        EditWindow w(column);
        if (!c.mask)
            w.value->OnValidate = [](TuxTreeListColumn &, QString &, bool &accept) { accept = false; };

        typeKey(Qt::Key_F2, QString(), Qt::NoModifier, w.tree);
        ASSERT_EQ(w.tree->State(), tsEditing);
        if (c.mask) {
            EXPECT_EQ(&w.editor()->EditClass(), &TuxInplaceTreeListMaskEdit::ClassType());
        }
        typeText(c.typed);
        ASSERT_TRUE(w.editor()->Modified());
        typeKey(Qt::Key_Down);

        ASSERT_EQ(errors.messages().size(), 1);
        EXPECT_EQ(errors.messages().at(0), c.message);
        EXPECT_EQ(dialogs.beeps(), c.beeps);
        EXPECT_EQ(w.tree->FocusedNode(), w.rows[0]) << "the focused row is unchanged";
        EXPECT_EQ(w.tree->State(), tsEditing);
        EXPECT_TRUE(w.editor()->IsFocused());
        EXPECT_EQ(w.rows[0]->GetString(1), QStringLiteral("1"));

        // Escape restores the value of the moment the editor opened and ends editing.
        typeKey(Qt::Key_Escape);
        EXPECT_EQ(w.tree->State(), tsNormal);
        EXPECT_EQ(w.rows[0]->GetString(1), QStringLiteral("1"));
        EXPECT_TRUE(w.tree->hasFocus());
        typeKey(Qt::Key_Down);
        EXPECT_EQ(w.tree->FocusedNode(), w.rows[1]) << "after Escape, Down moves";
        EXPECT_EQ(errors.messages().size(), 1);
    }
}

TEST(TreeListEditor, EditingIsRefusedWhereTheColumnsOrOptionsSaySo)
{
    EditWindow w;
    bool allow = true;
    w.tree->OnEditing = [&](TCustomuxTreeList &, TuxTreeListNode *, bool &a) { a = allow; };

    allow = false;
    EXPECT_FALSE(w.tree->ShowEditor());
    EXPECT_EQ(w.tree->State(), tsNormal);

    allow = true;
    w.value->SetDisableEditor(true);
    EXPECT_FALSE(w.tree->ShowEditor()) << "DisableEditor wins over an allowing OnEditing";
    w.value->SetDisableEditor(false);

    w.tree->SetOptions(w.tree->GetOptions().with(aoRowSelect));
    EXPECT_FALSE(w.tree->ShowEditor());
    w.tree->SetOptions(w.tree->GetOptions().without(aoRowSelect).without(aoEditing));
    EXPECT_FALSE(w.tree->ShowEditor());
    w.tree->SetOptions(w.tree->GetOptions().with(aoEditing));

    // A read-only column opens its editor but the editor may not change the value.
    w.value->SetReadOnly(true);
    w.tree->SetFocusedNodeColumn(w.rows[0], 1, true);
    ASSERT_TRUE(w.tree->ShowEditor());
    EXPECT_FALSE(w.tree->CanEditModify());
    EXPECT_TRUE(w.editor()->ReadOnly());
    typeText(QStringLiteral("9"));
    EXPECT_EQ(w.editor()->GetText(), QStringLiteral("1"));
    typeKey(Qt::Key_Escape);

    // An update bracket closes the editor and keeps a changed value.
    w.value->SetReadOnly(false);
    ASSERT_TRUE(w.tree->ShowEditor());
    typeText(QStringLiteral("5"));
    w.tree->BeginUpdate();
    EXPECT_EQ(w.tree->State(), tsNormal);
    EXPECT_FALSE(w.editor()->IsVisible());
    w.tree->EndUpdate();
    EXPECT_EQ(w.rows[0]->GetString(1), QStringLiteral("5"));
}

TEST(TreeListEditor, DeletingTheEditedNodeOrColumnDropsTheEditor)
{
    ErrorRecorder errors;
    EditWindow w;
    int edited = 0;
    w.tree->OnEdited = [&](TCustomuxTreeList &, TuxTreeListNode *) { ++edited; };
    ASSERT_TRUE(w.tree->ShowEditor());
    typeText(QStringLiteral("77"));
    delete w.rows[0];
    EXPECT_EQ(w.tree->State(), tsNormal);
    EXPECT_FALSE(w.editor()->IsVisible());
    EXPECT_EQ(edited, 0) << "nothing is stored into a node that is going away";
    EXPECT_EQ(w.rows[1]->GetString(1), QStringLiteral("2"));

    w.tree->SetFocusedNodeColumn(w.rows[1], 1, true);
    ASSERT_TRUE(w.tree->ShowEditor());
    typeText(QStringLiteral("8"));
    delete w.value;
    EXPECT_EQ(w.tree->State(), tsNormal);
    EXPECT_FALSE(w.editor()->IsVisible());
    typeKey(Qt::Key_Down, QString(), Qt::NoModifier, w.tree);
    EXPECT_EQ(w.tree->FocusedNode(), w.rows[2]);
    EXPECT_EQ(edited, 0);
    EXPECT_TRUE(errors.messages().isEmpty());
}

TEST(TreeListEditor, LeavingTheEditorForAnotherControlEndsEditing)
{
    ErrorRecorder errors;
    DialogAnswerer dialogs;
    EditWindow w;
    bool accept = false;
    w.value->OnValidate = [&](TuxTreeListColumn &, QString &, bool &a) { a = accept; };
    ASSERT_TRUE(w.tree->ShowEditor());
    typeText(QStringLiteral("5"));

    // A rejected value keeps the editor open and focused.
    w.other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w.tree->State(), tsEditing);
    EXPECT_TRUE(w.editor()->IsFocused());
    EXPECT_EQ(errors.messages().size(), 1);

    accept = true;
    w.other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w.tree->State(), tsNormal);
    EXPECT_FALSE(w.editor()->IsVisible());
    EXPECT_TRUE(w.other->hasFocus()) << "the focus stays where the user put it";
    EXPECT_EQ(w.rows[0]->GetString(1), QStringLiteral("5"));
    EXPECT_EQ(errors.messages().size(), 1);
}

TEST(TreeListEditor, DestroyingTheTreeWhileEditingStoresNothingAndRaisesNothing)
{
    ErrorRecorder errors;
    int edited = 0;
    {
        EditWindow w;
        w.tree->OnEdited = [&](TCustomuxTreeList &, TuxTreeListNode *) { ++edited; };
        w.value->OnValidate = [](TuxTreeListColumn &, QString &, bool &accept) { accept = false; };
        ASSERT_TRUE(w.tree->ShowEditor());
        typeText(QStringLiteral("3"));
    }
    QApplication::processEvents();
    EXPECT_EQ(edited, 0);
    EXPECT_TRUE(errors.messages().isEmpty());
}

// Random editing sessions: opening, typing, rejecting, accepting, leaving,
// deleting rows, update brackets and sorting in any order. Nothing raises
// except a focus move from code refused by the editor's validation, no error
// reaches the user outside of rejected values, and the control stays usable.
TEST(TreeListEditor, RandomEditingSessionsKeepTheControlUsable)
{
    int editing = 0;
    for (int seed = 1; seed <= 25; ++seed) {
        ErrorRecorder errors;
        DialogAnswerer dialogs;
        std::mt19937 rng(seed);
        auto rnd = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
        TuxTreeListColumn *maskColumn = nullptr;
        if (rnd(0, 1)) {
            auto *m = new TuxTreeListMaskColumn();
            m->EditMask = rnd(0, 1) ? QStringLiteral("000;0;_") : QStringLiteral("!99.99.9999;1; ");
            maskColumn = m;
        }
        EditWindow w(maskColumn);
        bool accept = true;
        w.value->OnValidate = [&](TuxTreeListColumn &, QString &, bool &a) { a = accept; };
        int updates = 0;
        for (int step = 0; step < 80; ++step) {
            SCOPED_TRACE(std::to_string(seed) + ":" + std::to_string(step));
            std::vector<TuxTreeListNode *> nodes;
            for (TuxTreeListNode *n = w.tree->GetFirstNode(); n; n = n->GetNext())
                nodes.push_back(n);
            const int op = rnd(0, 16);
            try {
            switch (op) {
            case 0: w.tree->ShowEditor(); break;
            case 1: typeText(QStringLiteral("12a")); break;
            case 2: typeKey(Qt::Key_Escape); break;
            case 3: typeKey(Qt::Key_Return, QStringLiteral("\r")); break;
            case 4: typeKey(Qt::Key_Down); break;
            case 5: typeKey(Qt::Key_Up); break;
            case 6: typeKey(Qt::Key_Tab, QStringLiteral("\t")); break;
            case 7: typeKey(Qt::Key_F2, QString(), Qt::NoModifier, w.tree); break;
            case 8: if (!nodes.empty()) delete nodes[size_t(rnd(0, int(nodes.size()) - 1))]; break;
            case 9: { TuxTreeListNode *n = w.tree->Add(); n->SetString(1, QStringLiteral("9")); break; }
            case 10: accept = !accept; break;
            case 11: w.other->setFocus(); QApplication::processEvents(); break;
            case 12: w.tree->setFocus(); QApplication::processEvents(); break;
            case 13: if (updates < 2) { w.tree->BeginUpdate(); ++updates; } break;
            case 14: if (updates > 0) { w.tree->EndUpdate(); --updates; } break;
            case 15: w.tree->SortNodes(0, rnd(0, 1), rnd(0, 1)); break;
            case 16:
                if (!nodes.empty())
                    w.tree->SetFocusedNodeColumn(nodes[size_t(rnd(0, int(nodes.size()) - 1))], rnd(0, 1), true);
                break;
            }
            } catch (const EuxEditInvalidInput &) {
                EXPECT_EQ(op, 16) << "only a focus move from code is refused by raising";
                EXPECT_EQ(w.tree->State(), tsEditing);
            }
            QApplication::processEvents();
            editing += w.tree->State() == tsEditing;
        }
        while (updates-- > 0)
            w.tree->EndUpdate();
        typeKey(Qt::Key_Escape);
        accept = true;
        EXPECT_FALSE(w.tree->PaintToImage().isNull());
        const int rows = w.tree->GetAbsoluteCount();
        w.tree->Add()->SetString(0, QStringLiteral("neu"));
        EXPECT_EQ(w.tree->GetAbsoluteCount(), rows + 1);
        for (const QString &m : errors.messages())
            EXPECT_TRUE(m.startsWith(QStringLiteral("Invalid input value")) || m.startsWith(QString::fromUtf8("Ungültiger")))
                << m.toStdString();
    }
    EXPECT_GT(editing, 100) << "the sessions did edit";
}

namespace {

// A column whose values cannot be stored while Refuse is set.
class RefusingColumn : public TuxTreeListColumn
{
public:
    bool Refuse = true;
    void StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value) override
    {
        if (Refuse)
            throw EConvertError(QStringLiteral("Der Wert kann nicht gespeichert werden."));
        TuxTreeListColumn::StoreEditValue(node, editor, value);
    }
};

} // namespace

TEST(TreeListEditor, AValueThatCannotBeStoredKeepsTheEditorOpen)
{
    ErrorRecorder errors;
    auto *column = new RefusingColumn();
    EditWindow w(column);
    typeKey(Qt::Key_F2, QString(), Qt::NoModifier, w.tree);
    ASSERT_EQ(w.tree->State(), tsEditing);
    typeText(QStringLiteral("42"));
    EXPECT_THROW(w.tree->EndEditing(), EConvertError);
    EXPECT_EQ(w.tree->State(), tsEditing);
    ASSERT_NE(w.editor(), nullptr);
    EXPECT_TRUE(w.editor()->IsVisible());
    EXPECT_EQ(w.editor()->GetText(), QStringLiteral("42"));
    EXPECT_EQ(w.rows[0]->GetString(1), QStringLiteral("1"));
    // An update bracket cannot hide it either; nothing stays locked.
    EXPECT_THROW(w.tree->BeginUpdate(), EConvertError);
    EXPECT_EQ(w.tree->UpdateLock(), 0);
    EXPECT_EQ(w.editor()->GetText(), QStringLiteral("42"));
    // Once the value can be stored, ending the edit stores what was typed.
    column->Refuse = false;
    w.tree->EndEditing();
    EXPECT_EQ(w.tree->State(), tsNormal);
    EXPECT_EQ(w.rows[0]->GetString(1), QStringLiteral("42"));
}
