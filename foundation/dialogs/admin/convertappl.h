#pragma once
// The conversion of an application database of the older layout (BOOLEAN
// columns, command columns named with a point such as "Open.ApplExe") into
// the current one, started when ApplTable opens with a BOOLEAN CHANGEDIR
// (its host's ConvertApplDatabase). As for the document database: exclusive use
// throughout, the database steps in one transaction, DefField.fvl written
// beside and put in place after the commit.
class TDModul;
class QWidget;

// True when the user agreed and the database was converted.
bool ConvertApplicationDatabase(TDModul &dm, QWidget *parent = nullptr);
