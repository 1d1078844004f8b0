#include "documents/dialogs/setup/tests/setupfixture.h"
#include "documents/dialogs/setup/formappl.h"
#include "foundation/base/config.h"
#include "platform/db/field.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QWidget>

void DocTypeDialogTest::SetUp()
{
    DocTypesTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    createSideTables();
    // The choice lists go beside the databases.
    CurrCfg.DocDbPath = folder();
    CurrCfg.ApplDbPath = applFolder();
}

void DocTypeDialogTest::TearDown() { DocTypesTest::TearDown(); }

void DocTypeDialogTest::gotoType(const QString &name)
{
    ASSERT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), {Variant(name)}));
}

QStringList DocTypeDialogTest::visiblePages(const TFormAppl &form)
{
    QStringList pages;
    for (int i = 0; i < form.PageControlDoctype->count(); ++i)
        if (form.PageControlDoctype->isTabVisible(i))
            pages << form.PageControlDoctype->tabText(i).remove(u'&');
    return pages;
}

QString DocTypeDialogTest::applValue(const QString &name, const QString &field)
{
    return applColumn(QStringLiteral("SELECT ") + field + QStringLiteral(" FROM APPL WHERE APPLNAME = '") + name
                      + QStringLiteral("'"))
        .value(0)
        .toString();
}

void DocTypeDialogTest::addTemplate(const QString &type, const QString &name, const QString &file)
{
    appl().execute(QStringLiteral("INSERT INTO TEMPLATE (APPLNAME, TEMPLATENAME, TEMPLATEFILE) VALUES (:A, :N, :F)"),
                   {{QStringLiteral("A"), type}, {QStringLiteral("N"), name}, {QStringLiteral("F"), file}});
}

QString DocTypeDialogTest::existingFile(const QString &name)
{
    const QString path = folder() + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("Vorlage\n");
    return path;
}

void DocTypeDialogTest::saveScreenshot(QWidget &window, const QString &name)
{
    window.show();
    QApplication::processEvents();
    const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    window.grab().save(dir + u'/' + name + QStringLiteral(".png"));
}
