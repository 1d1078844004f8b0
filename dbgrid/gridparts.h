#pragma once
// Small helpers that the files of the grid and its columns share.
#include "dbgrid/dbgrid.h"
#include "platform/db/dataset.h"

#include <QString>

namespace gridparts {

inline TuxDBGridNode *gridNode(TuxTreeListNode *n) { return static_cast<TuxDBGridNode *>(n); }

// The dataset is being edited or appended to (or its keys set).
inline bool isEditingState(TDataSetState s) { return s == dsEdit || s == dsInsert || s == dsSetKey; }

// A text into a field as the user's typing puts it: through the field's
// OnSetText when it has one.
inline void setFieldText(TField *field, const QString &text)
{
    if (field->OnSetText)
        field->OnSetText(*field, text);
    else
        field->setAsString(text);
}

} // namespace gridparts
