#include "mainwindow/common/layoutdesigner.h"
#include "mainwindow/common/layoutdesign.h"
#include "mainwindow/common/layoutfile.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/widgets/graphics.h"
#include "platform/widgets/metrics.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *designerButton(QWidget *parent, QLayout *row, const char *name, const QString &text, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    row->addWidget(button);
    return button;
}

bool isLineControl(const QWidget *control)
{
    const int type = LayoutType(control);
    return type >= 520 && type <= 524;
}

} // namespace

TFormLayoutDesigner::TFormLayoutDesigner(TDModul &dm, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_dm(dm)
{
    setObjectName(QStringLiteral("FormLayoutDesigner"));
    setWindowTitle(QStringLiteral("Layout-Designer"));
    buildToolBars();
    buildProperties();
    // The picture dialog starts in the common files folder.
    m_pictureFolder = CommonFilesPath();
    ComboBoxStepToGrid->setCurrentIndex(3);
    adjustSize();
    setFixedSize(sizeHint());
}

TFormLayoutDesigner::~TFormLayoutDesigner()
{
    if (m_designing)
        qApp->removeEventFilter(this);
}

void TFormLayoutDesigner::buildToolBars()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->setSpacing(3);

    auto *designRow = new QHBoxLayout;
    designRow->setSpacing(1);
    BtnInsertSelect = designerButton(this, designRow, "BtnInsertSelect", QStringLiteral("Auswahl"), QStringLiteral("Auswahl"));
    BtnInsertFreeLabel = designerButton(this, designRow, "BtnInsertFreeLabel", QStringLiteral("&Text"),
                                        QStringLiteral("Freien Text hinzufügen"));
    BtnInsertLine = designerButton(this, designRow, "BtnInsertLine", QStringLiteral("&Linie"), QStringLiteral("Linie hinzufügen"));
    BtnInsertGroupBox = designerButton(this, designRow, "BtnInsertGroupBox", QStringLiteral("B&ox"), QStringLiteral("Box hinzufügen"));
    BtnInsertImage = designerButton(this, designRow, "BtnInsertImage", QStringLiteral("&Grafik"), QStringLiteral("Grafik hinzufügen"));
    BtnInsertFieldLabel = designerButton(this, designRow, "BtnInsertFieldLabel", QStringLiteral("&Beschriftung"),
                                         QStringLiteral("Feldbeschriftung hinzufügen"));
    BtnInsertDBField = designerButton(this, designRow, "BtnInsertDBField", QStringLiteral("&Datenfeld"),
                                      QStringLiteral("Datenfeld hinzufügen"));
    auto *separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    designRow->addWidget(separator);
    BtnDelete = designerButton(this, designRow, "BtnDelete", QStringLiteral("Lö&schen"), QStringLiteral("Element löschen"));
    designRow->addStretch();
    layout->addLayout(designRow);
    BtnInsertGroupBox->hide();

    // The insert buttons are one group: the pressed one is the insert mode (its tag).
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    const std::pair<QToolButton *, int> modes[] = {{BtnInsertSelect, 0},   {BtnInsertFreeLabel, 501}, {BtnInsertLine, 520},
                                                   {BtnInsertGroupBox, 540}, {BtnInsertImage, 550},  {BtnInsertFieldLabel, 1},
                                                   {BtnInsertDBField, 10}};
    for (const auto &[button, tag] : modes) {
        button->setCheckable(true);
        button->setProperty("Tag", tag);
        group->addButton(button, tag);
        connect(button, &QToolButton::clicked, this, [this, tag = tag] { SetInsertMode(tag); });
    }
    BtnInsertSelect->setChecked(true);
    connect(BtnDelete, &QToolButton::clicked, this, [this] { BtnDeleteClick(); });

    auto *defRow = new QHBoxLayout;
    defRow->setSpacing(1);
    BtnOk = designerButton(this, defRow, "BtnOk", QStringLiteral("OK"), QStringLiteral("Layout speichern und Designer schließen"));
    BtnCancel = designerButton(this, defRow, "BtnCancel", QStringLiteral("Abbrechen"),
                               QStringLiteral("Designer schließen, ohne zu speichern"));
    BtnOptions = designerButton(this, defRow, "BtnOptions", QStringLiteral("Optionen"), QStringLiteral("Optionen"));
    BtnHelp = designerButton(this, defRow, "BtnHelp", QStringLiteral("Überblick"), QStringLiteral("Überblick"));
    BtnContextHelp = designerButton(this, defRow, "BtnContextHelp", QStringLiteral("Direkthilfe"), QStringLiteral("Direkthilfe"));
    BtnContextHelp->hide();
    defRow->addStretch();
    ComboBoxStepToGrid = new QComboBox(this);
    ComboBoxStepToGrid->setObjectName(QStringLiteral("ComboBoxStepToGrid"));
    ComboBoxStepToGrid->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                  QStringLiteral("6"), QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("14"),
                                  QStringLiteral("20"), QStringLiteral("30")});
    ComboBoxStepToGrid->setToolTip(QStringLiteral("Rasterweite"));
    defRow->addWidget(ComboBoxStepToGrid);
    layout->addLayout(defRow);
    connect(ComboBoxStepToGrid, &QComboBox::currentIndexChanged, this,
            [this] { m_gridStep = qMax(1, ComboBoxStepToGrid->currentText().toInt()); });
    connect(BtnOk, &QToolButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QToolButton::clicked, this, [this] { BtnCancelClick(); });
    connect(BtnHelp, &QToolButton::clicked, this, [] { ShowHelpContext(5060); });

    PopupOptions = new QMenu(this);
    PopupOptions->setObjectName(QStringLiteral("PopupOptions"));
    MPopupOptAutoSize = PopupOptions->addAction(QStringLiteral("Größe der Textfelder anpassen"));
    MPopupOptAutoSize->setObjectName(QStringLiteral("MPopupOptAutoSize"));
    MPopupOptAutoSize->setCheckable(true);
    MPopupOptAutoSize->setChecked(true);
    MPopupOptSortCBFields = PopupOptions->addAction(QStringLiteral("Liste der Datenfelder sortieren"));
    MPopupOptSortCBFields->setObjectName(QStringLiteral("MPopupOptSortCBFields"));
    MPopupOptSortCBFields->setCheckable(true);
    MPopupOptSortCBFields->setChecked(true);
    PopupOptions->addSeparator();
    MPopupOptResetFormSize = PopupOptions->addAction(QStringLiteral("Fenstergröße zurücksetzen"));
    MPopupOptResetFormSize->setObjectName(QStringLiteral("MPopupOptResetFormSize"));
    BtnOptions->setMenu(PopupOptions);
    BtnOptions->setPopupMode(QToolButton::InstantPopup);
    connect(PopupOptions, &QMenu::aboutToShow, this, [this] {
        QWidget *owner = DesignContainer ? DesignContainer->window() : nullptr;
        MPopupOptResetFormSize->setEnabled(owner && OwnerCreatedSize && owner->size() != OwnerCreatedSize());
    });
    connect(MPopupOptAutoSize, &QAction::triggered, this, [this](bool on) { setLabelAutoSize(on); });
    connect(MPopupOptSortCBFields, &QAction::triggered, this, [this] { fillFieldList(); });
    connect(MPopupOptResetFormSize, &QAction::triggered, this, [this] { ResetOwnerFormSize(); });
}

