#pragma once
// The field dialog's tests: a data module whose document query is open on
// a DOCUMENT table of the fixture's database (every driver), with a
// description file beside it and a reserved-word list naming ORDER.
#include "foundation/dmodul/tests/dmodultest.h"
#include <QStringList>
#include <QTemporaryDir>

class QProcess;
class QWidget;
class TFormDBFields;

// Another program: this test program again, connected to the database of
// driver in folder until its input is closed (DbFieldsChild.StaysConnected).
// True once it said it is connected; what it wrote goes to *output.
bool startConnectedProgram(QProcess &other, const QString &folder, TTestDriver driver, QByteArray *output);

class DbFieldsTest : public DbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    TDModul &dm() { return **m_dm; }
    // The dialog as the window opens it, over the record editor's pages.
    std::unique_ptr<TFormDBFields> openDialog();
    // The columns of DOCUMENT as the database has them now.
    QStringList columns();
    QVariantList values(const QString &column);
    QString fldText();
    // The window's picture into <build>/foundation/dialogs/admin/screenshots/<name>.png.
    static void saveScreenshot(QWidget &window, const QString &name);

private:
    std::unique_ptr<TestDModul> m_dm;
    QTemporaryDir m_share;
    QByteArray m_savedShare;
};
