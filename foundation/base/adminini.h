#pragma once
// The reader of admin.ini, the administration file that all users share: fills
// AdminCfg and FtiCfg with every key or its default (config.h) and notes the
// file in CurrCfg.AdminINI. A missing file gives the defaults and one line in
// the error log (not on the first run); a file that exists but cannot be read
// raises EInOutError. Garbage lines, binary bytes or very long values give the
// defaults for what cannot be read.
#include <QString>

bool ReadAdminIni(const QString &fileName);
