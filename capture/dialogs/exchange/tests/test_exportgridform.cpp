// The export dialog's controls: the file name follows the format, the
// database formats export everything and open nothing, OK needs a name.
#include "capture/dialogs/exchange/exportgridform.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(ExportGridForm, TheFormatRulesTheNameRangeAndOpening)
{
    TFormExportGrid form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Datensätze exportieren"));
    EXPECT_EQ(form.Format(), TFormExportGrid::efQuarvoDatabase);
    EXPECT_FALSE(form.CBOpenFile->isEnabled());
    EXPECT_FALSE(form.OkBitBtn->isEnabled()) << "no name yet";

    const struct { const char *name; int format; const char *becomes; bool open, range; } cases[] = {
        {"/export/liste.htm", TFormExportGrid::efExcel, "/export/liste.xls", true, true},
        {"/export/liste.xls", TFormExportGrid::efXml, "/export/liste.xml", true, true},
        {"/export/liste", TFormExportGrid::efTextCommas, "/export/liste.txt", true, true},
        {"/export/liste.txt", TFormExportGrid::efTable, "/export/liste.db", true, false},
        {"/export/liste.txt", TFormExportGrid::efQuarvoDatabase, "/export/liste.db", false, false},
        {"", TFormExportGrid::efHtml, "", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form.SetFormat(TFormExportGrid::efHtml);
        form.CBOpenFile->setChecked(true);
        form.SetExportRange(0);
        form.SetFileName(QString::fromUtf8(c.name));
        form.SetFormat(c.format);
        EXPECT_EQ(form.FileName(), QString::fromUtf8(c.becomes));
        EXPECT_EQ(form.CBOpenFile->isEnabled(), c.open);
        EXPECT_EQ(form.OpenFile(), c.open) << "unchecked where it cannot be used";
        EXPECT_EQ(form.ExportRangeEnabled(), c.range);
        EXPECT_EQ(form.ExportRange(), c.range ? 0 : 1) << "the database formats export all records";
    }

    for (const char *blanks : {"", "   ", "\t"}) {
        form.SetFileName(QString::fromLatin1(blanks));
        EXPECT_FALSE(form.OkBitBtn->isEnabled()) << '"' << blanks << '"';
    }
    form.SetFileName(QStringLiteral(" a "));
    EXPECT_TRUE(form.OkBitBtn->isEnabled());

    // The file dialog's choice.
    form.SetFormat(TFormExportGrid::efTextCommas);
    form.TakeChosenFile(QStringLiteral("/export/bericht"));
    EXPECT_EQ(form.FileName(), QStringLiteral("/export/bericht.txt"));
    form.TakeChosenFile(QStringLiteral("/export/bericht.csv"));
    EXPECT_EQ(form.FileName(), QStringLiteral("/export/bericht.csv"));
    form.SetFormat(TFormExportGrid::efQuarvoDatabase);
    form.TakeChosenFile(QStringLiteral("/export/neu/document.db"));
    EXPECT_EQ(form.FileName(), QStringLiteral("/export/neu/")) << "only the folder, with its separator";

    form.SetFormat(TFormExportGrid::efTextCommas);
    form.SetFileName(QStringLiteral("/home/anna/Export/dokumente.txt"));
    form.show();
    QDir().mkpath(QStringLiteral("screenshots"));
    EXPECT_TRUE(form.grab().save(QStringLiteral("screenshots/export-grid.png")));
}

} // namespace
