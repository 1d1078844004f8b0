#pragma once
// Readable GoogleTest output for Qt strings, for every test that compares them.
#include <QString>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
