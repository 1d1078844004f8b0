#pragma once
// The document-type dialog's tests: a data module over real databases (see
// DocTypesTest) with a few types, and helpers to look at the dialog.
#include "foundation/dmodul/tests/doctypesfixture.h"

#include <QString>
#include <QStringList>

class QWidget;
class TFormAppl;

class DocTypeDialogTest : public DocTypesTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Positions the dialog's types on name.
    void gotoType(const QString &name);
    // The captions of the visible pages, in their order.
    static QStringList visiblePages(const TFormAppl &form);
    QString applValue(const QString &name, const QString &field);
    void addTemplate(const QString &type, const QString &name, const QString &file);
    // A file that exists (in the test's folder).
    QString existingFile(const QString &name);
    // The window's picture into <build>/documents/dialogs/setup/screenshots/<name>.png.
    static void saveScreenshot(QWidget &window, const QString &name);
};