void TFormLayoutDesigner::buildProperties()
{
    GroupBoxProperties = new QGroupBox(QStringLiteral("Eigenschaften"), this);
    GroupBoxProperties->setObjectName(QStringLiteral("GroupBoxProperties"));
    auto *grid = new QGridLayout(GroupBoxProperties);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(GroupBoxProperties);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    const auto label = [this](const char *name, const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, GroupBoxProperties);
        l->setObjectName(QLatin1String(name));
        l->setBuddy(buddy);
        return l;
    };
    EditLeft = edit("EditLeft");
    EditTop = edit("EditTop");
    EditWidth = edit("EditWidth");
    EditHeight = edit("EditHeight");
    for (QLineEdit *e : {EditLeft, EditTop, EditWidth, EditHeight}) {
        e->setMaximumWidth(60);
        connect(e, &QLineEdit::editingFinished, this, [this, e] { coordinatesEntered(e); });
        connect(e, &QLineEdit::returnPressed, e, &QLineEdit::selectAll);
    }
    LabelLeft = label("LabelLeft", QStringLiteral("X (links)"), EditLeft);
    LabelTop = label("LabelTop", QStringLiteral("Y (oben)"), EditTop);
    LabelWidth = label("LabelWidth", QStringLiteral("Breite"), EditWidth);
    LabelHeight = label("LabelHeight", QStringLiteral("Höhe"), EditHeight);
    grid->addWidget(LabelLeft, 0, 0);
    grid->addWidget(EditLeft, 0, 1);
    grid->addWidget(LabelTop, 0, 2);
    grid->addWidget(EditTop, 0, 3);
    grid->addWidget(LabelWidth, 1, 0);
    grid->addWidget(EditWidth, 1, 1);
    grid->addWidget(LabelHeight, 1, 2);
    grid->addWidget(EditHeight, 1, 3);

    EditText = edit("EditText");
    LabelText = label("LabelText", QStringLiteral("Text"), EditText);
    BtnFileDlg = new QToolButton(GroupBoxProperties);
    BtnFileDlg->setObjectName(QStringLiteral("BtnFileDlg"));
    BtnFileDlg->setText(QStringLiteral("..."));
    BtnFileDlg->hide();
    auto *textRow = new QHBoxLayout;
    textRow->setSpacing(4);
    textRow->addWidget(EditText, 1);
    textRow->addWidget(BtnFileDlg);
    grid->addWidget(LabelText, 2, 0);
    grid->addLayout(textRow, 2, 1, 1, 3);
    connect(EditText, &QLineEdit::textChanged, this, [this] { textChanged(); });
    connect(BtnFileDlg, &QToolButton::clicked, this, [this] { chooseFile(); });

    ComboBoxDBField = new QComboBox(GroupBoxProperties);
    ComboBoxDBField->setObjectName(QStringLiteral("ComboBoxDBField"));
    LabelDBField = label("LabelDBField", QStringLiteral("Datenfeld"), ComboBoxDBField);
    grid->addWidget(LabelDBField, 3, 0);
    grid->addWidget(ComboBoxDBField, 3, 1, 1, 3);
    connect(ComboBoxDBField, &QComboBox::currentIndexChanged, this, [this] { fieldOrShapeChanged(false); });

    ComboBoxBevelShape = new QComboBox(GroupBoxProperties);
    ComboBoxBevelShape->setObjectName(QStringLiteral("ComboBoxBevelShape"));
    ComboBoxBevelShape->addItems({QStringLiteral("Rechteck"), QStringLiteral("Linie oben"), QStringLiteral("Linie unten"),
                                  QStringLiteral("Linie links"), QStringLiteral("Linie rechts")});
    LabelBevelShape = label("LabelBevelShape", QStringLiteral("Umriß"), ComboBoxBevelShape);
    grid->addWidget(LabelBevelShape, 4, 0);
    grid->addWidget(ComboBoxBevelShape, 4, 1, 1, 3);
    connect(ComboBoxBevelShape, &QComboBox::currentIndexChanged, this, [this] { fieldOrShapeChanged(true); });

    CBTransparent = new QCheckBox(QStringLiteral("Transparent"), GroupBoxProperties);
    CBTransparent->setObjectName(QStringLiteral("CBTransparent"));
    grid->addWidget(CBTransparent, 5, 1, 1, 3);
    connect(CBTransparent, &QCheckBox::clicked, this, [this] { transparentClicked(); });

    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFrameShape(QFrame::StyledPanel);
    StatusBar->setFrameShadow(QFrame::Sunken);
    StatusBar->setMinimumWidth(10);
    StatusBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->addWidget(GroupBoxProperties);
    layout->addWidget(StatusBar);
}

