#pragma once
// Readable test output for Qt strings.
#include "tests/qstringprinter.h"

#include <QString>
#include <ostream>

