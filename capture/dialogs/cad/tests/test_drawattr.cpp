// Drawing attributes: the ini file's settings and their defaults, and that
// reading a drawing says the automation is missing and writes nothing,
// while drawings whose file date is stored already are left alone.
#include "capture/dialogs/cad/drawattr.h"
#include "capture/dialogs/cad/tests/cadroutefixtures.h"
#include "platform/runtime/datetime.h"
#include <QFileInfo>

namespace {

class DrawingAttributes : public CadRouteTest
{
};
INSTANTIATE_TEST_SUITE_P(Standard, DrawingAttributes, ::testing::Values(TTestDriver::Standard));

TEST_P(DrawingAttributes, TheIniFileIsReadAndTheMissingAutomationIsSaid)
{
    const QString ini = writeFile(QStringLiteral("attr.ini"), "[Options]\nApplName=AutoCAD.Application.16\nBlockName=KOPF\n"
                                                              "UpdateFieldName=EDITDATE\n[Attribute2Field]\n ZNR = NUMBER \n");
    const TAcadAttributeOptions read = ReadAcadAttributeOptions(ini);
    EXPECT_EQ(read.ApplName, QStringLiteral("AutoCAD.Application.16"));
    EXPECT_EQ(read.BlockName, QStringLiteral("KOPF"));
    EXPECT_EQ(read.EntityName, QStringLiteral("AcDbBlockReference"));
    EXPECT_EQ(read.UpdateFieldName, QStringLiteral("EDITDATE"));
    EXPECT_EQ(read.Attribute2Field.Values(QStringLiteral("znr")), QStringLiteral("NUMBER"));

    const QString missing = folder() + QStringLiteral("fehlt.ini");
    const TAcadAttributeOptions defaults = ReadAcadAttributeOptions(missing);
    EXPECT_EQ(defaults.ApplName, QStringLiteral("AutoCAD.Application"));
    EXPECT_EQ(defaults.BlockName, QStringLiteral("*MODEL_SPACE"));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("AcadQueryAttributes, Datei nicht gefunden: ") + missing));

    const QString drawing = writeFile(QStringLiteral("docs/plan.dwg"), "AC1015");
    const int id = postDocument(QStringLiteral("Plan"), drawing);
    const QString before = documentValue(id, QStringLiteral("NUMBER"));
    try {
        AcadGetAttributes(**dm, drawing, ini);
        ADD_FAILURE() << "no message";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Die Automatisierung von AutoCAD.Application.16 steht hier nicht zur Verfügung."));
    }
    EXPECT_EQ(documentValue(id, QStringLiteral("NUMBER")), before);
    EXPECT_EQ((*dm)->DokSQL.State(), dsBrowse);
}

TEST_P(DrawingAttributes, OnlyDrawingsChangedSinceTheirStoredDateAreRead)
{
    const QString ini = writeFile(QStringLiteral("attr.ini"), "[Options]\n");
    const QString same = writeFile(QStringLiteral("docs/gleich.dwg"), "AC1015");
    const QString pdf = writeFile(QStringLiteral("docs/plan.pdf"), "%PDF");
    for (const QString &file : {same, pdf}) {
        postDocument(QFileInfo(file).fileName(), file);
        (*dm)->DokSQL.Edit();
        (*dm)->DokSQL.FieldByName(QStringLiteral("EDITDATE"))->setAsDateTime(DateTimeFromQt(QFileInfo(same).lastModified()));
        (*dm)->DokSQL.Post();
    }
    EXPECT_NO_THROW(AcadArchiveUpdateAttributes(**dm, QStringLiteral("EDITDATE"), ini));

    const QString changed = writeFile(QStringLiteral("docs/neu.DWG"), "AC1015");
    postDocument(QStringLiteral("neu"), changed);
    (*dm)->DokSQL.Edit();
    (*dm)->DokSQL.FieldByName(QStringLiteral("EDITDATE"))->setAsDateTime(EncodeDateTime(2020, 1, 1, 0, 0, 0, 0));
    (*dm)->DokSQL.Post();
    try {
        AcadArchiveUpdateAttributes(**dm, QStringLiteral("EDITDATE"), ini);
        ADD_FAILURE() << "the changed drawing was not read";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Die Automatisierung von AutoCAD.Application steht hier nicht zur Verfügung."));
    }
    EXPECT_EQ((*dm)->DokSQL.FieldByName(QStringLiteral("FILENAME"))->AsString(), changed);
}

} // namespace
