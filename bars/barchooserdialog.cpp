#include "bars/barchooserdialog.h"

#include "bars/barmanager.h"
#include "bars/bartypes.h"
#include "platform/widgets/screenhelpers.h"

#include <QPushButton>

TuxBarChooserDialog::TuxBarChooserDialog(TuxBarManager *manager, const QString &caption, bool sizeable, int okId,
                                         int cancelId)
    : QDialog(nullptr), m_sizeable(sizeable)
{
    setWindowTitle(caption);
    if (sizeable)
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    else
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    if (manager)
        setFont(manager->Font().toQFont());
    OkButton = new QPushButton(uxBarResString(okId), this);
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    CancelButton = new QPushButton(uxBarResString(cancelId), this);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TuxBarChooserDialog::SetClientSize(int width, int height)
{
    if (m_sizeable)
        resize(width, height);
    else
        setFixedSize(width, height);
    const TRect work = GetWorkAreaAtPoint(TPoint(0, 0));
    move(work.left + (work.Width() - width) / 2, work.top + (work.Height() - height) / 2);
}

void TuxBarChooserDialog::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    if (OnResize)
        OnResize();
}
