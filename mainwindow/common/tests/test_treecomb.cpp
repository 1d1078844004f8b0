#include "mainwindow/common/treecomb.h"

#include <QKeyEvent>
#include <QApplication>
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
