// The layout designer's commands: the search panel designed in place, and the
// record editor shown in layout mode on its main panel or one of its pages.
#include "mainwindow/window/formmain.h"
#include "documents/dialogs/forms/dbedit.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/layoutdesigner.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/scopeguard.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>

void TFormMain::bindLayoutActions(const std::function<void(const char *, std::function<void()>)> &on)
{
    on("ActOptionsLayout_SearchFields", [this] { ActOptionsLayout_SearchFieldsExecute(); });
    on("ActOptionsLayout_DBEditDefault", [this] { ActOptionsLayoutDBEditExecute(nullptr); });
    on("ActOptionsLayout_DBEditDrawing", [this] { ActOptionsLayoutDBEditExecute(recordEditor().TabShDrawing); });
    on("ActOptionsLayout_DBEditEditing", [this] { ActOptionsLayoutDBEditExecute(recordEditor().TabShEditing); });
    on("ActOptionsLayout_DBEditOther", [this] { ActOptionsLayoutDBEditExecute(recordEditor().TabShOther); });
}

TFormLayoutDesigner *TFormMain::LayoutDesigner() const { return m_layoutDesigner.data(); }

bool TFormMain::IsLayoutDesignerVisible() const { return m_layoutDesigner && m_layoutDesigner->IsDesigning(); }

void TFormMain::ResetFormSize()
{
    if (width() != m_createdWidth || height() != m_createdHeight)
        resize(m_createdWidth, m_createdHeight);
}

void TFormMain::OpenLayoutDesigner(QWidget &container, const QString &layoutFile)
{
    if (IsLayoutDesignerVisible())
        return;
    if (!m_layoutDesigner)
        m_layoutDesigner = new TFormLayoutDesigner(m_dm, this);
    TFormLayoutDesigner &designer = *m_layoutDesigner;
    designer.LayoutFile = layoutFile;
    designer.DesignContainer = &container;
    TFormDBEdit *editor = m_dbEdit && container.window() == m_dbEdit.get() ? m_dbEdit.get() : nullptr;
    if (editor) {
        designer.OnReloadLayout = [editor, layoutFile] { editor->LoadLayout(layoutFile); };
        designer.OwnerCreatedSize = [editor] { return editor->DesignedSize(); };
        designer.OnResetFormSize = [editor] { editor->ResetFormSize(); };
        // The record editor was opened for the designer and closes with it.
        designer.OnClosed = [editor] { editor->done(mrOk); };
    } else {
        designer.OnReloadLayout = [this, layoutFile] {
            destroySearchPanelLayout();
            LoadLayoutFile(layoutFile);
        };
        designer.OwnerCreatedSize = [this] { return QSize(m_createdWidth, m_createdHeight); };
        designer.OnResetFormSize = [this] { ResetFormSize(); };
        designer.OnClosed = nullptr;
    }
    designer.Open();
}

void TFormMain::ActOptionsLayout_SearchFieldsExecute()
{
    if (IsLayoutDesignerVisible())
        return;
    m_projectSearchControl = nullptr;
    OpenLayoutDesigner(*m_panelSearchFields, m_dm.DocumentLayoutPath(true));
}

void TFormMain::ActOptionsLayoutDBEditExecute(QWidget *page)
{
    TFormDBEdit *editor = &recordEditor();
    if (IsLayoutDesignerVisible())
        return;
    const int previousMode = DBEditMode;
    QWidget *target = page ? page : editor->PanelMainFields;
    editor->DBEditDataSource.setDataSet(nullptr);
    DBEditMode = dmLayout;
    editor->DesignTarget = target;
    editor->OnLayoutDesign = [this](QWidget *container, const QString &file) { OpenLayoutDesigner(*container, file); };
    editor->IsLayoutDesignerVisible = [this] { return IsLayoutDesignerVisible(); };
    if (page) {
        editor->PageControl->setTabVisible(editor->PageControl->indexOf(page), true);
        editor->PageControl->setCurrentWidget(page);
    }
    // Sizeable at the left edge of the screen while it is designed; a fixed,
    // centred dialog again afterwards, also after a failure.
    const QSize fixedMin = editor->minimumSize(), fixedMax = editor->maximumSize();
    editor->setMinimumSize(200, 150);
    editor->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    editor->setSizeGripEnabled(true);
    editor->move(2, editor->y());
    const auto restore = onScopeExit([this, editor, fixedMin, fixedMax, previousMode] {
        if (IsLayoutDesignerVisible())
            m_layoutDesigner->CloseWithoutSaving();
        editor->setSizeGripEnabled(false);
        editor->setMinimumSize(fixedMin);
        editor->setMaximumSize(fixedMax);
        if (const QScreen *screen = editor->screen() ? editor->screen() : QGuiApplication::primaryScreen())
            editor->move(screen->availableGeometry().center() - editor->rect().center());
        editor->DesignTarget = nullptr;
        DBEditMode = previousMode;
    });
    editor->Execute();
}
