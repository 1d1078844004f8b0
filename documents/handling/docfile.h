#pragma once
// Creating a new document's file: the document row of the data module's
// document query is posted (which gives it its number and resolves an
// automatic file name) and its file is made from the template of the row or of
// its document type.
class TDModul;

// Posts the new document and creates its file. True when the file exists (or
// no template asked for one) for a file type; false for other types, when the
// asked template could not be found and when the file could not be made.
bool CreateDocumentFile(TDModul &dm);
// The same on the program's data module.
bool CreateDocumentFile();
