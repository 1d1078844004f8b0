#include "mainwindow/common/treecomb.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// "A(B(C)),D": captions with their children in brackets.
QString shape(QTreeWidgetItem *node)
{
    QString s = node->text(0);
    if (node->childCount() > 0) {
        QStringList kids;
        for (int i = 0; i < node->childCount(); ++i)
            kids << shape(node->child(i));
        s += QLatin1Char('(') + kids.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return s;
}

QString shape(QTreeWidget &tree)
{
    QStringList top;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        top << shape(tree.topLevelItem(i));
    return top.join(QLatin1Char(','));
}

} // namespace

TEST(TreeCombo, PathLinesGiveTheTree)
{
    struct Case { QStringList lines; const char *shape; };
    const Case cases[] = {
        {{"A", "A\\B", "A\\B\\C", "D"}, "A(B(C)),D"},
        {{"A\\B"}, "B"},
        {{"A", "A\\B", "A\\B\\C", "A\\E", "F"}, "A(B(C),E),F"},
        // Sorted, a sibling with a blank comes between a parent and its child.
        {{"Bau", "Bau 2", "Bau\\Halle", "Bau\\Halle\\Dach"}, "Bau(Halle(Dach)),Bau 2"},
        {{"A", "A\\B", "A\\B\\C", "A\\B2", "A\\B\\D"}, "A(B(C,D),B2)"},
    };
    for (const Case &c : cases) {
        QTreeWidget tree;
        RebuildTreeFromLines(tree, c.lines, QStringLiteral("\\"));
        EXPECT_EQ(shape(tree), QLatin1String(c.shape)) << c.lines.join(QLatin1Char(' ')).toStdString();
    }
    QTreeWidget tree;
    try {
        RebuildTreeFromLines(tree, {QStringLiteral("A"), QStringLiteral("A\\B\\C")}, QStringLiteral("\\"));
        FAIL() << "no level error";
    } catch (const ETreeViewError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ungültige Ebene (2) für Eintrag \"C\""));
    }
    EXPECT_EQ(shape(tree), QStringLiteral("A"));
    // A line whose parent line is missing is not put under another entry.
    struct Bad { QStringList lines; const char *message; const char *built; };
    const Bad bad[] = {
        {{"X", "Y\\Z"}, "Ungültige Ebene (1) für Eintrag \"Z\"", "X"},
        {{"Bau", "Bau 2", "Bauen\\Halle"}, "Ungültige Ebene (1) für Eintrag \"Halle\"", "Bau,Bau 2"},
    };
    for (const Bad &b : bad) {
        QTreeWidget badTree;
        try {
            RebuildTreeFromLines(badTree, b.lines, QStringLiteral("\\"));
            ADD_FAILURE() << "no level error for " << b.lines.join(u' ').toStdString();
        } catch (const ETreeViewError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(b.message));
        }
        EXPECT_EQ(shape(badTree), QLatin1String(b.built));
    }
}

TEST(TreeCombo, FirstNodeAndLinesByIndex)
{
    TQvTreeView view;
    view.LoadItemsFromText("A\\B\nA\nA\n");   // sorted, duplicates once
    view.SetFirstNode(QStringLiteral("[alle Projekte]"));
    EXPECT_EQ(shape(view), QStringLiteral("[alle Projekte],A(B)"));
    QString line = QStringLiteral("x");
    EXPECT_TRUE(view.GetOriItemFromIndex(0, line));
    EXPECT_EQ(line, QString());
    EXPECT_TRUE(view.GetOriItemFromIndex(2, line));
    EXPECT_EQ(line, QStringLiteral("A\\B"));
    EXPECT_FALSE(view.GetOriItemFromIndex(3, line));
    view.setCurrentItem(TreeNodeAt(view, 2));
    EXPECT_TRUE(view.GetSelectedOriItem(line));
    EXPECT_EQ(line, QStringLiteral("A\\B"));

    delete view.takeTopLevelItem(0);
    view.CreateOriItemsFromTree();
    EXPECT_EQ(view.Items.toQStringList(), (QStringList{QStringLiteral("A"), QStringLiteral("A\\B")}));
}