// ---------------------------------------------------------------------------
// Showing and closing

void TFormLayoutDesigner::Open()
{
    if (m_designing || !DesignContainer)
        return;
    formShow();
}

int TFormLayoutDesigner::containerPixelsPerInch() const
{
    const QScreen *screen = DesignContainer ? DesignContainer->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

void TFormLayoutDesigner::formShow()
{
    QWidget *owner = DesignContainer->window();
    // A tool window of the owner stays usable while the owner is modal.
    if (parentWidget() != owner)
        setParent(owner, windowFlags());
    m_selected = nullptr;
    m_dragged = nullptr;
    m_hover = nullptr;
    m_insertMode = 0;
    BtnInsertSelect->setChecked(true);
    fillFieldList();
    RemoveLayoutComponents();
    LoadDesignLayout();
    m_ownControls.clear();
    for (QWidget *child : DesignContainer->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!IsQvLayCompo(child) && !child->isWindow())
            m_ownControls.insert(child, {child->geometry(), child->palette(), child->autoFillBackground(), child->focusPolicy()});
        takeOverControl(child);
        colourControl(child, false);
    }
    DesignContainer->setMouseTracking(true);
    m_ownerSize = owner->size();
    // Components inserted from now on keep their sizes.
    LayoutOptions.ScreenPixelsPerInch = containerPixelsPerInch();
    LayoutOptions.DesignedPixelsPerInch = LayoutOptions.ScreenPixelsPerInch;
    m_designing = true;
    qApp->installEventFilter(this);
    UpdateProperties();
    setStatus(QString());
    show();
    placeBesideOwner();
    raise();
    // The window manager frames the window after it is shown: placed again
    // then, its title bar stays on the screen too.
    QTimer::singleShot(150, this, [this] {
        if (m_designing)
            placeBesideOwner();
    });
}

