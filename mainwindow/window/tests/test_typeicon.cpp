// The picture of the current document's type beside the grid's caption: the
// same for every web page, whatever its address ends with, and following the
// current document through moves in the grid and through a new document's
// record editor that was cancelled.
#include "mainwindowtest.h"
#include "documents/dialogs/forms/dbedit.h"
#include "foundation/base/config.h"
#include "platform/db/field.h"
#include "platform/db/sqlstatement.h"
#include "platform/dialogs/dialogtesting.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <functional>

namespace {

class TypeIcon : public MainWindowTest
{
protected:
    QImage picture()
    {
        QLabel *label = window().Documents().IconImage();
        return label && !label->isHidden() ? label->pixmap().toImage() : QImage();
    }
    QString currentType() { return dm().DokSQL.FieldByName(QStringLiteral("APPLNAME"))->AsString(); }

    // Ctrl+N with the type chosen in the editor, then "Abbrechen".
    void cancelNewDocument(const QString &type)
    {
        runRecordEditor(QStringLiteral("ActDocNewEmpty"), [&](TFormDBEdit &form) {
            const int index = form.ComboboxApplName->findText(type);
            EXPECT_GE(index, 0) << qPrintable(type);
            form.ComboboxApplName->setCurrentIndex(index);
            emit form.ComboboxApplName->activated(index);
            form.BtnCancel->click();
            return form.result();
        });
    }
};

} // namespace

TEST_F(TypeIcon, TheCaptionShowsThePictureOfTheCurrentDocumentsType)
{
    start();
    ASSERT_TRUE(AdminCfg.ShowIcon);
    EXPECT_FALSE(picture().isNull()) << "no picture after the start";
    // The samples are web pages: the first one's address ends with "/", the
    // fourth one's has a query. The last one becomes a PDF file.
    const QString pdf = m_dir.filePath(QStringLiteral("akten/bericht.pdf"));
    QDir().mkpath(m_dir.filePath(QStringLiteral("akten")));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET APPLNAME = 'PDF-Dokument', FILENAME = '%1' WHERE DOCID = 5").arg(pdf));
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    window().DocGrid().SetGridStyle(2);
    selectDocs({5});
    const QImage pdfPicture = picture();
    ASSERT_FALSE(pdfPicture.isNull()) << "no picture for a PDF file";
    selectDocs({1});
    const QImage web = picture();
    ASSERT_FALSE(web.isNull()) << "no picture for a web page";
    EXPECT_NE(web, pdfPicture);

    struct Step
    {
        const char *what;
        std::function<void()> act;
    };
    // A cancelled new document leaves the last row current.
    const Step steps[] = {
        {"a web page with a query", [&] { selectDocs({4}); }},
        {"a web page ending with /", [&] { selectDocs({2}); }},
        {"the PDF document", [&] { selectDocs({5}); }},
        {"a new PDF document cancelled", [&] { selectDocs({1}); cancelNewDocument(QStringLiteral("PDF-Dokument")); }},
        {"a new web page cancelled", [&] { selectDocs({1}); cancelNewDocument(QStringLiteral("Internetseite")); }},
    };
    for (const Step &step : steps) {
        step.act();
        const QImage now = picture();
        ASSERT_FALSE(now.isNull()) << step.what;
        EXPECT_EQ(now, currentType() == QLatin1String("PDF-Dokument") ? pdfPicture : web)
            << step.what << ": " << qPrintable(currentType());
    }
    saveScreenshot(QStringLiteral("type_icon"));
}
