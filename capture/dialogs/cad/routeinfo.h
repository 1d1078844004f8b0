#pragma once
// The route-information batch ("Trassenauskunft"): a changed drawing is
// plotted by AutoCAD's plot routine "autoplot" and its plots become, or
// update, documents carrying the drawing's field values, the attributes of
// their index files and a word file for the full-text index.
//
// AutoCAD is reached over a conversation (service "acad", topic "System");
// its automation object does not exist here: without a program answering
// the conversation the run ends with the automation's message and LogAbort
// records it. The plot routine writes, beside the drawing D, the plots
// <sheet>.pdf / <sheet>.dwf with their index files <sheet>.idx and last the
// message file D.autoplot listing the sheets (routeinfofiles.h).
#include "platform/runtime/stringlist.h"
#include <QList>
#include <QString>
#include <functional>

class TDModul;
class TInfoForm;

class TTrassenAuskunft
{
public:
    // Reads the options of the macro's private variables ("TodoUser",
    // "TimeOut", "OpenLogWindow", "CadVisible", "AddLogFile") and opens the
    // log window when asked to.
    explicit TTrassenAuskunft(TDModul &dm);
    ~TTrassenAuskunft();
    TTrassenAuskunft(const TTrassenAuskunft &) = delete;
    TTrassenAuskunft &operator=(const TTrassenAuskunft &) = delete;

    void SetDwgFileName(const QString &fileName);
    void Execute();
    void LogAbort(const QString &message);
    void Log(const QString &message, const QString &fileName = QString());
    void AddDocId(int id) { DocIds.append(id); }
    QString GetDocIdList() const;
    void CheckTimeOut(int seconds) const;

    QString MessageFileName() const;
    QString LogFileName() const;

    QString DwgFileName;
    int DwgDocId = 0;
    QString DwfApplName;
    QString PdfApplName;
    QString LogApplName;
    QString TodoUser;
    int TimeOut = 0;
    bool AddLogFile = false;
    bool CadVisible = true;
    QList<int> DocIds;
    QStringList PlotFiles;
    TStringList IndexValues;
    TStringList DwgValues;
    TStringList ImportValues;
    QString Words;

    // The conversation service and topic of the plotting program.
    static QString DefaultCadService;   // "acad"
    QString CadService = DefaultCadService;
    QString CadTopic = QStringLiteral("System");

private:
    void PlotDrawing();
    void waitForMessageFile(const std::function<bool()> &linkOpen);
    void ReadMessageFile();
    void ImportPlotFiles();
    void ImportPlotFile(const QString &plotFile, const QString &applName);
    int storeRouteDocument(const QString &file, const QString &applName, const TStringList &values,
                           const QString &nameSuffix, bool &found);
    void BuildImportValues();
    void SaveLogFile();
    void MarkProcessedDocuments();
    void setOptionalField(const QString &name, const std::function<void(class TField &)> &set);
    void showAllDocuments();

    TDModul &m_dm;
};

// The run of the macro function "traausmodifieddwg": create, set the
// drawing, execute; a failure is recorded by LogAbort and not passed on.
void TraAusModifiedDwg(TDModul &dm, const QString &drawingFile);

// The log window of every run, created on first demand (nullptr before).
TInfoForm *TraAusLogForm();