void TFormLayoutDesigner::placeBesideOwner()
{
    QWidget *owner = DesignContainer->window();
    const QScreen *screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect frame = frameGeometry();
    const QRect ownerFrame = owner->frameGeometry();
    int left = area.right() + 1 - frame.width() - 4;
    const int ownerRight = ownerFrame.x() + ownerFrame.width();
    if (ownerRight < left)
        left = ownerRight - 4;
    int top = ownerFrame.y();
    // Always inside the available area of the owner's screen.
    left = qBound(area.left(), left, qMax(area.left(), area.right() + 1 - frame.width()));
    top = qBound(area.top(), top, qMax(area.top(), area.bottom() + 1 - frame.height()));
    move(left, top);
}

void TFormLayoutDesigner::takeOverControl(QWidget *control)
{
    control->setMouseTracking(true);
    control->setFocusPolicy(Qt::NoFocus);
    for (QWidget *inner : control->findChildren<QWidget *>()) {
        inner->setMouseTracking(true);
        inner->setFocusPolicy(Qt::NoFocus);
    }
}

void TFormLayoutDesigner::formClose()
{
    if (!m_designing)
        return;
    m_designing = false;
    qApp->removeEventFilter(this);
    restoreOwnControls();
    m_selected = nullptr;
    m_dragged = nullptr;
    m_hover = nullptr;
    hide();
    if (OnClosed)
        OnClosed();
}

void TFormLayoutDesigner::restoreOwnControls()
{
    for (auto it = m_ownControls.cbegin(); it != m_ownControls.cend(); ++it) {
        QWidget *control = it.key();
        if (!DesignContainer || !DesignContainer->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).contains(control))
            continue;
        control->unsetCursor();
        control->setPalette(it->Palette);
        control->setAutoFillBackground(it->AutoFill);
        control->setFocusPolicy(it->Focus);
        for (QWidget *inner : control->findChildren<QWidget *>())
            inner->unsetCursor();
    }
    m_ownControls.clear();
    if (DesignContainer)
        DesignContainer->unsetCursor();
}

