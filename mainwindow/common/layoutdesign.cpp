#include "mainwindow/common/layoutdesign.h"
#include "mainwindow/common/layoutfile.h"
#include "platform/runtime/paths.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVariant>
#include <algorithm>
#include <tuple>

namespace {

bool isFieldEditType(int type) { return (type >= 10 && type <= 99) || (type >= 110 && type <= 199); }

// A picture whose file is missing or unreadable keeps a stand-in in the
// designer, so that its entry is written back as it was.
QLabel *designPicture(const TQvLayCompo &e, QWidget &container)
{
    auto *picture = new QLabel(&container);
    const QPixmap pixmap = FileExists(e.Caption) ? QPixmap(e.Caption) : QPixmap();
    if (!pixmap.isNull()) {
        picture->setPixmap(pixmap);
        picture->adjustSize();
    } else {
        picture->setText(QStringLiteral("(Grafik fehlt)"));
        picture->setFrameShape(QFrame::Box);
        picture->setAlignment(Qt::AlignCenter);
        picture->resize(qMax(e.Width, 10), qMax(e.Height, 10));
    }
    picture->lower();
    return picture;
}

} // namespace

QWidget *CreateLayoutDesignControl(TQvLayCompo &e, const QString &value, QWidget &container, bool skipFieldCheck,
                                   const QStringList &fieldNames)
{
    if (value.trimmed().isEmpty())
        return nullptr;
    ParseLayoutValue(e, value);
    const int type = e.Type;
    const bool fieldType = type == 1 || type == 101 || isFieldEditType(type);
    if (fieldType && !skipFieldCheck && !fieldNames.contains(e.Field, Qt::CaseInsensitive))
        return nullptr;
    QWidget *control = nullptr;
    QString hint;
    QString designHint;
    if (type == 1 || type == 101) {
        control = new QLabel(e.Field, &container);
        hint = e.Field;
        designHint = type == 1 ? QStringLiteral("Textfeld mit der Bezeichnung eines Datenfeldes (Typ 1)")
                               : QStringLiteral("Datenbank- Textfeld (Typ 101)");
    } else if (isFieldEditType(type)) {
        auto *edit = new QLineEdit(e.Field, &container);
        edit->setReadOnly(true);
        control = edit;
        hint = e.Field;
        designHint = QStringLiteral("Datenbank- Eingabefeld (Typ %1)").arg(type);
    } else if (type == 501) {
        control = new QLabel(e.Caption, &container);
        hint = e.Caption;
        designHint = QStringLiteral("Einfaches Textfeld (Typ 501)");
    } else if (type >= 520 && type <= 524) {
        auto *bevel = new QFrame(&container);
        bevel->setFrameShape(type == 520 ? QFrame::Box : (type <= 522 ? QFrame::HLine : QFrame::VLine));
        bevel->setFrameShadow(QFrame::Sunken);
        control = bevel;
        designHint = QStringLiteral("Linie (Typ %1)").arg(type);
    } else if (type == 540) {
        control = new QGroupBox(e.Caption, &container);
        hint = e.Caption;
        designHint = QStringLiteral("Gruppen-Box (Typ 540)");
    } else if (type == 550) {
        control = designPicture(e, container);
        hint = e.Caption;
        designHint = e.Caption;
    } else {
        return nullptr;
    }
    control->setObjectName(NewLayoutComponentName(type, container.window()));
    SetLayoutControlProperties(*control, type, hint, e.Transparent);
    control->setToolTip(designHint);
    control->setStatusTip(designHint);
    control->setFocusPolicy(Qt::NoFocus);
    const bool autoSizedLabel = LayoutOptions.LabelAutoSize && (type == 1 || type == 101 || type == 501);
    if (autoSizedLabel) {
        control->adjustSize();
        control->move(e.Left, e.Top);
    } else if (type == 550) {
        control->move(e.Left, e.Top);
    } else {
        control->setGeometry(e.Left, e.Top, e.Width, e.Height);
    }
    control->show();
    return control;
}

QString GetLayoutControlText(const QWidget *control)
{
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return LayoutType(control) == 550 ? LayoutHint(control) : label->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (const auto *box = qobject_cast<const QGroupBox *>(control))
        return box->title();
    return QString();
}

bool GetLayoutControlTransparent(const QWidget *control)
{
    return qobject_cast<const QLabel *>(control) && LayoutTransparent(control);
}

namespace {

const char originProperty[] = "qvLayoutDesignOrigin";

} // namespace

void SetLayoutDesignOrigin(QWidget &control, const QString &value, bool inFile)
{
    const TLayoutDesignOrigin origin{value,
                                     inFile,
                                     control.geometry(),
                                     LayoutType(&control),
                                     GetLayoutControlText(&control),
                                     GetLayoutControlTransparent(&control)};
    control.setProperty(originProperty, QVariant::fromValue(origin));
}

void ClearLayoutDesignOrigin(QWidget &control) { control.setProperty(originProperty, QVariant()); }

