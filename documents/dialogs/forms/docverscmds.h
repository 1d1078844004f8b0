#pragma once
// The commands on the archived versions of the current document, shared by
// the main window's version actions and the record editor's versions page.
// They act on the current row of the data module's version query
// (TDModul::QueryDocVers, opened for the current document).
class QString;
class QWidget;
class TDModul;
class TFormDeleteFileDlg;

// What the versions shown allow: open, edit and delete need a version; the
// preview also a document type whose preview is not switched off ("K").
struct TDocVersionStates
{
    bool open = false;
    bool preview = false;
    bool edit = false;
    bool remove = false;
};
TDocVersionStates DocVersionStates(TDModul &dm);

// Whether deleting a version is offered: not while the administrator forbids
// deleting documents ([Secure] HideDocDelete), except in administrator mode.
bool DocVersionDeleteOffered();

// Opens ("open") or previews ("preview") the current version with the
// program of its document's type; nothing without a version.
void OpenDocVersion(TDModul &dm, const QString &verb);

// The versions dialog over the current document: a new version of its file
// (newVersion) or the properties of the current version. The version list is
// read again afterwards, also when the dialog failed.
void EditDocVersion(TDModul &dm, bool newVersion, QWidget *parent);

// Asks in confirm whether the current version goes (and its file, into the
// trash); on Yes deletes it, writes the protocol line and reads the list
// again. False when nothing was deleted.
bool DeleteDocVersion(TDModul &dm, TFormDeleteFileDlg &confirm);
