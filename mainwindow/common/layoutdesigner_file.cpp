// The designer's file work: the design controls built from the container's
// section, the section written back in a fixed order, and the real controls
// rebuilt from the file.
#include "mainwindow/common/layoutdesigner.h"
#include "mainwindow/common/layoutdefinition.h"
#include "mainwindow/common/layoutdesign.h"
#include "mainwindow/common/layoutfile.h"
#include "foundation/base/qvdbfields.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"

#include <QAction>

namespace {

void showLayoutFileError(const QString &file, const QString &what, const QString &cause)
{
    MessageDlg(QStringLiteral("Die Layoutdatei \"") + file + QStringLiteral("\" ") + what + QStringLiteral(":\n") + cause, mtError,
               TMsgDlgButtons{mbOK}, 0);
}

} // namespace

QString TFormLayoutDesigner::SectionName() const
{
    if (!DesignContainer)
        return QString();
    return DesignContainer->window()->objectName() + QLatin1Char('.') + DesignContainer->objectName();
}

void TFormLayoutDesigner::RemoveLayoutComponents()
{
    if (!DesignContainer)
        return;
    const QList<QWidget *> children = DesignContainer->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = children.size() - 1; i >= 0; --i)
        if (IsQvLayCompo(children.at(i)))
            delete children.at(i);
}

void TFormLayoutDesigner::LoadDesignLayout()
{
    if (!DesignContainer)
        return;
    QWidget &container = *DesignContainer;
    QWidget *owner = container.window();
    const QString section = SectionName();
    // What the form's own controls were made from is read afresh for each design.
    for (QWidget *child : container.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        ClearLayoutDesignOrigin(*child);
    m_filePixelsPerInch = 0;
    if (!LayoutFile.isEmpty()) {
        try {
            const TMemIniFile ini(LayoutFile);
            ReadLayoutOptionsFor(ini, section, containerPixelsPerInch());
            m_filePixelsPerInch = LayoutOptions.DesignedPixelsPerInch;
            MPopupOptAutoSize->setChecked(LayoutOptions.LabelAutoSize);
            const QStringList fieldNames = m_dm.DokSQL.Active() ? m_dm.DokSQL.FieldNames() : QStringList();
            for (const QString &key : ini.ReadSection(section)) {
                const QString value = ini.ReadString(section, key, QString());
                QWidget *existing = FindLayoutComponent(owner, key);
                if (existing && !IsQvLayCompo(existing)) {
                    ApplyLayoutValue(*existing, value);
                    if (existing->parentWidget() == &container)
                        SetLayoutDesignOrigin(*existing, value, true);
                    continue;
                }
                TQvLayCompo scratch;
                QWidget *control = CreateLayoutDesignControl(scratch, value, container, false, fieldNames);
                if (!control)
                    continue;
                // The control is written back under its entry's key, as the real one is named.
                if (IsQvLayCompoName(key) && !FindLayoutComponent(owner, key))
                    control->setObjectName(key);
                SetLayoutDesignOrigin(*control, value, true);
            }
        } catch (const Exception &e) {
            // The design starts from what could be read; the file stays as it is until OK.
            showLayoutFileError(LayoutFile, QStringLiteral("kann nicht gelesen werden"), e.message());
        }
    }
    // The form's controls the file does not place get an entry only when the user moves them.
    for (QWidget *child : container.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        TLayoutDesignOrigin origin;
        if (!IsQvLayCompo(child) && !child->isWindow() && !GetLayoutDesignOrigin(*child, origin))
            SetLayoutDesignOrigin(*child, OwnControlLayoutValue(*child), false);
    }
}

bool TFormLayoutDesigner::SaveLayout(const QString &file)
{
    if (!DesignContainer)
        return false;
    QWidget &container = *DesignContainer;
    QWidget *owner = container.window();
    const QString section = SectionName();
    const int ppi = containerPixelsPerInch();
    CreateBackupCopy(file);
    try {
        TMemIniFile ini(file);
        WriteLayoutOptions(ini, section, ppi);
        if (owner->size() != m_ownerSize) {
            ini.WriteInteger(QStringLiteral("DesignedPixelsPerInch"), owner->objectName(), ppi);
            ini.WriteInteger(owner->objectName(), QStringLiteral("Height"), owner->height());
            ini.WriteInteger(owner->objectName(), QStringLiteral("Width"), owner->width());
        }
        // The section keeps its place in the file; only its entries are written anew.
        for (const QString &key : ini.ReadSection(section))
            while (ini.ValueExists(section, key))   // a key written twice has two lines
                ini.DeleteKey(section, key);

        // Only named controls belong to the design; the others are parts of a control.
        QList<QWidget *> controls;
        for (QWidget *child : container.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!child->objectName().isEmpty() && !child->isWindow())
                controls << child;
        std::vector<TLayoutSaveItem> items;
        items.reserve(size_t(controls.size()));
        for (qsizetype i = 0; i < controls.size(); ++i) {
            QWidget *control = controls.at(i);
            if (control->y() < 0)
                control->move(control->x(), 1);
            if (control->x() < 0)
                control->move(1, control->y());
            const int type = LayoutType(control);
            items.push_back({int(i), control->geometry(), IsQvLayCompo(control) && type >= 520 && type <= 524});
        }
        // A control made from an entry keeps it as it stands but for what the
        // user changed; a new one, and one bound to another field, gets the
        // entry of its field's description.
        const bool searchPanel = section == QLatin1String("FormMain.PanelSearchFields");
        const bool samePixelsPerInch = m_filePixelsPerInch == ppi;
        for (const int index : LayoutSaveOrder(items)) {
            QWidget *control = controls.at(index);
            const QString position = QStringLiteral("%1,%2,%3,%4").arg(control->x()).arg(control->y()).arg(control->width()).arg(
                control->height());
            QString value;
            TLayoutDesignOrigin origin;
            if (GetLayoutDesignOrigin(*control, origin)) {
                value = KeptLayoutValue(*control, origin, samePixelsPerInch);
                if (!origin.InFile && value == origin.Value)
                    continue;
            }
            if (value.isEmpty() && IsQvLayCompo(control))
                value = BuildLayoutDefinition(*m_dm.QvDBFields, LayoutType(control), GetLayoutControlText(control), position,
                                              searchPanel, GetLayoutControlTransparent(control));
            else if (value.isEmpty())
                value = OwnControlLayoutValue(*control);
            if (!value.isEmpty())
                ini.WriteString(section, control->objectName(), value);
        }
        ini.UpdateFile();
    } catch (const Exception &e) {
        showLayoutFileError(file, QStringLiteral("konnte nicht geschrieben werden"), e.message());
        return false;
    }
    return true;
}

void TFormLayoutDesigner::ReloadLayout()
{
    RemoveLayoutComponents();
    try {
        if (OnReloadLayout)
            OnReloadLayout();
        else if (DesignContainer)
            LoadLayoutControls(LayoutFile, nullptr, *DesignContainer, TLayoutHooks());
    } catch (const Exception &e) {
        showLayoutFileError(LayoutFile, QStringLiteral("kann nicht gelesen werden"), e.message());
    }
}
