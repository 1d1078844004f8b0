#include "platform/widgets/uierror.h"
#include "platform/runtime/exception.h"
#include <QtDebug>
#include <exception>

// Until the program's error sink is linked in, errors are written to the log.
void ReportCurrentUiException() noexcept
{
    try {
        throw;
    } catch (const EAbort &) {
        // silent by design
    } catch (const Exception &e) {
        qWarning().noquote() << "UI error:" << e.message();
    } catch (const std::exception &e) {
        qWarning().noquote() << "UI error:" << e.what();
    } catch (...) {
        qWarning() << "UI error: unknown exception";
    }
}
