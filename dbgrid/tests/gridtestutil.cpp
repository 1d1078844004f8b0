#include "gridtestutil.h"

#include "platform/db/dataset.h"
#include "platform/shell/desktop.h"
#include "treelist/tree/tllayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

void createDocs(TDatabase &db, int count, const std::function<QString(int)> &typOf)
{
    db.execute(QStringList{"CREATE TABLE DOCS (", "  ID INTEGER NOT NULL,", "  TYP CHAR(20),", "  NAME CHAR(40),",
                           "  NOTE BLOB(240,1),", "  PIC BLOB(240,0),", "  PRIMARY KEY (ID))"});
    db.StartTransaction();
    for (int id = 1; id <= count; ++id) {
        const QString typ = typOf ? typOf(id) : QStringLiteral("T%1").arg(id % 3);
        db.execute("INSERT INTO DOCS (ID, TYP, NAME) VALUES (:ID, :TYP, :NAME)",
                   {{"ID", id},
                    {"TYP", typ.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(typ)},
                    {"NAME", QStringLiteral("Dok%1").arg(id)}});
    }
    db.Commit();
}

int keyOf(TuxTreeListNode *node)
{
    auto *n = dynamic_cast<TuxDBGridNode *>(node);
    return n && !n->KeyValue.isEmptyOrNull() ? n->KeyValue.toInt() : -1;
}

TRect GridTest::headerRect(TuxTreeListColumn *column)
{
    TuxTreeListDrawInfo info;
    m_grid->CalcDrawInfo(info);
    for (const TuxTreeListDrawHeader &h : info.Headers)
        if (h.AbsoluteIndex == column->GetIndex())
            return h.HeaderRect;
    return TRect();
}

void GridTest::closeGrid()
{
    m_grid.reset();
    m_source.reset();
    m_query.reset();
}

void GridTest::TearDown()
{
    closeGrid();
    DbTest::TearDown();
}

void GridTest::setRowsArea(int rows)
{
    m_grid->resize(400, 300);
    m_grid->LayoutChanged();
    for (int i = 0; i < 3; ++i) {
        const int want = rows * m_grid->DefaultRowHeight();
        const int have = m_grid->GetRowsAreaRect().Height();
        if (have == want)
            break;
        m_grid->resize(400, m_grid->height() + want - have);
        m_grid->LayoutChanged();
    }
}

void GridTest::openGrid(int rows, const std::function<void(TuxDBGrid &)> &setup)
{
    m_query = std::make_unique<TQuery>(&db());
    m_query->SQL << "SELECT * FROM DOCS ORDER BY ID";
    m_query->RequestLive = true;
    m_source = std::make_unique<TDataSource>(m_query.get());
    m_grid = makeGrid();
    m_grid->ControlName = "Grid1";
    m_grid->setObjectName("Grid1");
    for (const char *name : {"ID", "TYP", "NAME"}) {
        auto *c = m_grid->CreateColumn<TuxDBGridColumn>();
        c->SetFieldName(QString::fromLatin1(name));
        c->SetCaption(QString::fromLatin1(name) == "TYP" ? QStringLiteral("Typ") : QString::fromLatin1(name));
        if (QString::fromLatin1(name) == "TYP")
            m_typ = c;
    }
    m_grid->SetKeyField("ID");
    setRowsArea(rows);
    if (setup)
        setup(*m_grid);
    m_grid->SetDataSource(m_source.get());
    m_query->Open();
    setRowsArea(rows);
}

QList<int> GridTest::rootKeys()
{
    QList<int> out;
    for (TuxTreeListNode *n : m_grid->RootNodes())
        out << keyOf(n);
    return out;
}

QList<int> GridTest::recordKeys()
{
    QList<int> out;
    std::function<void(TuxTreeListNode *)> walk = [&](TuxTreeListNode *n) {
        if (!n->HasChildren()) {
            out << keyOf(n);
            return;
        }
        for (int i = 0; i < n->GetCount(); ++i)
            walk(n->GetItem(i));
    };
    for (TuxTreeListNode *n : m_grid->RootNodes())
        walk(n);
    return out;
}

QList<int> GridTest::selectedIds()
{
    // The query is ordered by ID: a bookmark's first order value is the ID.
    QList<int> out;
    for (const auto &e : m_grid->SelectionList()) {
        QList<Variant> order;
        QString identity;
        if (!e.bookmark.isEmpty() && SplitBookmark(e.bookmark, order, identity) && !order.isEmpty())
            out << order.first().toInt();
        else
            out << keyOf(e.node);
    }
    return out;
}

QStringList GridTest::groupSummary()
{
    QStringList out;
    for (TuxTreeListNode *n : m_grid->RootNodes()) {
        auto *g = static_cast<TuxDBGridNode *>(n);
        out << (g->GroupValue().isEmptyOrNull() ? QStringLiteral("Null") : g->GroupValue().toString())
                   + QStringLiteral(" (%1)").arg(n->GetCount());
    }
    return out;
}

void expectLooksLike(const QImage &image, const QString &name)
{
    const QString path = qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/dbgrid/tests/data/") + name
                         + QStringLiteral(".png");
    if (qEnvironmentVariable("QV_UPDATE_REFERENCES") == QLatin1String("1")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(image.save(path)) << path.toStdString();
        return;
    }
    QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "no reference " << path.toStdString();
    const QImage a = image.convertToFormat(QImage::Format_RGB32);
    const QImage b = reference.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(a.size(), b.size()) << name.toStdString();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 40 || std::abs(qGreen(p) - qGreen(q)) > 40
                || std::abs(qBlue(p) - qBlue(q)) > 40)
                ++differing;
        }
    EXPECT_LE(differing, a.width() * a.height() / 200) << name.toStdString() << ": " << differing << " pixels differ";
}

QString readFileText(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

QList<QStringList> pythonRows(const QString &python, const QString &script, const QString &fileName, int timeoutMs)
{
    bool ok = false;
    const QString out = shell::runForOutput(python, {"-c", script, fileName}, timeoutMs, &ok);
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(out.toUtf8()).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}
