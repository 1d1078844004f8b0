#pragma once
// The mail viewer "EMail-Betrachter": a mail document stored as ".txt" or
// ".htm" (see maildoc.h), or kept as it came (".eml", shown by its text or
// HTML body), with its sender, recipient, subject and date in a header panel
// above the mail in the HTML viewer.
#include "capture/dialogs/mail/mailheader.h"

#include <QDialog>
#include <QString>
#include <memory>

class ThtmlPane;
class QLabel;
class QTemporaryFile;
class QWidget;
class TuxBarManager;
class TuxBarButton;

class TFormEMail : public QDialog
{
public:
    explicit TFormEMail(QWidget *parent = nullptr);
    ~TFormEMail() override;

    QString MailTo, MailFrom, MailSubject, MailDate;
    QString Verb;
    QString MailFileName;
    QChar ViewKind = u'h';

    ThtmlPane *htmlPane = nullptr;
    QWidget *PanelHeader = nullptr;
    QLabel *LabelFromVal = nullptr;
    QLabel *LabelToVal = nullptr;
    QLabel *LabelSubjectVal = nullptr;
    QLabel *LabelDateVal = nullptr;
    TuxBarButton *ShowHeaderItem = nullptr;
    TuxBarButton *WordWrapItem = nullptr;

    // Loads MailFileName: the kind by its extension, the header, the mail.
    void FormShow();
    void ShowMailHeader();
    // Copies the mail file to a name the user chooses.
    void FileSaveAsItemClick();
    void FormatFontClick();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildBars();
    void layoutClient();
    void readSettings();
    void writeSettings();
    // The file shown: MailFileName, or the body of an ".eml" made once.
    QString shownFile();
    std::unique_ptr<QTemporaryFile> m_converted;
    QString m_convertedFrom;
    TuxBarManager *m_barManager = nullptr;
    QWidget *m_client = nullptr;
    bool m_shown = false;
};

// Shows a mail document modally (the executor's mail viewer).
void ShowMailViewer(const QString &fileName, const QString &verb);
