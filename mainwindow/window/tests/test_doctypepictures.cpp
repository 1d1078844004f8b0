// The document-type pictures of the grid's APPLNAME column.
#include "mainwindow/window/formmain.h"
#include "mainwindowtest.h"
#include "dbgrid/dbcolumnkinds.h"
#include "dbgrid/dbgrid.h"
#include "platform/db/field.h"
#include "platform/db/statementlog.h"
#include "platform/db/table.h"
#include "platform/widgets/imagelist.h"

#include <QBuffer>
#include <QImage>

namespace {

class DocTypePictures : public MainWindowTest
{
protected:
    TuxDBTreeListImageColumn *typeColumn()
    {
        return dynamic_cast<TuxDBTreeListImageColumn *>(window().DokDBGrid()->ColumnByFieldName(QStringLiteral("APPLNAME")));
    }
    // Sets the picture of the document type, as stored bytes.
    void setPicture(const QString &type, const QByteArray &bytes)
    {
        TTable &appl = dm().ApplTable;
        ASSERT_TRUE(appl.Locate(QStringLiteral("APPLNAME"), Variant(type)));
        appl.Edit();
        appl.FieldByName(QStringLiteral("APPLIMAGE"))->setValue(Variant(bytes));
        appl.Post();
    }
};

QByteArray png(QColor colour, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST_F(DocTypePictures, EachTypeHasItsPictureInTheGraphicTableOnly)
{
    start();
    TuxDBTreeListImageColumn *column = typeColumn();
    ASSERT_TRUE(column);
    // One entry per type, in the order of APPL, the name as description and value.
    QStringList types;
    TTable &appl = dm().ApplTable;
    for (appl.First(); !appl.Eof(); appl.Next())
        types << appl.FieldByName(QStringLiteral("APPLNAME"))->AsString();
    ASSERT_GE(types.size(), 2);
    const QString second = types.at(1);
    setPicture(types.at(0), png(Qt::red, 32));        // scaled to the list's size
    setPicture(second, QByteArrayLiteral("kein Bild"));   // unreadable: an empty picture at its place
    appl.Locate(QStringLiteral("APPLNAME"), Variant(second));
    window().DocGrid().LoadDocTypeImages();
    column = typeColumn();
    EXPECT_EQ(column->Values(), types);
    EXPECT_EQ(column->Descriptions(), types);
    ASSERT_TRUE(window().DocGrid().ImageListAppl());
    TImageList &images = *window().DocGrid().ImageListAppl();
    EXPECT_EQ(images.Count(), types.size());
    EXPECT_EQ(column->ImageIndexes().value(1), QStringLiteral("1"));
    EXPECT_EQ(images.Image(0).pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(qAlpha(images.Image(1).pixel(8, 8)), 0);
    // The type table stays on its row.
    EXPECT_EQ(appl.FieldByName(QStringLiteral("APPLNAME"))->AsString(), second);

    // Pictures in the graphic table; the plain table and back.
    window().DocGrid().SetGridStyle(2);
    EXPECT_EQ(column->Images(), &images);
    window().DocGrid().SetGridStyle(1);
    EXPECT_EQ(column->Images(), nullptr);
    window().DocGrid().SetGridStyle(2);
    EXPECT_EQ(column->Images(), &images);
    saveScreenshot(QStringLiteral("doc_type_pictures"));
}

// The pictures come with the start and with every change of the types: they
// are read in one statement, not through a dataset that learns the table's
// keys, columns and rows in statements of its own first, and of the table's
// some fifty columns only the name and the picture (the engine lays out each
// column a statement asks for: all of them cost a second start about 0.9 M
// instructions).
TEST_F(DocTypePictures, ThePicturesAreReadInOneStatement)
{
    start();
    TStatementLog log(&dm().DatabaseAppl);
    window().DocGrid().LoadDocTypeImages();
    EXPECT_EQ(log.statements(), QStringList{QStringLiteral("SELECT APPLNAME, APPLIMAGE FROM APPL")});
    ASSERT_TRUE(window().DocGrid().ImageListAppl());
    EXPECT_EQ(window().DocGrid().ImageListAppl()->Count(), typeColumn()->Values().size());
    EXPECT_GE(typeColumn()->Values().size(), 2);
}
