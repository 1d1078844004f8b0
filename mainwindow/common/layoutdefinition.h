#pragma once
// Writing layout entries: the template of one entry from its type, its field
// (or caption) and its position, with the control kind chosen afresh from the
// field's description; and bringing a whole layout file up to date after the
// field descriptions changed.
#include <QString>

class TQvDBFields;

// position: left, top, width and height as written, joined by commas; text:
// the field name for field types (1 to 499), else the caption. Empty when a
// field type's field has no visible description (or an edit style without a
// control kind).
QString BuildLayoutDefinition(const TQvDBFields &fields, int type, const QString &text, const QString &position,
                              bool onSearchPanel, bool transparent);

// Rewrites every field-bound entry (types 1 to 499) of every container section
// from the field descriptions; entries of fields without a visible description
// are removed, all others kept as they stand. A missing file is logged
// ("UpdateLayoutFile: Layoutdatei nicht gefunden"); false then.
bool UpdateLayoutFile(const QString &fileName, const TQvDBFields &fields);
