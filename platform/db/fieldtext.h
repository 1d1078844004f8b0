#pragma once
// The text a field gives of a value that is not the current record's: what
// TField::AsString gives when the field holds that value (a number with the
// decimal comma, a date as dd.MM.yyyy with the time when it has one, ...).
// A grid that keeps a million records' numbers and dates makes their texts
// with it when they are shown, instead of keeping them.
#include "platform/db/field.h"

QString FieldTextOf(const TField &field, const Variant &value);
