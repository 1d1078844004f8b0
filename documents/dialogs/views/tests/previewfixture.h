#pragma once
// The preview over a document database: a type per preview kind, files of
// every sort in the test's folder, a stand-in main window with the grid's
// dock site (a splitter with the panel right of the grid) and the registry
// in the test's folder.
#include "documents/dialogs/views/preview.h"
#include "foundation/dmodul/tests/doctypesfixture.h"

#include <QSplitter>
#include <memory>

class PreviewTest : public DocTypesTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A document of the type with that preview kind ("G", "H", "P", "O", "K").
    void addPreviewDocument(int docId, const QString &kind, const QString &fileName);
    // Moves the document query to the document.
    void gotoDocument(int docId);
    TFormPreview &preview();
    // The place of a preview the user left floating, for the next one made
    // (stored by SetUp), and none, as before the first use.
    void storeFloatingPlace();
    void forgetPlace();
    // The preview made anew (as at the next start), the old one destroyed.
    void restart();
    // A PDF of two pages with text, lines and a filled box, made by Qt.
    QString makePdf(const QString &name);

    QWidget m_mainWindow;
    QSplitter *m_splitter = nullptr;
    QWidget *m_dockPanel = nullptr;
    std::unique_ptr<TFormPreview> m_preview;
};

// The most memory the process held since the last reset (VmHWM), in MB, and
// the reset; false when the process's peak cannot be reset here.
qint64 peakMb();
bool resetPeak();
