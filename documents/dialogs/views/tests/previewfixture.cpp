#include "previewfixture.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/runtime/registry.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QVBoxLayout>

void PreviewTest::SetUp()
{
    DocTypesTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    createSideTables();
    SetRegistryFolder(folder() + QStringLiteral("registry"));
    RegistrySettingsKey = QStringLiteral("Software\\Quarvo Test\\Settings");
    for (const char *kind : {"G", "H", "P", "O", "K"}) {
        const QString type = QStringLiteral("Vorschau ") + QLatin1String(kind);
        addType(type, QStringLiteral("D"), QString());
        applExec(QStringLiteral("UPDATE APPL SET DOCPREVIEW = '%1' WHERE APPLNAME = '%2'").arg(QLatin1String(kind), type));
    }
    m_mainWindow.resize(800, 500);
    auto *layout = new QVBoxLayout(&m_mainWindow);
    m_splitter = new QSplitter(Qt::Horizontal, &m_mainWindow);
    layout->addWidget(m_splitter);
    m_splitter->addWidget(new QWidget);
    m_dockPanel = new QWidget;
    m_dockPanel->setObjectName(QStringLiteral("PanelDockingAtGrid"));
    m_splitter->addWidget(m_dockPanel);
    m_dockPanel->hide();
    m_mainWindow.show();
    // The tests of the floating window begin where a user left it floating.
    storeFloatingPlace();
}

void PreviewTest::TearDown()
{
    m_preview.reset();
    SetRegistryFolder(QString());
    DocTypesTest::TearDown();
}

void PreviewTest::addPreviewDocument(int docId, const QString &kind, const QString &fileName)
{
    addDocument(docId, QStringLiteral("Vorschau ") + kind, fileName);
}

void PreviewTest::gotoDocument(int docId)
{
    ASSERT_TRUE(dm().DokSQL.Locate(QStringLiteral("DOCID"), docId, {}));
}

TFormPreview &PreviewTest::preview()
{
    if (!m_preview)
        m_preview = std::make_unique<TFormPreview>(dm(), m_dockPanel, m_splitter, &m_mainWindow);
    return *m_preview;
}

void PreviewTest::storeFloatingPlace()
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(RegistrySettingsKey, true));
    reg.WriteInteger(QStringLiteral("FormOlePrev.Left"), 100);
    reg.WriteInteger(QStringLiteral("FormOlePrev.Top"), 100);
    reg.WriteInteger(QStringLiteral("FormOlePrev.Width"), 360);
    reg.WriteInteger(QStringLiteral("FormOlePrev.Height"), 480);
    reg.WriteBool(QStringLiteral("FormOlePrev.Floating"), true);
}

void PreviewTest::forgetPlace()
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(RegistrySettingsKey, true));
    for (const char *name : {"FormOlePrev.Left", "FormOlePrev.Top", "FormOlePrev.Width", "FormOlePrev.Height", "FormOlePrev.Floating"})
        reg.DeleteValue(QLatin1String(name));
}

void PreviewTest::restart()
{
    m_preview.reset();
    preview();
}

QString PreviewTest::makePdf(const QString &name)
{
    const QString file = folder() + name;
    QPdfWriter writer(file);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    p.setFont(font);
    p.drawText(60, 80, QStringLiteral("Vorschau Seite 1: Müller"));
    p.setPen(QPen(Qt::blue, 3));
    p.drawLine(60, 120, 500, 400);
    p.fillRect(QRect(100, 450, 300, 150), QColor(200, 40, 40));
    p.drawEllipse(QRect(300, 600, 200, 120));
    writer.newPage();
    p.drawText(60, 80, QStringLiteral("Seite 2"));
    p.end();
    return file;
}

qint64 peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}

bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}
