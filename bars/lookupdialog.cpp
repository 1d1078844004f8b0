// The lookup combo's chooser dialog: an edit field that searches as the
// item's editor does, the grid of the list fields under it, OK and Cancel.
#include "bars/barchooserdialog.h"
#include "bars/barlookupcombo.h"
#include "bars/bartypes.h"
#include "bars/lookupgrid.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/scopeguard.h"
#include "platform/widgets/textbox.h"

#include <QPushButton>

void TuxBarLookupCombo::DoClick()
{
    if (OnClick || ReadOnly) {
        TCustomuxBarCombo::DoClick();
        return;
    }
    PlaceDataSet();
    TuxBarChooserDialog dialog(BarManager(), uxBarResString(39460), AllowResizing, 39461, 39462);
    TTextBox edit(&dialog, false);
    edit.Widget()->setObjectName(QStringLiteral("edtLookup"));
    TuxBarPopupLookupControl grid(this, false, &dialog);
    grid.setObjectName(QStringLiteral("grdLookup"));
    grid.Font().Assign(TFont::fromQFont(dialog.font()));
    grid.SetColor(Color);
    grid.SetFieldNames(m_listFieldName.isEmpty() ? m_keyFieldName : m_listFieldName);
    grid.SetListFieldIndex(m_listFieldIndex);
    grid.SetListSource(ListSource());
    grid.OnGridDblClick = [&](TObject *) { dialog.accept(); };

    // Searches write into the dialog's edit while it is open.
    DialogEdit = &edit;
    auto restore = onScopeExit([this] {
        DialogEdit = nullptr;
        EndSearch();
    });
    edit.OnKeyPress = [this](TObject *, QChar &ch) { SearchKeyPress(ch); };
    edit.OnKeyDown = [this, &grid](TObject *, Word &key, TShiftState shift) {
        SearchKeyDown(key);
        if (key != VK_RETURN && CheckKeyForDropDown(key, shift)) {
            grid.SendKey(key, shift);
            key = 0;
        }
    };
    edit.SetText(Text());
    if (m_fieldsValid)
        LocateKey();

    // Layout in units of a quarter of the edit's height.
    const int eh = edit.Widget()->sizeHint().height();
    const int u = eh / 4, bh = eh * 43 / 42, bw = bh * 13 / 4;
    int gw = PopupWidth;
    if (gw <= 0)
        gw = std::max(100, Width());
    const int gh = grid.HeightForRows(m_rowCount);
    const int cw = gw + bw + 3 * u, ch = 3 * u + eh + gh;
    auto layout = [&] {
        const int w = dialog.width(), h = dialog.height();
        edit.Widget()->setGeometry(u, u, std::max(1, w - bw - 3 * u), eh);
        grid.setGeometry(u, 2 * u + eh, std::max(1, w - bw - 3 * u), std::max(1, h - 3 * u - eh));
        dialog.OkButton->setGeometry(w - u - bw, u, bw, bh);
        dialog.CancelButton->setGeometry(w - u - bw, 2 * u + bh, bw, bh);
    };
    dialog.OnResize = layout;
    dialog.SetClientSize(cw, ch);
    layout();
    grid.SetVisibleRows(m_rowCount);
    layout();

    const bool accepted = ShowModal(dialog) == mrOk;
    if (accepted && m_fieldsValid)
        CommitCurrentKey();
    m_rowCount = grid.VisibleRows();
    PopupWidth = grid.width();
    grid.SetListSource(nullptr);
}
