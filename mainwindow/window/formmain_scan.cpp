// The scan commands of the document menu: the choice of the scanner, and a
// new document from one scanned page, completed in the record editor and
// saved as a bitmap or, for a ".jpg" file name, as a JPEG file.
#include "mainwindow/window/formmain.h"

#include "bars/barbutton.h"
#include "capture/dialogs/scan/dib.h"
#include "capture/dialogs/scan/jpegwriter.h"
#include "capture/dialogs/scan/multitwain.h"
#include "documents/dialogs/forms/dbedit.h"
#include "documents/handling/doccreation.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/textcodec.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>

void TFormMain::bindScanActions(const std::function<void(const char *, std::function<void()>)> &on)
{
    on("ActDocNewScanSelect", [this] { SelectScanSource(); });
    on("ActDocNewScan", [this] { ActDocNewScanExecute(); });
    // The switch whether our dialog over the scanner's options is shown.
    if (auto *showSource = dynamic_cast<TuxBarButton *>(m_menus.value(QStringLiteral("MScanShowSoftware")))) {
        showSource->SetHint(QStringLiteral("Option: Scan-Software öffnen oder verbergen"));
        showSource->SetEnabled(true);
    }
}

bool TFormMain::SelectScanSource()
{
    TwainSetAppIdentity(1, 0, 6, 49, VersionString, QStringLiteral("Quarvo-Projekt"), ProductName, ProductName);
    const bool chosen = TWAIN_SelectImageSource(nullptr);
    m_scanSourceMissing = !chosen;
    return chosen;
}

void TFormMain::ActDocNewScanExecute()
{
    if (m_scanSourceMissing && !SelectScanSource())
        return;
    // The page stays until it is saved; every page goes when the scan ends.
    const auto freePages = onScopeExit([] { TwainFreeAcquiredDibs(); });
    HDIB page = nullptr;
    QLabel *preview = recordEditor().ImageScanPreview;
    const auto clearPreview = onScopeExit([preview] { preview->clear(); });
    TNewDocumentRecipe scan = TDocumentCreation::NewDocument(true);
    scan.EditorMode = dmScan;
    scan.Protocol = {QStringLiteral("Dokument gescannt")};
    scan.Prepare = [this, &page, preview] {
        if (TField *type = m_dm.DokSQL.FindField(QStringLiteral("APPLNAME")))
            type->setAsString(m_dm.CheckScanDocType());
        QImage picture;
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            setEnabled(false);
            const auto restore = onScopeExit([this] {
                setEnabled(true);
                QApplication::restoreOverrideCursor();
            });
            auto *showSource = dynamic_cast<TuxBarButton *>(m_menus.value(QStringLiteral("MScanShowSoftware")));
            TwainSetHideSourceDialog(!(showSource && showSource->Down()));
            // One page: further pages of a feeder stay in it for the next scan.
            TwainSetXferCount(1);
            try {
                if (!TwainAcquireDib(nullptr, 0))
                    return false;
                page = TwainGetAcquiredDib(0);
                picture = DibToImage(page);
            } catch (const Exception &e) {
                ShowErrorMessage(QStringLiteral("Bild konnte nicht geholt werden:\r") + e.message(), 0);
                return false;
            }
            if (picture.isNull()) {
                ShowErrorMessage(QStringLiteral("Bild konnte nicht geholt werden:\rDas gescannte Bild ist zu groß."), 0);
                return false;
            }
        }
        // The page in the record editor, fitted into its panel.
        int w = picture.width(), h = picture.height();
        const QSize box = recordEditor().PanelImagePreview->size().expandedTo(QSize(200, 200));
        FitSizeIntoBox(box.width(), box.height(), picture.width(), picture.height(), false, w, h);
        preview->setScaledContents(true);
        preview->setPixmap(QPixmap::fromImage(picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        preview->setGeometry(0, 0, w, h);
        return true;
    };
    scan.BeforePost = [this] {
        const QString existing = m_dm.GetDocFileName();
        if (!existing.isEmpty() && FileExists(existing)) {
            QString copy;
            MakeFileCopy(existing, copy);
            WriteErrorLog(QStringLiteral("Dokument scannen, Datei \"") + existing
                          + QStringLiteral("\" bereits vorhanden, Sicherheitskopie erstellt: ") + copy);
        }
    };
    scan.AfterPost = [this, &page] {
        const QString file = m_dm.GetDocFileName();
        ForceDirectories(QFileInfo(file).absolutePath());
        if (QFileInfo(file).suffix().compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0)
            WriteJpegFile(page, file);
        else if (DibWriteToFile(page, file) != 0)
            throw EInOutError(QStringLiteral("Die Datei \"") + file + QStringLiteral("\" konnte nicht geschrieben werden."));
    };
    try {
        CreateNewDocument(scan);
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Das gescannte Bild konnte nicht gespeichert werden:\r") + e.message(), 0);
    }
}
