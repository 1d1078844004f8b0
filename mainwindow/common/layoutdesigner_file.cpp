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
    if (LayoutFile.isEmpty() || !DesignContainer)
        return;
    QWidget &container = *DesignContainer;
    QWidget *owner = container.window();
    const QString section = SectionName();
    try {
        const TMemIniFile ini(LayoutFile);
        ReadLayoutOptionsFor(ini, section, containerPixelsPerInch());
        MPopupOptAutoSize->setChecked(LayoutOptions.LabelAutoSize);
        const QStringList fieldNames = m_dm.DokSQL.Active() ? m_dm.DokSQL.FieldNames() : QStringList();
        for (const QString &key : ini.ReadSection(section)) {
            const QString value = ini.ReadString(section, key, QString());
            QWidget *existing = FindLayoutComponent(owner, key);
            if (existing && !IsQvLayCompo(existing)) {
                ApplyLayoutValue(*existing, value);
                continue;
            }
            TQvLayCompo scratch;
            CreateLayoutDesignControl(scratch, value, container, false, fieldNames);
        }
    } catch (const Exception &e) {
        // The design starts from what could be read; the file stays as it is until OK.
        showLayoutFileError(LayoutFile, QStringLiteral("kann nicht gelesen werden"), e.message());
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
        ini.EraseSection(section);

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
        TQvDBFields fields;
        fields.LoadFromFile(m_dm.FieldDescriptionFilePath());
        const bool searchPanel = section == QLatin1String("FormMain.PanelSearchFields");
        for (const int index : LayoutSaveOrder(items)) {
            QWidget *control = controls.at(index);
            const QString position = QStringLiteral("%1,%2,%3,%4").arg(control->x()).arg(control->y()).arg(control->width()).arg(
                control->height());
            const bool transparent = GetLayoutControlTransparent(control);
            if (IsQvLayCompo(control)) {
                const QString value = BuildLayoutDefinition(fields, LayoutType(control), GetLayoutControlText(control), position,
                                                            searchPanel, transparent);
                if (!value.isEmpty())
                    ini.WriteString(section, control->objectName(), value);
            } else {
                ini.WriteString(section, control->objectName(),
                                QStringLiteral("(default),0,") + position + QStringLiteral(",,,,,,")
                                    + (transparent ? QStringLiteral("1") : QStringLiteral("0")));
            }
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