void TFormLayoutDesigner::closeEvent(QCloseEvent *event)
{
    // Closing the tool window by the window manager is the same as Cancel.
    if (m_designing) {
        event->ignore();
        BtnCancelClick();
        return;
    }
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------------------
// OK, Cancel, delete, options

void TFormLayoutDesigner::BtnOkClick()
{
    if (!SaveLayout(LayoutFile))
        return;
    ReloadLayout();
    formClose();
}

void TFormLayoutDesigner::BtnCancelClick()
{
    if (MessageDlg(QStringLiteral("Möchten Sie den Designer verlassen? Eventuelle Änderungen gehen verloren."), mtConfirmation,
                   TMsgDlgButtons{mbYes, mbNo}, 0)
        == mrNo)
        return;
    CloseWithoutSaving();
}

void TFormLayoutDesigner::CloseWithoutSaving()
{
    if (!m_designing)
        return;
    // The container's own controls go back to where they were, also those the file does not place.
    for (auto it = m_ownControls.cbegin(); it != m_ownControls.cend(); ++it)
        if (DesignContainer && it.key()->parentWidget() == DesignContainer)
            it.key()->setGeometry(it->Geometry);
    ReloadLayout();
    formClose();
}

void TFormLayoutDesigner::BtnDeleteClick()
{
    QWidget *control = m_selected;
    if (!control)
        return;
    if (!IsQvLayCompo(control)) {
        MessageDlg(QStringLiteral("Die Komponente \"") + control->objectName() + QStringLiteral("\" wird vom ") + ProductTitle
                       + QStringLiteral(" benötigt und kann nicht gelöscht ")
                       + QStringLiteral("werden. Sie können nur die Layout-Komponenten entfernen."),
                   mtInformation, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    m_dragged = nullptr;
    m_hover = nullptr;
    SelectControl(nullptr);
    delete control;
}

void TFormLayoutDesigner::setLabelAutoSize(bool on)
{
    LayoutOptions.LabelAutoSize = on;
    if (DesignContainer) {
        for (QWidget *child : DesignContainer->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            auto *label = qobject_cast<QLabel *>(child);
            if (!label || !IsQvLayCompo(label) || LayoutType(label) == 550)
                continue;
            if (on)
                label->adjustSize();
        }
    }
    UpdateProperties();
}

void TFormLayoutDesigner::ResetOwnerFormSize()
{
    QWidget *owner = DesignContainer ? DesignContainer->window() : nullptr;
    if (!owner || !OnResetFormSize)
        return;
    if (MessageDlg(QStringLiteral("Formulargröße auf Standard zurücksetzen?"), mtConfirmation,
                   TMsgDlgButtons{mbYes, mbNo, mbHelp}, 5061)
        != mrYes)
        return;
    OnResetFormSize();
    m_ownerSize = owner->size();
    try {
        TMemIniFile ini(LayoutFile);
        ini.EraseSection(owner->objectName());
        ini.UpdateFile();
    } catch (const Exception &e) {
        MessageDlg(QStringLiteral("Die Layoutdatei \"") + LayoutFile + QStringLiteral("\" konnte nicht geschrieben werden:\n")
                       + e.message(),
                   mtError, TMsgDlgButtons{mbOK}, 0);
    }
}

// ---------------------------------------------------------------------------
// Selection and the properties panel

void TFormLayoutDesigner::fillFieldList()
{
    QSignalBlocker block(ComboBoxDBField);
    const QString current = ComboBoxDBField->currentText();
    QStringList names = m_dm.DokSQL.Active() ? m_dm.DokSQL.FieldNames() : QStringList();
    if (MPopupOptSortCBFields->isChecked())
        names.sort(Qt::CaseInsensitive);
    ComboBoxDBField->clear();
    ComboBoxDBField->addItems(names);
    ComboBoxDBField->setCurrentIndex(ComboBoxDBField->findText(current));
}

void TFormLayoutDesigner::colourControl(QWidget *control, bool selected)
{
    if (!control)
        return;
    const bool coloured = qobject_cast<QLabel *>(control) || qobject_cast<QLineEdit *>(control)
                          || qobject_cast<QComboBox *>(control) || qobject_cast<QCheckBox *>(control)
                          || qobject_cast<QGroupBox *>(control);
    if (!coloured || LayoutType(control) == 550)
        return;
    QPalette palette = control->palette();
    const QColor back = ColorToQColor(selected ? clHighlight : clAppWorkSpace);
    const QColor text = ColorToQColor(clHighlightText);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, back);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

void TFormLayoutDesigner::SelectControl(QWidget *control)
{
    if (m_selected && m_selected != control)
        colourControl(m_selected, false);
    m_selected = control;
    if (control)
        colourControl(control, true);
    BtnDelete->setEnabled(control != nullptr);
    UpdateProperties();
}

void TFormLayoutDesigner::SetInsertMode(int type)
{
    if (type == m_insertMode)
        return;
    m_insertMode = type;
    if (DesignContainer)
        DesignContainer->setCursor(CursorOf(type != 0 ? crDrag : crArrow));
    for (QToolButton *button : findChildren<QToolButton *>()) {
        if (button->objectName().startsWith(QLatin1String("BtnInsert")) && button->property("Tag").toInt() == type)
            button->setChecked(true);
    }
    if (type != 0)
        SelectControl(nullptr);
    else
        UpdateProperties();
}

void TFormLayoutDesigner::UpdateProperties()
{
    QScopedValueRollback<bool> updating(m_updating, true);
    ComboBoxDBField->setCurrentIndex(-1);
    EditText->clear();
    QWidget *control = m_selected;
    const bool active = m_insertMode == 0 && control;
    for (QWidget *w : GroupBoxProperties->findChildren<QWidget *>())
        w->setEnabled(active);
    if (!active) {
        for (QLineEdit *e : {EditLeft, EditTop, EditWidth, EditHeight})
            e->clear();
        return;
    }
    CBTransparent->setEnabled(false);
    CBTransparent->setChecked(false);
    const int type = LayoutType(control);
    if (auto *label = qobject_cast<QLabel *>(control)) {
        const bool sized = !LayoutOptions.LabelAutoSize || type == 550;
        for (QWidget *w : {static_cast<QWidget *>(EditWidth), static_cast<QWidget *>(EditHeight),
                           static_cast<QWidget *>(LabelWidth), static_cast<QWidget *>(LabelHeight)})
            w->setEnabled(sized);
        CBTransparent->setEnabled(true);
        CBTransparent->setChecked(GetLayoutControlTransparent(label));
    }
    EditLeft->setText(QString::number(control->x()));
    EditTop->setText(QString::number(control->y()));
    EditWidth->setText(QString::number(control->width()));
    EditHeight->setText(QString::number(control->height()));
    const bool line = isLineControl(control);
    LabelBevelShape->setEnabled(line);
    ComboBoxBevelShape->setEnabled(line);
    if (type < 500) {
        const bool layout = IsQvLayCompo(control);
        ComboBoxDBField->setEnabled(layout);
        LabelDBField->setEnabled(layout);
        EditText->setEnabled(false);
        LabelText->setEnabled(false);
        if (qobject_cast<QLabel *>(control) || qobject_cast<QLineEdit *>(control))
            ComboBoxDBField->setCurrentIndex(ComboBoxDBField->findText(GetLayoutControlText(control), Qt::MatchFixedString));
    } else {
        EditText->setEnabled(true);
        LabelText->setEnabled(true);
        ComboBoxDBField->setEnabled(false);
        LabelDBField->setEnabled(false);
        if (qobject_cast<QLabel *>(control) || qobject_cast<QGroupBox *>(control))
            EditText->setText(GetLayoutControlText(control));
        if (line)
            ComboBoxBevelShape->setCurrentIndex(type - 520);
    }
    const bool picture = type == 550;
    LabelText->setText(picture ? QStringLiteral("Datei") : QStringLiteral("Text"));
    BtnFileDlg->setVisible(picture);
    if (picture)
        EditText->setToolTip(GetLayoutControlText(control));
}

void TFormLayoutDesigner::coordinatesEntered(QLineEdit *edit)
{
    if (m_updating || !m_selected || !edit->isEnabled())
        return;
    int values[4] = {};
    QLineEdit *edits[4] = {EditLeft, EditWidth, EditTop, EditHeight};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = edits[i]->text().trimmed().toInt(&ok);
        if (!ok || values[i] < 0) {
            Beep();
            UpdateProperties();
            return;
        }
    }
    m_selected->setGeometry(values[0], values[2], values[1], values[3]);
    UpdateProperties();
}

void TFormLayoutDesigner::fieldOrShapeChanged(bool shape)
{
    QWidget *control = m_selected;
    if (m_updating || !control)
        return;
    if (!shape && (qobject_cast<QLabel *>(control) || qobject_cast<QLineEdit *>(control)) && LayoutType(control) < 500) {
        const QString field = ComboBoxDBField->currentText();
        if (auto *label = qobject_cast<QLabel *>(control))
            label->setText(field);
        else
            static_cast<QLineEdit *>(control)->setText(field);
        SetLayoutControlProperties(*control, LayoutType(control), field, GetLayoutControlTransparent(control));
    } else if (shape && isLineControl(control)) {
        const int index = qBound(0, ComboBoxBevelShape->currentIndex(), 4);
        auto *bevel = static_cast<QFrame *>(control);
        bevel->setFrameShape(index == 0 ? QFrame::Box : (index <= 2 ? QFrame::HLine : QFrame::VLine));
        SetLayoutControlProperties(*control, 520 + index, QString(), false);
    }
}

void TFormLayoutDesigner::textChanged()
{
    QWidget *control = m_selected;
    if (m_updating || !control)
        return;
    const QString text = EditText->text();
    const int type = LayoutType(control);
    if (type == 550) {
        const QPixmap pixmap = FileExists(text) ? QPixmap(text) : QPixmap();
        if (pixmap.isNull())
            return;
        auto *picture = static_cast<QLabel *>(control);
        picture->setText(QString());
        picture->setFrameShape(QFrame::NoFrame);
        picture->setPixmap(pixmap);
        picture->adjustSize();
        SetLayoutControlProperties(*control, type, text, GetLayoutControlTransparent(control));
        picture->setToolTip(text);
        EditText->setToolTip(text);
        return;
    }
    if (auto *label = qobject_cast<QLabel *>(control)) {
        label->setText(text);
        if (LayoutOptions.LabelAutoSize)
            label->adjustSize();
    } else if (auto *box = qobject_cast<QGroupBox *>(control)) {
        box->setTitle(text);
    }
}

void TFormLayoutDesigner::transparentClicked()
{
    QWidget *control = m_selected;
    if (m_updating || !control || !CBTransparent->isEnabled() || !qobject_cast<QLabel *>(control))
        return;
    const QPalette palette = control->palette();
    SetLayoutControlProperties(*control, LayoutType(control), LayoutHint(control), CBTransparent->isChecked());
    // The selection colour stays while the control is selected.
    colourControl(control, true);
    control->setPalette(palette);
}

void TFormLayoutDesigner::chooseFile()
{
    const QString file = choosePicture(EditText->text());
    if (!file.isEmpty())
        EditText->setText(file);
}

QString TFormLayoutDesigner::choosePicture(const QString &startFile)
{
    QFileDialog dialog(this, QStringLiteral("Grafik öffnen"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters({QStringLiteral("Grafiken (*.png *.jpg *.jpeg *.bmp *.gif *.xpm *.svg)"),
                           QStringLiteral("Alle Dateien (*)")});
    if (!startFile.isEmpty() && FileExists(startFile)) {
        dialog.setDirectory(ExtractFilePath(startFile));
        dialog.selectFile(startFile);
    } else if (!m_pictureFolder.isEmpty()) {
        dialog.setDirectory(m_pictureFolder);
    }
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString file = dialog.selectedFiles().constFirst();
    m_pictureFolder = ExtractFilePath(file);
    return file;
}

void TFormLayoutDesigner::setStatus(const QString &text)
{
    if (StatusBar->text() != text)
        StatusBar->setText(text);
}

QString TFormLayoutDesigner::StatusText() const { return StatusBar->text(); }
