#pragma once
// The record editor without a main window: an editor over a data module whose
// document and application databases are the test's (DocTypesTest) and whose
// private folder (the scratch table TEMPDOC) is the test's, with the
// types "Brief" and "Fax" and documents 1 to 5 of "Brief".
#include "documents/dialogs/forms/dbedit.h"
#include "foundation/dmodul/tests/doctypesfixture.h"
#include <memory>

class RecordEditorTest : public DocTypesTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    TFormDBEdit &editor() { return *m_editor; }

private:
    std::unique_ptr<TFormDBEdit> m_editor;
};
