#pragma once
// TFormLayoutDesigner: the tool window "Layout-Designer" in which an
// administrator arranges the controls of one container (the main window's
// search panel, the record editor's main panel or one of its pages). While it
// is open it takes the mouse away from the container's controls: a click
// selects a control, dragging moves it or sizes it by its edges and corners,
// and in insert mode a click adds a new layout component. OK writes the
// container's section of the layout file and rebuilds the real controls from
// it; Cancel rebuilds them from the unchanged file.
//
//   layoutdesigner.cpp        the window, selection, properties and options
//   layoutdesigner_mouse.cpp  the application event filter: hover, drag, insert
//   layoutdesigner_file.cpp   loading the design, saving, rebuilding
#include <QHash>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class TDModul;

class TFormLayoutDesigner : public QWidget
{
public:
    explicit TFormLayoutDesigner(TDModul &dm, QWidget *parent = nullptr);
    ~TFormLayoutDesigner() override;

    // Set by the caller before Open.
    QString LayoutFile;
    QPointer<QWidget> DesignContainer;
    // Rebuilds the container's real controls from LayoutFile once the layout
    // components are gone; unset: the section is read without any hooks.
    std::function<void()> OnReloadLayout;
    // The owner window's size when it was made, and setting it back.
    std::function<QSize()> OwnerCreatedSize;
    std::function<void()> OnResetFormSize;
    // Runs when the designer has closed (the record editor closes with it).
    std::function<void()> OnClosed;

    // Shows the designer beside the container's window and takes its mouse.
    void Open();
    bool IsDesigning() const { return m_designing; }

    // ---- file work (layoutdesigner_file.cpp)
    // Writes the container's section (the old file kept as ".~" backup);
    // false after the message when it cannot be written.
    bool SaveLayout(const QString &file);
    void ReloadLayout();
    void LoadDesignLayout();
    void RemoveLayoutComponents();
    QString SectionName() const;

    // ---- selection and properties
    void SelectControl(QWidget *control);
    void SetInsertMode(int type);
    void UpdateProperties();
    void InsertComponent(int x, int y);
    int InsertMode() const { return m_insertMode; }
    int GridStep() const { return m_gridStep; }
    QWidget *SelectedControl() const { return m_selected; }
    QString StatusText() const;

    void BtnOkClick();
    void BtnCancelClick();
    // Cancel without asking: every change since Open is discarded.
    void CloseWithoutSaving();
    void BtnDeleteClick();
    void ResetOwnerFormSize();

    // ---- window parts
    QToolButton *BtnInsertSelect, *BtnInsertFreeLabel, *BtnInsertLine, *BtnInsertGroupBox, *BtnInsertImage,
        *BtnInsertFieldLabel, *BtnInsertDBField, *BtnDelete;
    QToolButton *BtnOk, *BtnCancel, *BtnOptions, *BtnHelp, *BtnContextHelp;
    QComboBox *ComboBoxStepToGrid;
    QGroupBox *GroupBoxProperties;
    QLineEdit *EditLeft, *EditTop, *EditWidth, *EditHeight, *EditText;
    QLabel *LabelLeft, *LabelTop, *LabelWidth, *LabelHeight, *LabelText, *LabelDBField, *LabelBevelShape;
    QComboBox *ComboBoxDBField, *ComboBoxBevelShape;
    QToolButton *BtnFileDlg;
    QCheckBox *CBTransparent;
    QLabel *StatusBar;
    QMenu *PopupOptions;
    QAction *MPopupOptAutoSize, *MPopupOptSortCBFields, *MPopupOptResetFormSize;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolBars();
    void buildProperties();
    void formShow();
    void formClose();
    void placeBesideOwner();
    void fillFieldList();
    void colourControl(QWidget *control, bool selected);
    void restoreOwnControls();
    void takeOverControl(QWidget *control);   // mouse tracking, no focus
    void coordinatesEntered(QLineEdit *edit);
    void fieldOrShapeChanged(bool shape);
    void textChanged();
    void transparentClicked();
    void chooseFile();
    void setLabelAutoSize(bool on);
    QString choosePicture(const QString &startFile);
    int containerPixelsPerInch() const;
    void setStatus(const QString &text);
    void setHoverControl(QWidget *control, int zone);
    // layoutdesigner_mouse.cpp
    bool containerMouseEvent(QWidget *direct, QEvent *event);
    QWidget *directChildOf(QWidget *widget) const;

    TDModul &m_dm;
    bool m_designing = false;
    bool m_updating = false;
    int m_insertMode = 0;
    int m_gridStep = 4;
    QPointer<QWidget> m_selected;
    QPointer<QWidget> m_dragged;
    QPointer<QWidget> m_hover;
    int m_dragZone = 0;
    QPoint m_dragStart;
    QRect m_dragStartBounds;
    QSize m_ownerSize;
    // The designed resolution of the section as read (0: no file read).
    int m_filePixelsPerInch = 0;
    QString m_pictureFolder;
    // What the container's own controls looked like before designing, so
    // that closing (and Cancel) gives them back.
    struct TOwnControlState
    {
        QRect Geometry;
        QPalette Palette;
        bool AutoFill = false;
        Qt::FocusPolicy Focus = Qt::NoFocus;
    };
    QHash<QWidget *, TOwnControlState> m_ownControls;
};
