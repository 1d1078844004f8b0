#pragma once
// The small modal chooser dialogs of the combo items (date, lookup): the
// manager's font, OK and Cancel, a sizeable frame without border icons or a
// fixed dialog frame, centred on the screen. Each item adds and lays out its
// own controls.
#include <QDialog>

class QPushButton;
class TuxBarManager;

class TuxBarChooserDialog : public QDialog
{
public:
    // okId, cancelId: the resource strings of the two buttons.
    TuxBarChooserDialog(TuxBarManager *manager, const QString &caption, bool sizeable, int okId, int cancelId);

    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    bool Sizeable() const { return m_sizeable; }
    // Sets the client size (fixed unless sizeable) and centres the dialog.
    void SetClientSize(int width, int height);
    // Called on every resize.
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    bool m_sizeable;
};
