#pragma once
// Dataset filters: "(NAME = 'Müller*') AND NOT (STATE <> 'offen')" turned into a
// WHERE condition whose values are bound parameters, never SQL text.
//   terms:     field op value, value op field, field op field
//   ops:       = <> != < > <= >=, IS [NOT] NULL
//   values:    'text' ('' for a quote), numbers, NULL
//   fields:    NAME, [NAME WITH BLANKS], "NAME"
//   'abc*':    compared with = or <>, a trailing * matches every text that
//              begins with abc (unless foNoPartialCompare)
//   foCaseInsensitive compares texts without regard to case.
#include "platform/db/fieldtypes.h"
#include "platform/runtime/variant.h"
#include <QList>
#include <QString>

struct TFilterSql
{
    QString where;            // SQL condition with "?" markers; empty for an empty filter
    QList<Variant> params;    // values of the markers in order
};

// Raises EDatabaseError for a malformed filter or an unknown field.
TFilterSql FilterToSql(const QString &filter, const TFieldDefs &fields, int options);
