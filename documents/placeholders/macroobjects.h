#pragma once
// The data objects of placeholders: document and document-type fields, the
// source and destination files, program and system paths, admin.ini values,
// private variables and characters.
#include "documents/placeholders/macroexpand.h"

// Computes the value of a data object into value (modifier applied); false when
// the object is no data object.
bool ExpandDataObject(const TMacroCall &call, QString &value);
