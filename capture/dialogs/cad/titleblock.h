#pragma once
// Title blocks of drawings: a template copied into the temporary folder with
// the current document's field values in place of its placeholders, a DXF
// file for AutoCAD and a CDL command file for MegaCAD (the line rules are in
// titleblocklines.h). The output keeps the template's encoding and line
// breaks.
#include <QString>

class TDataSet;

// The template's path: a relative name (also with backslashes, as
// "TEMPLATE\ZNGKOPF.DXF") lies in the common files folder.
QString TitleBlockTemplatePath(const QString &templateFile);
// The output file: TempPath + the template's file name.
QString TitleBlockOutputPath(const QString &templateFile);
// The field's value in the current row of documents: empty for a missing
// field; "CreateDate" and "EditDate" as a date only (empty when it is no date).
QString TitleBlockFieldValue(TDataSet &documents, const QString &fieldName);

// Write the title block and return the output file's name (also when the
// template is missing: then 'Schriftkopf-Vorlage "<t>" nicht gefunden!' was
// shown and nothing written). File errors raise EInOutError.
QString DxfCreateFrame(TDataSet &documents, const QString &templateFile);
QString MegaCreateFrame(TDataSet &documents, const QString &templateFile);
