#pragma once
// The letters that fold alike (sqlitefuncs.cpp): the searches without case
// find the forms of a letter in a table of the code points that fold to
// something else, made at the first search from the runs of code points
// that hold every such one in Qt's tables. The runs are a fixed list; the
// tests hold every code point outside them to folding to itself.

// Whether c lies in one of the runs the table is made from.
bool foldFormsScanned(char32_t c);
