#pragma once
// German texts for the messages of the database engines (SQLite, Firebird,
// Qt's drivers) about a statement: syntax errors, unknown columns and
// functions, violated constraints. The engine's own text stays beside it in
// the error's entries, for the error log.
#include <QString>

// The German message for an engine text; a general German message quoting
// the engine's text when it is none of the known kinds.
QString germanEngineMessage(const QString &engineText);
