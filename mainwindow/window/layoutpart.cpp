// TLayoutPart (layoutpart.h), the layout designer's commands: the search panel designed in place, and the
// record editor shown in layout mode on its main panel or one of its pages.
#include "mainwindow/window/layoutpart.h"
#include "mainwindow/window/formmain.h"
#include "documents/dialogs/forms/dbedit.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/layoutdesigner.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/scopeguard.h"
#include "mainwindow/common/layoutdefinition.h"
#include "foundation/base/config.h"
#include "foundation/base/qvdbfields.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/paths.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>

TLayoutPart::TLayoutPart(TFormMain &window) : m_window(window), m_dm(window.DM()) {}

TLayoutPart::~TLayoutPart() = default;

TFormLayoutDesigner *TLayoutPart::LayoutDesigner() const { return m_layoutDesigner.data(); }

bool TLayoutPart::IsLayoutDesignerVisible() const { return m_layoutDesigner && m_layoutDesigner->IsDesigning(); }

void TLayoutPart::OpenLayoutDesigner(QWidget &container, const QString &layoutFile)
{
    if (IsLayoutDesignerVisible())
        return;
    if (!m_layoutDesigner)
        m_layoutDesigner = new TFormLayoutDesigner(m_dm, &m_window);
    TFormLayoutDesigner &designer = *m_layoutDesigner;
    designer.LayoutFile = layoutFile;
    designer.DesignContainer = &container;
    TFormDBEdit *made = m_window.Records().MadeRecordEditor();
    TFormDBEdit *editor = made && container.window() == made ? made : nullptr;
    if (editor) {
        designer.OnReloadLayout = [editor, layoutFile] { editor->LoadLayout(layoutFile); };
        designer.OwnerCreatedSize = [editor] { return editor->DesignedSize(); };
        designer.OnResetFormSize = [editor] { editor->ResetFormSize(); };
        // The record editor was opened for the designer and closes with it.
        designer.OnClosed = [editor] { editor->done(mrOk); };
    } else {
        designer.OnReloadLayout = [this, layoutFile] {
            m_window.Search().DestroySearchPanelLayout();
            m_window.Search().LoadLayoutFile(layoutFile);
        };
        designer.OwnerCreatedSize = [this] { return QSize(m_window.m_createdWidth, m_window.m_createdHeight); };
        designer.OnResetFormSize = [this] { m_window.ResetFormSize(); };
        designer.OnClosed = nullptr;
    }
    designer.Open();
}

void TLayoutPart::ActOptionsLayout_SearchFieldsExecute()
{
    if (IsLayoutDesignerVisible())
        return;
    m_window.Search().ForgetProjectSearchControl();
    OpenLayoutDesigner(*m_window.Search().PanelSearchFields(), m_dm.DocumentLayoutPath(true));
}

void TLayoutPart::ActOptionsLayoutDBEditExecute(QWidget *page)
{
    TFormDBEdit *editor = &m_window.Records().RecordEditor();
    if (IsLayoutDesignerVisible())
        return;
    const int previousMode = DBEditMode;
    QWidget *target = page ? page : editor->PanelMainFields;
    editor->DBEditDataSource.setDataSet(nullptr);
    DBEditMode = dmLayout;
    editor->DesignTarget = target;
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

// ---------------------------------------------------------------------------
// The main window's layout commands: bringing the layout file up to date
// after field changes, and loading another layout file into the search panel.

void TLayoutPart::ActOptionsUpdateLayoutFileExecute()
{
    const QString file = m_dm.DocumentLayoutPath(false);
    if (MessageDlg(QStringLiteral("Soll die Layoutdatei \"") + file
                       + QStringLiteral("\" aktualisiert werden? Diese Dienstfunktion muss nur ausgeführt ")
                       + QStringLiteral("werden, wenn beim Laden des Layouts Fehler aufgetreten sind."),
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
        != mrYes)
        return;
    TQvDBFields fields;
    fields.LoadFromFile(m_dm.FieldDescriptionFilePath());
    try {
        if (!UpdateLayoutFile(file, fields)) {
            ShowErrorMessage(QStringLiteral("Layoutdatei \"") + file + QStringLiteral("\" nicht gefunden."));
            return;
        }
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Die Layoutdatei konnte nicht aktualisiert werden:\n") + e.message());
        return;
    }
    MessageDlg(QStringLiteral("Die Datenbank wird jetzt geschlossen und erneut geöffnet"), mtInformation,
               TMsgDlgButtons{mbOK}, 0);
    m_window.ReopenDocumentDatabase();
}

void TLayoutPart::ActOptionsLoadLayoutExecute()
{
    const QString file = m_window.chooseFileToOpen(QStringLiteral("Layoutdatei öffnen"), ExtractFilePath(CurrCfg.DocDbFile),
                                          QStringLiteral("Layout-Datei (*.lay)"));
    if (file.isEmpty())
        return;
    // The panel shows the chosen file alone: the components of the layout
    // shown so far go first, also those whose names the new file uses for
    // other fields.
    m_window.Search().DestroySearchPanelLayout();
    m_window.Search().LoadLayoutFile(file);
}
