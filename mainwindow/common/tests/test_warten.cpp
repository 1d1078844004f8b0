#include "mainwindow/common/warten.h"
#include "platform/dialogs/dialoghook.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(ProgressWindow, BarWidthFollowsTheCancelButton)
{
    TWartenForm form;
    form.show();
    EXPECT_EQ(form.ProgressBar->width(), 401);
    form.close();
    form.BtnCancel->setVisible(true);
    form.show();
    EXPECT_EQ(form.ProgressBar->width(), 314);
    EXPECT_EQ(form.ProgressBar->geometry().right() + 1 + 6, form.BtnCancel->x());
    form.close();
}

TEST(ProgressWindow, CancelIsConfirmedAndAFreshShowStartsOver)
{
    int answer = mrNo;
    QStringList asked;
    const DialogHandler previous = SetDialogHandler([&](const DialogRequest &r) {
        asked << r.text;
        return answer;
    });
    TWartenForm form;
    form.setWindowTitle(QStringLiteral("Felder ersetzen..."));
    form.LabelTop->setVisible(true);
    form.BtnCancel->setVisible(true);
    form.ProgressBar->setMaximum(10);
    form.show();
    form.StepProgress();
    form.BtnCancel->click();
    EXPECT_FALSE(form.Cancelled);
    answer = mrYes;
    form.BtnCancel->click();
    EXPECT_TRUE(form.Cancelled);
    EXPECT_EQ(asked, QStringList(2, QStringLiteral("Möchten Sie wirklich abbrechen ?")));
    EXPECT_EQ(form.ProgressBar->value(), 1);
    form.close();

    // Closed: the next caller starts from the design state.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Bitte warten..."));
    EXPECT_TRUE(form.BtnCancel->isHidden());
    EXPECT_TRUE(form.LabelTop->isHidden());
    form.show();
    EXPECT_FALSE(form.Cancelled);
    EXPECT_EQ(form.ProgressBar->value(), 0);
    form.close();
    SetDialogHandler(previous);
}

TEST(ProgressWindow, LongPathsLoseLeadingFolders)
{
    const auto fitsIn = [](int n) { return [n](const QString &t) { return t.size() <= n; }; };
    struct Case { const char *path; int width; const char *shown; };
    const Case cases[] = {
        {"C:\\a\\b\\datei.txt", 40, "C:\\a\\b\\datei.txt"},
        {"C:\\daten\\kunden\\datei.txt", 23, "C:\\...\\kunden\\datei.txt"},
        {"C:\\daten\\kunden\\datei.txt", 17, "C:\\...\\datei.txt"},
        {"C:\\daten\\kunden\\datei.txt", 14, "...\\datei.txt"},
        {"/home/user/dokumente/sehr_lange_datei.pdf", 3, "sehr_lange_datei.pdf"},
        {"ganz_lange_datei.pdf", 3, "ganz_lange_datei.pdf"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShortenFileNameToFit(QString::fromUtf8(c.path), fitsIn(c.width)), QString::fromUtf8(c.shown)) << c.path;
}

TEST(BusyNotice, OperationsAndFreshCancel)
{
    THinweisForm notice;
    notice.ShowCopyNotice();
    EXPECT_TRUE(notice.BtnCancel->isHidden());
    EXPECT_EQ(notice.LabelPleaseWait->text(), QStringLiteral("Datensätze werden kopiert"));
    notice.close();
    notice.ShowDdeConnectNotice();
    EXPECT_EQ(notice.HinweisLabel->text(), QStringLiteral("Socket-Verbindung aufbauen..."));
    notice.BtnCancel->click();
    EXPECT_TRUE(notice.CancelPressed());
    notice.close();
    notice.ShowFileListNotice(QStringLiteral("/daten"));
    EXPECT_FALSE(notice.CancelPressed());
    EXPECT_EQ(notice.windowTitle(), QStringLiteral("Erstelle Dateiliste..."));
    EXPECT_EQ(notice.HinweisLabel->text(), QStringLiteral("Suche in: /daten"));
    notice.close();
}
