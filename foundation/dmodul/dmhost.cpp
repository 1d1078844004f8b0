#include "foundation/dmodul/dmhost.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/msgdlgtypes.h"

#include <QThread>
#include <utility>

void TDataModuleHost::IdRetryWait(int milliseconds) { QThread::msleep(ulong(milliseconds)); }

int TDataModuleHost::ShowRecordEditor(int, TDataSet &) { return mrCancel; }

void TDataModuleHost::ApplyRecordEditorToDoLists(const QStringList &, const QStringList &, const QStringList &,
                                                 const QStringList &)
{
}

bool TDataModuleHost::SetupCadFromAssistant(const QString &, const QString &) { return false; }

bool TDataModuleHost::FtiBuildProgress(int, int, const QString &) { return true; }

TDataModuleHostScope::TDataModuleHostScope(TDModul &dm, TDataModuleHost &host)
    : m_dm(dm), m_previous(std::exchange(dm.m_host, &host))
{
}

TDataModuleHostScope::~TDataModuleHostScope() { m_dm.m_host = m_previous; }

TDataModuleHostOverride::TDataModuleHostOverride(TDModul &dm) : m_inner(dm.Host()), m_installed(dm, *this) {}

TDataModuleHostOverride::~TDataModuleHostOverride() = default;

TDataModuleHost &TDModul::Host() const
{
    static TDataModuleHost withoutWindow;
    return m_host ? *m_host : withoutWindow;
}
