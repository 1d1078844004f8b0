// libFuzzer target: dataset filters of arbitrary text over fields of every kind,
// with each option combination (the first byte).
#include "platform/db/dberrors.h"
#include "platform/db/filter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const TFieldDefs fields{{"ID", ftInteger, 0, true},    {"NAME", ftString, 40, false},
                                   {"BORN", ftDateTime, 0, false}, {"DAY", ftDate, 0, false},
                                   {"FLAG", ftBoolean, 0, false},  {"FEE", ftCurrency, 0, false},
                                   {"NOTE", ftMemo, 0, false},     {"NAME 2", ftString, 10, false}};
    const QString filter = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        const TFilterSql sql = FilterToSql(filter, fields, data[0] & 3);
        if (sql.where.isEmpty() && !sql.params.isEmpty())
            __builtin_trap(); // values bound without a condition
    } catch (const EDatabaseError &) {
    }
    return 0;
}