// A list's lines end in CR LF, LF or CR, mixed too; empty lines are none.
TEST(TreeCombo, LinesEndInAnyBreakAndEmptyLinesAreSkipped)
{
    const char *const texts[] = {"B\nA\\C\n", "B\r\nA\\C\r\n", "B\rA\\C", "\r\n\nB\r\r\nA\\C\n\r", "B\n\n\rA\\C"};
    for (const char *text : texts) {
        SCOPED_TRACE(QByteArray(text).toPercentEncoding().constData());
        TQvTreeView view;
        view.LoadItemsFromText(text);
        EXPECT_EQ(view.Items.toQStringList(), (QStringList{"A\\C", "B"}));
    }
}

TEST(TreeCombo, ADropTargetIsDrawnAsSelectedWithoutBeingSelected)
{
    TQvTreeView view;
    view.LoadItemsFromText("A\nA\\B\nC\nD\n");
    view.RebuildTree();
    view.expandAll();
    view.resize(200, 150);
    view.show();
    QTreeWidgetItem *a = TreeNodeAt(view, 0), *b = TreeNodeAt(view, 1), *c = TreeNodeAt(view, 2);
    ASSERT_TRUE(a && b && c);
    view.setCurrentItem(a);
    // The colour at the right end of a node's row.
    const auto shade = [&](QTreeWidgetItem *node) {
        const QImage picture = view.grab().toImage();
        const QRect row = view.visualItemRect(node).translated(view.viewport()->pos());
        return picture.pixelColor(row.right() - 4, row.center().y());
    };
    const QColor selected = shade(a), plain = shade(c);
    ASSERT_NE(selected, plain);

    view.SetDropTarget(c);
    EXPECT_EQ(view.DropTarget(), c);
    EXPECT_EQ(shade(c), selected);
    EXPECT_EQ(shade(b), plain);
    EXPECT_EQ(view.selectedItems(), QList<QTreeWidgetItem *>{a}) << "the selection stays";
    EXPECT_EQ(view.currentItem(), a);

    view.SetDropTarget(nullptr);
    EXPECT_EQ(view.DropTarget(), nullptr);
    EXPECT_EQ(shade(c), plain);

    view.SetDropTarget(b);
    view.RebuildTree();   // the node is gone with the old tree
    EXPECT_EQ(view.DropTarget(), nullptr);
}

// A search panel holds tree fields that are never opened: the tree window
// is made and built from the choices given when first needed (stepping,
// dropping down), sorted, each line once, a damaged list as far as it goes.
TEST(TreeCombo, TheTreeIsMadeWhenFirstNeeded)
{
    const auto trees = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += dynamic_cast<TDropDownTree *>(w) ? 1 : 0;
        return n;
    };
    const int before = trees();
    TTreeCombobox combo;
    combo.SetChoices({QStringLiteral("D"), QStringLiteral("A\\B"), QStringLiteral("A"), QStringLiteral("D")});
    combo.setText(QStringLiteral("gespeichert"));
    EXPECT_FALSE(combo.DroppedDown());
    EXPECT_EQ(trees(), before);
    combo.StepNext();
    EXPECT_EQ(trees(), before + 1);
    EXPECT_EQ(combo.text(), QStringLiteral("A"));
    EXPECT_EQ(shape(*combo.Tree()), QStringLiteral("A(B),D"));

    TTreeCombobox damaged;
    damaged.SetChoices({QStringLiteral("A"), QStringLiteral("A\\B\\C"), QStringLiteral("E")});
    damaged.DropDown(true);
    EXPECT_TRUE(damaged.DroppedDown());
    EXPECT_EQ(shape(*damaged.Tree()), QStringLiteral("A"));
    damaged.DropDown(false);
    EXPECT_EQ(trees(), before + 2);
}

