#include "platform/widgets/uierror.h"
#include "platform/dialogs/errorsink.h"

void ReportCurrentUiException() noexcept
{
    try {
        HandleCurrentException();
    } catch (...) {
        // the sink itself failed: nothing more can be done inside an event handler
    }
}