bool GetLayoutDesignOrigin(const QWidget &control, TLayoutDesignOrigin &origin)
{
    const QVariant v = control.property(originProperty);
    if (!v.canConvert<TLayoutDesignOrigin>())
        return false;
    origin = v.value<TLayoutDesignOrigin>();
    return true;
}

QString OwnControlLayoutValue(const QWidget &control)
{
    const QRect r = control.geometry();
    return QStringLiteral("(default),0,%1,%2,%3,%4,,,,,,%5")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(GetLayoutControlTransparent(&control) ? 1 : 0);
}

QString KeptLayoutValue(const QWidget &control, const TLayoutDesignOrigin &origin, bool samePixelsPerInch)
{
    const int type = LayoutType(&control);
    const QString text = GetLayoutControlText(&control);
    const bool fieldType = type > 0 && type < 500;
    if (fieldType && text.compare(origin.Text, Qt::CaseInsensitive) != 0)
        return QString();
    QList<std::pair<int, QString>> changed;
    if (type != origin.Type)
        changed.append({1, QString::number(type)});
    const QRect r = control.geometry();
    if (r != origin.Bounds || !samePixelsPerInch)
        changed.append({{2, QString::number(r.x())},
                        {3, QString::number(r.y())},
                        {4, QString::number(r.width())},
                        {5, QString::number(r.height())}});
    if (type >= 500 && text != origin.Text)
        changed.append({6, text});
    const bool transparent = GetLayoutControlTransparent(&control);
    if (transparent != origin.Transparent)
        changed.append({11, transparent ? QStringLiteral("1") : QStringLiteral("0")});
    return changed.isEmpty() ? origin.Value : ReplaceLayoutItems(origin.Value, changed);
}

int LayoutDragZone(const QRect &bounds, const QPoint &point)
{
    const int x = point.x() - bounds.left();
    const int y = point.y() - bounds.top();
    const bool left = x < 5, right = x >= bounds.width() - 5;
    const bool top = y < 5, bottom = y >= bounds.height() - 5;
    if (top && left)
        return 1;
    if (top && right)
        return 3;
    if (bottom && right)
        return 5;
    if (bottom && left)
        return 7;
    if (top)
        return 2;
    if (right)
        return 4;
    if (bottom)
        return 6;
    if (left)
        return 8;
    return 0;
}

QWidget *LayoutHitTest(QWidget &container, const QPoint &globalPoint, int &zone)
{
    zone = 0;
    const QList<QWidget *> children = container.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QWidget *child = *it;
        if (child->isHidden() || child->isWindow())
            continue;
        const QRect bounds(container.mapToGlobal(child->pos()), child->size());
        if (!bounds.contains(globalPoint))
            continue;
        if (qobject_cast<QGroupBox *>(child)) {
            int inner = 0;
            if (QWidget *found = LayoutHitTest(*child, globalPoint, inner)) {
                zone = inner;
                return found;
            }
        }
        zone = LayoutDragZone(bounds, globalPoint);
        return child;
    }
    return nullptr;
}

QRect LayoutDragBounds(int zone, const QRect &start, const QRect &current, int dx, int dy, int gridStep)
{
    int left = current.x(), top = current.y(), width = current.width(), height = current.height();
    const int step = qMax(1, gridStep);
    switch (zone) {
    case 0: left = start.x() + dx; top = start.y() + dy; break;
    case 1: left = start.x() + dx; top = start.y() + dy; width = start.width() - dx; height = start.height() - dy; break;
    case 2: top = start.y() + dy; height = start.height() - dy; break;
    case 3: top = start.y() + dy; width = start.width() + dx; height = start.height() - dy; break;
    case 4: width = start.width() + dx; break;
    case 5: width = start.width() + dx; height = start.height() + dy; break;
    case 6: height = start.height() + dy; break;
    case 7: left = start.x() + dx; width = start.width() - dx; height = start.height() + dy; break;
    case 8: left = start.x() + dx; width = start.width() - dx; break;
    default: break;
    }
    if (zone == 0) {
        left = left / step * step;
        top = top / step * step;
    } else {
        width = width / step * step;
        height = height / step * step;
    }
    return QRect(left, top, qMax(width, 10), qMax(height, 10));
}

std::vector<int> LayoutSaveOrder(const std::vector<TLayoutSaveItem> &items)
{
    std::vector<const TLayoutSaveItem *> sorted;
    sorted.reserve(items.size());
    for (const TLayoutSaveItem &item : items)
        sorted.push_back(&item);
    const auto key = [](const TLayoutSaveItem *i) {
        return i->Line ? std::make_tuple(0, 0, 0, i->Index) : std::make_tuple(1, i->Bounds.top(), i->Bounds.left(), i->Index);
    };
    std::stable_sort(sorted.begin(), sorted.end(), [&](const TLayoutSaveItem *a, const TLayoutSaveItem *b) { return key(a) < key(b); });
    std::vector<int> order;
    order.reserve(sorted.size());
    for (const TLayoutSaveItem *item : sorted)
        order.push_back(item->Index);
    return order;
}
