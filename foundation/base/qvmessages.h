#pragma once
// Questions and notices that several places of the program ask in the same
// words. Each shows the standard message dialog and returns the button that
// closed it (mrYes, mrNo, ...); what the answer means is the caller's business.
#include <QString>

int AskTakeOverWatchedFiles();
int ShowIndexUpdateRunning();
int AskAssignDocType(const QString &documentName, const QString &docTypeName);
int AskRetryKeyValue(const QString &keyName, const QString &reason);
int WarnFileCopyMoveFailed(const QString &fileName);
int AskRenameInvalidFileName(const QString &fileName, const QString &validFileName);
