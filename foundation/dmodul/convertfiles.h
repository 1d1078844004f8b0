#pragma once
// The description and layout files a conversion of the document database
// (the field defaults of the application database) writes beside the old ones before its commit ("<file>.qvnew") and puts in
// place after it. An opening of the document query that finds such files (a
// program that died between the two) puts them in place when DOCUMENT has
// no DocImage any more (the conversion was committed) and removes them
// otherwise.
#include <QString>

class TDModul;

inline QString ConversionFileSuffix() { return QStringLiteral(".qvnew"); }

// Puts every "<file>.qvnew" of the document database folder in place of
// <file>; false when one could not be renamed.
bool PlaceConvertedFiles(const QString &folder);
// The opening's part: settles files a killed conversion left.
void FinishDocumentConversionFiles(TDModul &dm);
// The same for the application database folder (DefField.fvl), whose
// conversion was committed when CHANGEDIR is no BOOLEAN column any more.
void FinishApplicationConversionFiles(const QString &folder, bool committed);
