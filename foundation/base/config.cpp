#include "foundation/base/config.h"

TAdminCfgRec::TAdminCfgRec()
    : DefaultFileName(QStringLiteral("{Doc:Name,Validate}")),
      DocVersFileName(QStringLiteral(
          "{Doc:FileName,FilePath}{Doc:FileName,Name}_Vers{DocVers:DocVers}.{Doc:FileName,FileExt}")),
      DefaultDocNumber(QStringLiteral("{Doc:DocID}")),
      BrowserEditClass(QStringLiteral("Edit")),
      FieldSubject(QStringLiteral("Name")),
      MailClient(QStringLiteral("MAPI"))
{
    DirWatchDirList.SetSorted(true);
    DirWatchDirList.SetDuplicates(dupIgnore);
    // Folder names keep their case: "Akten/" and "akten/" are two folders.
    DirWatchDirList.SetCaseSensitive(true);
}

TCurrConfigRec CurrCfg;
TDefaultCfgRec DefaultCfg;
TCfgRec Cfg;
TFtiCfgRec FtiCfg;
TAdminCfgRec AdminCfg;
