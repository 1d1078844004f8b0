#pragma once
// File-name patterns in the field values of taken-over files: parts of the
// file's path put into a field, each with a case letter (G upper case, K
// lower case, N first letter upper and the rest lower, O unchanged; any other
// letter gives an empty text). Names are found without regard to case.
//
//   {DATEI,s}            the full path          {DATEINAME,s}  the name without folder and extension
//   {DATEIENDUNG,s}      the extension          {PFAD,s}       the folder with its trailing "/"
//   {FILE,sss,lll,s}     lll characters of the full path from character sss (1-based, three digits each)
//   {FILENAME,sss,lll,s} the same on the file name
//   {PATH,xxx,s}         xxx > 0: the xxx-th folder below the root (nothing when it holds a "."),
//                        xxx <= 0: 000 the file name, -01 its folder, -02 the folder above
//
// A token that is not shaped as above stays as it stands.
#include <QString>
#include <functional>

QString ApplyCaseMode(const QString &text, QChar letter);

// Replaces the patterns of text for the file. A start, length or level that is
// no number is reported through onError with the pattern's name
// ("{File,sss,lll,s}", "{FileName,sss,lll,s}" or "{Path,xxx,s}") and read as 0.
QString EvalFileNamePattern(const QString &text, const QString &fileName,
                            const std::function<void(const QString &patternName)> &onError = {});
