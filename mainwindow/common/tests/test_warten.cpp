#include "mainwindow/common/warten.h"
#include "platform/dialogs/dialoghook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The texts a label had each time it was painted.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QLabel *label) : m_label(label) { label->installEventFilter(this); }
    QStringList painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint)
            painted << m_label->text();
        return false;
    }

private:
    QLabel *m_label;
};

} // namespace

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

TEST(ProgressWindow, ManyQuickStepsPaintAtMostThirtyTimesASecondAndEndWithTheLastFile)
{
    int asked = 0;
    const DialogHandler previous = SetDialogHandler([&](const DialogRequest &) {
        ++asked;
        return mrYes;
    });
    for (const bool cancelButton : {false, true}) {
        TWartenForm form;
        form.LabelTop->setVisible(true);
        form.LabelBottom->setVisible(true);
        form.BtnCancel->setVisible(cancelButton);
        const int files = 3000;
        form.ProgressBar->setMaximum(files);
        form.show();
        QApplication::processEvents();
        PaintRecorder top(form.LabelTop);
        PaintRecorder recorder(form.LabelBottom);
        QElapsedTimer elapsed;
        elapsed.start();
        for (int n = 0; n < files; ++n) {
            form.SetTopText(QStringLiteral("Datei %1 von %2").arg(n + 1).arg(files));
            form.SetBottomFileName(QStringLiteral("/daten/eingang/beleg%1.pdf").arg(n));
            form.StepProgress();
        }
        const qint64 ms = elapsed.elapsed();
        for (const PaintRecorder *r : {&top, &recorder})
            EXPECT_LE(r->painted.size(), ms / TWartenForm::PaintIntervalMs + 2) << "in " << ms << " ms, cancel " << cancelButton;
        // The first step is shown at once; the last one by the next pass of the loop.
        EXPECT_EQ(top.painted.value(0), QStringLiteral("Datei 1 von 3000"));
        QApplication::processEvents();
        EXPECT_EQ(recorder.painted.value(recorder.painted.size() - 1), QStringLiteral("/daten/eingang/beleg2999.pdf"));
        EXPECT_EQ(form.ProgressBar->value(), files);

        // A click that waits in the queue is still answered within the steps.
        if (cancelButton) {
            QMetaObject::invokeMethod(form.BtnCancel, &QPushButton::click, Qt::QueuedConnection);
            QElapsedTimer limit;
            limit.start();
            while (!form.Cancelled && limit.elapsed() < 2000)
                form.StepProgress();
            EXPECT_TRUE(form.Cancelled);
            EXPECT_LT(limit.elapsed(), 500);
            EXPECT_EQ(asked, 1);
        }
        form.close();
    }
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
