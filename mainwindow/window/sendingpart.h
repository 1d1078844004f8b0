#pragma once
// Sending documents, a part of the main window: the document menu's send
// commands (to a file, into a folder, onto a removable medium, by mail). The
// window makes it and registers its commands through it.
#include "mainwindow/window/commandtable.h"

#include <QString>
#include <QStringList>
#include <functional>

class TDModul;
class TFormMain;

class TSendingPart
{
public:
    explicit TSendingPart(TFormMain &window);
    ~TSendingPart();
    TSendingPart(const TSendingPart &) = delete;
    TSendingPart &operator=(const TSendingPart &) = delete;


    void ActDocSendToExecute();
    void ActDocSendToDiskExecute();
    // The current document to a file the user chooses.
    void SendDocumentToFile();
    // The selected documents into a folder ("" the user chooses one).
    void SendDocumentsToFolder(const QString &folder);
    void ActDocSendToEMailExecute();
    // The temporary file of an internal text for sending: the expanded default
    // file name (else the DOCID), unique in the temporary folder, ".txt".
    QString SaveInternalTextForSending();

private:
    TFormMain &m_window;
    TDModul &m_dm;
};
