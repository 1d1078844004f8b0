// libFuzzer target: a field-description file ("document.fld") of arbitrary
// bytes loaded, every description asked for, written back and read again: the
// file written must give the same fields.
#include "foundation/fuzz/fuzzsetup.h"
#include "foundation/base/qvdbfields.h"
#include "platform/runtime/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzFolder();
    const QString path = writeFuzzFile(QStringLiteral("document.fld"), data, size);
    if (path.isEmpty())
        return 0;
    try {
        TQvDBFields fields;
        if (!fields.LoadFromFile(path))
            return 0;
        for (int i = 0; i < fields.Count(); ++i) {
            const TQvDBField *f = fields.Items(i);
            (void)EditStyleCaption(f->EditStyle);
            (void)IsValidEditStyle(f->EditStyle);
            if (fields.GetDBField(f->FieldName) == nullptr)
                __builtin_trap(); // a loaded field must be found by its name
            (void)fields.GetFieldCaption(f->FieldName);
        }
        const QString copy = fuzzFolder() + QStringLiteral("copy.fld");
        fields.SaveToFile(copy);
        TQvDBFields again;
        if (!again.LoadFromFile(copy))
            __builtin_trap(); // the file just written must be there
        if (again.Count() != fields.Count())
            __builtin_trap(); // every description must survive writing
        for (int i = 0; i < fields.Count(); ++i) {
            const TQvDBField *a = fields.Items(i), *b = again.Items(i);
            if (a->FieldName != b->FieldName || a->EditStyle != b->EditStyle || a->DBEditTabSh != b->DBEditTabSh
                || a->Visible != b->Visible || a->ShowInSearchMenu != b->ShowInSearchMenu)
                __builtin_trap();
        }
        if (fields.Count() > 0)
            fields.DeleteDBField(fields.Items(0)->FieldName);
    } catch (const Exception &) {
    }
    return 0;
}
