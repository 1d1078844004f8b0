#pragma once
// The scanner access library (SANE), loaded at run time: the program runs
// without it and reports its absence where a scan is asked for.
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QString>

namespace shell {

// The entry points of libsane, bound once per process.
struct SaneApi
{
    SANE_Status (*init)(SANE_Int *, SANE_Auth_Callback) = nullptr;
    void (*exit)() = nullptr;
    SANE_Status (*getDevices)(const SANE_Device ***, SANE_Bool) = nullptr;
    SANE_Status (*open)(SANE_String_Const, SANE_Handle *) = nullptr;
    void (*close)(SANE_Handle) = nullptr;
    const SANE_Option_Descriptor *(*getOptionDescriptor)(SANE_Handle, SANE_Int) = nullptr;
    SANE_Status (*controlOption)(SANE_Handle, SANE_Int, SANE_Action, void *, SANE_Int *) = nullptr;
    SANE_Status (*getParameters)(SANE_Handle, SANE_Parameters *) = nullptr;
    SANE_Status (*start)(SANE_Handle) = nullptr;
    SANE_Status (*read)(SANE_Handle, SANE_Byte *, SANE_Int, SANE_Int *) = nullptr;
    void (*cancel)(SANE_Handle) = nullptr;
};

// The library's file name: "libsane.so.1" unless a test names another one.
QString saneLibraryName();
void setSaneLibraryName(const QString &name);

// The bound entry points, or nullptr when the library or one of its entry
// points is missing. A library once loaded stays loaded (its back-ends load
// further libraries that must not be pulled away under a running scan).
const SaneApi *loadSane();

} // namespace shell
