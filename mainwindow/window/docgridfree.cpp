#include "mainwindow/window/docgridfree.h"
#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/widgets/uierror.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Label and field of each text, left column then right column; the notes
// take the panel's lower part.
struct TPanelText
{
    const char *Label;
    const char *Field;
};
const TPanelText leftTexts[] = {{"Nummer", "NUMBER"}, {"Projekt", "PROJECT"}, {"Dok.-Typ", "APPLNAME"},
                                {"Erstellt", "CREATEDATE"}, {"D,V", "DV"}};
const TPanelText rightTexts[] = {{"Name", "NAME"}, {"Gruppe", "CATEGORY"}, {"Besitzer", "USERNAME"},
                                 {"Bearbeitet", "EDITDATE"}, {"Datei", "FILENAME"}};
const TPanelText notes{"Notizen", "NOTE"};
constexpr int lineHeight = 22, labelWidth = 72, margin = 8;

} // namespace

class TDocGridFree::Link : public TDataLink
{
public:
    explicit Link(TDocGridFree &view) : m_view(view) { VisualControl = true; }

protected:
    void ActiveChanged() override { changed(); }
    void DataSetChanged() override { changed(); }
    void RecordChanged(TField *) override { changed(); }

private:
    void changed()
    {
        m_view.syncScrollBar();
        m_view.update();
    }
    TDocGridFree &m_view;
};

TDocGridFree::TDocGridFree(QWidget *parent) : QWidget(parent), m_link(std::make_unique<Link>(*this))
{
    setObjectName(QStringLiteral("DocGridFree"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (m_syncing || !Bound())
            return;
        GuardedCall([&] { moveBy(value - (m_link->DataSet()->RecNo() - 1)); });
    });
}

TDocGridFree::~TDocGridFree() = default;

void TDocGridFree::SetDataSource(TDataSource *source)
{
    m_link->setDataSource(source);
    resizeEvent(nullptr);
    syncScrollBar();
    update();
}

TDataSource *TDocGridFree::DataSource() const { return m_link->DataSource(); }

bool TDocGridFree::Bound() const { return m_link->Active() && m_link->DataSet(); }

int TDocGridFree::PanelCount() const { return Bound() ? m_link->RecordCount() : 0; }

QRect TDocGridFree::panelRect(int panel) const
{
    const int width = qMin(PanelWidth, qMax(0, m_scrollBar->x() - 2 * margin));
    return QRect(margin, margin + panel * (PanelHeight + margin), width, PanelHeight);
}

int TDocGridFree::PanelAt(const QPoint &point) const
{
    for (int i = 0; i < PanelCount(); ++i)
        if (panelRect(i).contains(point))
            return i;
    return -1;
}

QList<QPair<QString, QString>> TDocGridFree::PanelTexts(int panel) const
{
    QList<QPair<QString, QString>> texts;
    if (panel < 0 || panel >= PanelCount())
        return texts;
    TDataLink &link = *m_link;
    const int active = link.ActiveRecord();
    link.setActiveRecord(panel);
    const auto restore = qScopeGuard([&] { link.setActiveRecord(active); });
    const auto add = [&](const TPanelText &t) {
        const TField *field = link.DataSet()->FindField(QLatin1String(t.Field));
        texts.append({QString::fromUtf8(t.Label), field ? field->DisplayText() : QString()});
    };
    for (const TPanelText &t : leftTexts)
        add(t);
    for (const TPanelText &t : rightTexts)
        add(t);
    add(notes);
    return texts;
}

void TDocGridFree::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (!Bound())
        return;
    const int current = m_link->ActiveRecord();
    const QFontMetrics metrics(font());
    for (int i = 0; i < PanelCount(); ++i) {
        const QRect r = panelRect(i);
        p.fillRect(r, palette().color(QPalette::Base));
        p.setPen(i == current ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        if (i == current)
            p.drawRect(r.adjusted(1, 1, -2, -2));
        const QList<QPair<QString, QString>> texts = PanelTexts(i);
        const int half = r.width() / 2;
        const auto drawText = [&](int x, int y, int width, const QPair<QString, QString> &t) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(QRect(x, y, labelWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, t.first);
            const QRect box(x + labelWidth, y + 1, width - labelWidth - margin, lineHeight - 2);
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(box.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(QPalette::Text));
            p.drawText(box.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       metrics.elidedText(t.second, Qt::ElideRight, box.width() - 6));
        };
        const int rows = int(std::size(leftTexts));
        for (int k = 0; k < rows; ++k) {
            drawText(r.left() + margin, r.top() + margin + k * lineHeight, half, texts.at(k));
            drawText(r.left() + half, r.top() + margin + k * lineHeight, half - margin, texts.at(rows + k));
        }
        const int notesTop = r.top() + margin + rows * lineHeight + 4;
        const QPair<QString, QString> &note = texts.constLast();
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(r.left() + margin, notesTop, labelWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, note.first);
        const QRect memo(r.left() + margin + labelWidth, notesTop + 1, r.width() - 2 * margin - labelWidth,
                         r.bottom() - margin - notesTop);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(memo.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(memo.adjusted(3, 2, -3, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, note.second);
    }
}

void TDocGridFree::resizeEvent(QResizeEvent *)
{
    const int width = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(this->width() - width, 0, width, height());
    // As many records in the link's window as panels fit (at least one).
    m_link->setBufferCount(qMax(1, (height() - margin) / (PanelHeight + margin) + 1));
    update();
}

void TDocGridFree::syncScrollBar()
{
    QScopedValueRollback syncing(m_syncing, true);
    if (!Bound()) {
        m_scrollBar->setRange(0, 0);
        return;
    }
    const TDataSet &set = *m_link->DataSet();
    m_scrollBar->setRange(0, qMax(0, set.RecordCount() - 1));
    m_scrollBar->setPageStep(qMax(1, PanelCount()));
    m_scrollBar->setValue(qMax(0, set.RecNo() - 1));
}

void TDocGridFree::moveBy(int distance)
{
    if (Bound() && distance != 0)
        m_link->DataSet()->MoveBy(distance);
}

void TDocGridFree::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    const int panel = PanelAt(event->position().toPoint());
    if (panel >= 0)
        GuardedCall([&] { moveBy(panel - m_link->ActiveRecord()); });
}

void TDocGridFree::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (PanelAt(event->position().toPoint()) >= 0 && OnDblClick)
        GuardedCall([&] { OnDblClick(); });
}

void TDocGridFree::keyPressEvent(QKeyEvent *event)
{
    int distance = 0;
    switch (event->key()) {
    case Qt::Key_Up: distance = -1; break;
    case Qt::Key_Down: distance = 1; break;
    case Qt::Key_PageUp: distance = -qMax(1, PanelCount()); break;
    case Qt::Key_PageDown: distance = qMax(1, PanelCount()); break;
    case Qt::Key_Home: distance = Bound() ? 1 - m_link->DataSet()->RecNo() : 0; break;
    case Qt::Key_End: distance = Bound() ? m_link->DataSet()->RecordCount() - m_link->DataSet()->RecNo() : 0; break;
    default: QWidget::keyPressEvent(event); return;
    }
    GuardedCall([&] { moveBy(distance); });
}

void TDocGridFree::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        GuardedCall([&] { moveBy(-steps); });
}