TEST(TreeCombo, ChoosingAndSteppingPutTheFullPathIntoTheEdit)
{
    TTreeCombobox combo;
    combo.Tree()->Items.Assign({QStringLiteral("A"), QStringLiteral("A\\B"), QStringLiteral("D")});
    combo.Tree()->RebuildTree();
    combo.Tree()->expandAll();
    QString chosen;
    combo.OnItemChange = [&](const QString &item) { chosen = item; };
    combo.StepNext();
    EXPECT_EQ(combo.text(), QStringLiteral("A"));
    combo.StepNext();
    EXPECT_EQ(combo.text(), QStringLiteral("A\\B"));
    combo.StepNext();
    EXPECT_EQ(combo.text(), QStringLiteral("D"));
    combo.StepPrevious();
    EXPECT_EQ(combo.text(), QStringLiteral("A\\B"));

    // Enter in the open tree takes the node's whole line.
    combo.Tree()->setCurrentItem(TreeNodeAt(*combo.Tree(), 1));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(combo.Tree(), &enter);
    EXPECT_EQ(combo.text(), QStringLiteral("A\\B"));
    EXPECT_EQ(chosen, QStringLiteral("A\\B"));

    combo.SetStyle(TTreeCombobox::csDropDownList);
    EXPECT_TRUE(combo.isReadOnly());
    combo.StepNext();
    EXPECT_EQ(combo.text(), QStringLiteral("D"));
}

// The open tree is a window the window manager does not activate, so its keys
// come to the edit: Enter chooses and Escape closes without pressing the
// dialog's OK or Cancel, the arrows open nodes; a click on a branch sign opens
// the node without choosing it.
TEST(TreeCombo, TheOpenTreeTakesTheKeysAndBranchClicksOfItsDialog)
{
    QDialog dialog;
    auto *combo = new TTreeCombobox(&dialog);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    int closed = 0;
    QObject::connect(&dialog, &QDialog::finished, [&] { ++closed; });
    combo->SetStyle(TTreeCombobox::csDropDownList);
    combo->Tree()->Items.Assign({QStringLiteral("A"), QStringLiteral("A\\B"), QStringLiteral("D")});
    combo->Tree()->RebuildTree();
    dialog.show();
    combo->setFocus();
    const auto key = [&](Qt::Key k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(combo, &press);
    };

    combo->DropDown(true);
    key(Qt::Key_Down);
    EXPECT_EQ(combo->text(), QStringLiteral("A"));
    key(Qt::Key_Right);
    EXPECT_TRUE(TreeNodeAt(*combo->Tree(), 0)->isExpanded());
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(combo->text(), QStringLiteral("A\\B"));
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(closed, 0) << "Enter in the open tree pressed the dialog's OK";

    combo->DropDown(true);
    key(Qt::Key_Escape);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(closed, 0) << "Escape in the open tree cancelled the dialog";
    EXPECT_EQ(combo->text(), QStringLiteral("A\\B"));

    // A click on A's branch sign closes A and chooses nothing; on D's text it chooses D.
    combo->DropDown(true);
    TDropDownTree &tree = *combo->Tree();
    QTreeWidgetItem *a = TreeNodeAt(tree, 0);
    const QRect aRect = tree.visualItemRect(a);
    ASSERT_GT(aRect.left(), 2);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(aRect.left() - tree.indentation() / 2, aRect.center().y()));
    EXPECT_FALSE(a->isExpanded());
    EXPECT_TRUE(combo->DroppedDown());
    EXPECT_EQ(combo->text(), QStringLiteral("A\\B"));
    QTreeWidgetItem *d = tree.topLevelItem(1);
    ASSERT_TRUE(d);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(d).center());
    EXPECT_EQ(combo->text(), QStringLiteral("D"));
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(closed, 0);
}
