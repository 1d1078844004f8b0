#pragma once
// The two small windows of long operations on the main thread: the progress
// window (caption, two text lines, a progress bar and a cancel button whose
// click must be confirmed) and the busy notice (a stay-on-top tool window
// with a text and an optional cancel button). Neither runs work itself: the
// caller shows it, works in steps, polls Cancelled, and closes it.
#include <QDialog>
#include <QElapsedTimer>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class TWartenForm : public QDialog
{
public:
    explicit TWartenForm(QWidget *parent = nullptr);

    QLabel *LabelTop;
    QProgressBar *ProgressBar;
    QPushButton *BtnCancel;
    QLabel *LabelBottom;
    bool Cancelled = false;
    int ProgressStep = 1;

    void SetTopText(const QString &text);
    void SetBottomText(const QString &text);
    // The path shortened to the label's width: leading folders become "...\",
    // the file name stays whole.
    void SetBottomFileName(const QString &path);
    // Advances the bar; with the cancel button shown the pending events are
    // let through so a click can arrive before the caller's next poll.
    void StepProgress();
    // The texts are set at once but painted at most every PaintIntervalMs
    // (the first of a showing at once): a run of thousands of short steps
    // would otherwise spend most of its time painting. What was set last is
    // painted at the next pass of the event loop.
    static constexpr int PaintIntervalMs = 33;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;   // Esc: as the cancel button

private:
    void cancelClicked();
    void backToDesign();
    // A paint (or a pass of the event loop, which paints what is pending)
    // is due: none since PaintIntervalMs; restarts the interval when it is.
    bool paintDue();
    void paintIfDue();
    int m_fullBarWidth;
    QElapsedTimer m_sincePaint;
};

// The shortening of SetBottomFileName by itself: fits(text) tells whether a
// text fits the label.
QString ShortenFileNameToFit(const QString &path, const std::function<bool(const QString &)> &fits);

class THinweisForm : public QDialog
{
public:
    explicit THinweisForm(QWidget *parent = nullptr);

    QLabel *HinweisLabel;
    QLabel *LabelPleaseWait;
    QPushButton *BtnCancel;

    void ShowFileListNotice(const QString &folder);
    void ShowDdeConnectNotice();
    void ShowCopyNotice();
    // Cancel (QDialog::Rejected as the modal result 2) once the button was pressed in this wait.
    bool CancelPressed() const { return m_cancelPressed; }

private:
    void showNotice(const QString &caption, const QString &text, const QString &pleaseWait, bool cancelButton);
    bool m_cancelPressed = false;
};

// The program's two windows (created by the main window, nullptr before).
extern TWartenForm *WartenForm;
extern THinweisForm *HinweisForm;
