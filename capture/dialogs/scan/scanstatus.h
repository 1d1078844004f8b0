#pragma once
// The German texts of the scanner library's status codes, from our own table
// (the library's texts depend on its build and language).
#include <QString>

QString ScanStatusText(int status);
