// The customizing dialog: its pages, the bar list, new and renamed bars,
// commands dragged from its list onto a bar, and closing it.
#include "bartestutil.h"
#include "bars/customizingform.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/dialogtesting.h"
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

class CustomizingFormTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        form->setGeometry(100, 100, 600, 400);
        form->show();
        a = barOf(QStringLiteral("Standard"), 3, dsTop);
        a->SetVisible(true);
        b = barOf(QStringLiteral("Format"), 2, dsBottom);
        b->SetVisible(true);
        hidden = barOf(QStringLiteral("Intern"), 1, dsTop);
        hidden->Hidden = true;
        manager->AlignDockSites();
        manager->SetCustomizingMode(true);
        dialog = manager->CustomizingForm();
    }
    void TearDown() override
    {
        manager->SetCustomizingMode(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BarTest::TearDown();
    }
    QStringList listed()
    {
        QStringList s;
        for (int i = 0; i < dialog->BarList()->count(); ++i)
            s << dialog->BarList()->item(i)->text() + (dialog->BarList()->item(i)->checkState() == Qt::Checked ? "+" : "-");
        return s;
    }
    // Answers the name dialog with a text.
    static std::function<int(const DialogRequest &)> typeName(const QString &text)
    {
        return [text](const DialogRequest &r) {
            r.dialog->findChild<QLineEdit *>(QStringLiteral("EName"))->setText(text);
            return int(QDialog::Accepted);
        };
    }
    TuxBar *a = nullptr, *b = nullptr, *hidden = nullptr;
    TuxBarCustomizingForm *dialog = nullptr;
};

TEST_F(CustomizingFormTest, TheDialogShowsItsPagesAndTheBarsAndClosingItEndsCustomizing)
{
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Anpassen"));
    ASSERT_EQ(dialog->PageControl()->count(), 3);
    EXPECT_EQ(dialog->PageControl()->tabText(1), QStringLiteral(" Befehle "));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Standard+"), QStringLiteral("Format+")}));
    dialog->BarList()->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(b->Visible());
    dialog->findChild<QPushButton *>(QStringLiteral("BClose"))->click();
    EXPECT_FALSE(manager->IsCustomizing());
    EXPECT_EQ(manager->CustomizingForm(), nullptr);
}

TEST_F(CustomizingFormTest, NewAndRenamedBarsTakeTheNameAskedForAndCancelChangesNothing)
{
    {
        DialogAnswerer dialogs;
        dialogs.answerWith(typeName(QStringLiteral("Meine Leiste")));
        dialog->NewBar();
    }
    ASSERT_EQ(manager->Bars()->Count(), 4);
    TuxBar *added = manager->Bars()->GetItem(3);
    EXPECT_EQ(added->Caption(), QStringLiteral("Meine Leiste"));
    EXPECT_TRUE(added->Visible());
    EXPECT_EQ(added->DockingStyle(), dsNone);
    {
        DialogAnswerer dialogs({int(QDialog::Rejected)});
        dialog->NewBar();
        EXPECT_EQ(manager->Bars()->Count(), 4);
    }
    dialog->BarList()->setCurrentRow(0);
    {
        DialogAnswerer dialogs;
        dialogs.answerWith(typeName(QStringLiteral("Haupt")));
        dialog->RenameBar();
    }
    EXPECT_EQ(a->Caption(), QStringLiteral("Haupt"));
    // An empty name cannot be taken.
    {
        DialogAnswerer dialogs;
        dialogs.answerWith(typeName(QString()));
        dialog->RenameBar();
    }
    EXPECT_EQ(a->Caption(), QStringLiteral("Haupt"));
    dialog->BarList()->setCurrentRow(2);
    dialog->DeleteBar();
    EXPECT_EQ(manager->Bars()->Count(), 3);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Haupt+"), QStringLiteral("Format+")}));
}

TEST_F(CustomizingFormTest, ACommandDraggedFromTheListLandsOnTheBar)
{
    ASSERT_GT(dialog->Commands()->count(), 0);
    TuxBarItem *first = dialog->CommandAt(0);
    QWidget *vp = dialog->Commands()->viewport();
    const QPoint start = dialog->Commands()->visualItemRect(dialog->Commands()->item(0)).center();
    auto send = [vp](QEvent::Type type, const QPoint &global) {
        const QPoint local = vp->mapFromGlobal(global);
        QMouseEvent e(type, QPointF(local), QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    TuxBarControl *c = b->Control();
    c->CalcLayout();
    const TRect r = b->ItemLinks()->GetItem(1)->ItemRect;
    const TPoint target = c->ClientToScreen(TPoint(r.right - 2, (r.top + r.bottom) / 2));
    send(QEvent::MouseButtonPress, vp->mapToGlobal(start));
    send(QEvent::MouseMove, vp->mapToGlobal(start) + QPoint(10, 0));
    EXPECT_TRUE(manager->DraggingCommand());
    send(QEvent::MouseMove, QPoint(target.x, target.y));
    send(QEvent::MouseButtonRelease, QPoint(target.x, target.y));
    EXPECT_FALSE(manager->DraggingCommand());
    ASSERT_EQ(b->ItemLinks()->Count(), 3);
    EXPECT_EQ(b->ItemLinks()->GetItem(2)->Item(), first);
}
