#pragma once
// The common setting of the foundation fuzz targets: an offscreen application,
// a private folder for the error log and the files the targets write, every
// question and error message answered without a window, and an expander whose
// data functions do nothing harmful.
#include <QString>

// Called once per process; returns the private folder (with trailing '/').
const QString &fuzzFolder();

// Empties the error log of the private folder: every run writes to it, and a
// long run would fill the disk.
void clearErrorLog();

// The file in the private folder, written with the input (the error log
// emptied first).
QString writeFuzzFile(const QString &name, const uint8_t *data, size_t size);

// Replaces every acting placeholder function (dialogs, files, programs, keys,
// conversations) by one that returns its argument, and lets no data object
// reach a dataset. With trap set, calling any of them stops the process: for
// access files, where only {Self:...} and {OS:...} may be expanded.
void installHarmlessExpander(bool trap);
