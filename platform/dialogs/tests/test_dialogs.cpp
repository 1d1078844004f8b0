#include "platform/dialogs/dialogtesting.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(MessageDlg, GoesThroughTheHookWithCaptionsAndDefaults)
{
    DialogAnswerer dialogs({mrNo, mrRetry});
    EXPECT_EQ(MessageDlg("Wirklich?", mtConfirmation, {mbYes, mbNo}, 0), mrNo);
    EXPECT_EQ(MessageDlg("Fehlgeschlagen", mtError, {mbCancel, mbRetry, mbHelp}, 90006), mrRetry);
    ShowMessage("Fertig");
    ASSERT_EQ(dialogs.requests().size(), 3);
    const DialogRequest &q = dialogs.requests()[0];
    EXPECT_EQ(q.kind, DialogKind::MessageDialog);
    EXPECT_EQ(q.caption, QStringLiteral("Bestätigen"));
    EXPECT_EQ(q.defaultResult, mrYes);
    EXPECT_TRUE(q.buttons == (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_EQ(dialogs.requests()[1].caption, QStringLiteral("Fehler"));
    EXPECT_EQ(dialogs.requests()[1].helpContext, 90006);
    EXPECT_EQ(dialogs.requests()[1].defaultResult, mrRetry);
    EXPECT_EQ(dialogs.requests()[2].caption, ApplicationTitle());
    EXPECT_EQ(dialogs.texts(), QStringList({"Wirklich?", "Fehlgeschlagen", "Fertig"}));
    EXPECT_EQ(dialogs.unexpected(), 1);      // ShowMessage was not prepared for
}

TEST(BeforeDialog, PendingWorkEndsOnceBeforeTheNextDialogOfAnyKind)
{
    DialogAnswerer dialogs({mrOk, mrOk, mrOk});
    QStringList log;
    const int kept = CallBeforeNextDialog([&] { log << QStringLiteral("beendet vor: ") + dialogs.texts().join(u','); });
    const int forgotten = CallBeforeNextDialog([&] { log << QStringLiteral("vergessen"); });
    ForgetBeforeNextDialog(forgotten);
    ShowMessage("Erste");
    ShowMessage("Zweite");
    EXPECT_EQ(log, QStringList{QStringLiteral("beendet vor: ")});
    // A modal form counts as well; forgetting a ticket that ran is harmless.
    ForgetBeforeNextDialog(kept);
    CallBeforeNextDialog([&] { log << QStringLiteral("vor dem Formular"); });
    QDialog form;
    ShowModal(form);
    EXPECT_EQ(log.size(), 2);
    EXPECT_EQ(log.last(), QStringLiteral("vor dem Formular"));
}

TEST(MessageDlg, ApplicationMessageBoxFlags)
{
    struct Case { int flags; TMsgDlgType type; TMsgDlgButtons buttons; int defaultResult; };
    const Case cases[] = {
        {MB_OK, mtCustom, {mbOK}, IDOK},
        {MB_YESNO | MB_ICONQUESTION, mtConfirmation, {mbYes, mbNo}, IDYES},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, mtConfirmation, {mbYes, mbNo}, IDNO},
        {MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3, mtWarning, {mbYes, mbNo, mbCancel}, IDCANCEL},
        {MB_OKCANCEL | MB_ICONSTOP, mtError, {mbOK, mbCancel}, IDOK},
        {MB_RETRYCANCEL | MB_ICONINFORMATION, mtInformation, {mbRetry, mbCancel}, IDRETRY},
        {MB_ABORTRETRYIGNORE, mtCustom, {mbAbort, mbRetry, mbIgnore}, IDABORT},
    };
    for (const Case &c : cases) {
        DialogAnswerer dialogs({IDNO});
        EXPECT_EQ(ApplicationMessageBox("Text", "Titel", c.flags), IDNO);
        const DialogRequest &r = dialogs.requests().at(0);
        EXPECT_EQ(r.kind, DialogKind::MessageBox);
        EXPECT_EQ(r.caption, QStringLiteral("Titel"));
        EXPECT_EQ(r.type, c.type) << c.flags;
        EXPECT_TRUE(r.buttons == c.buttons) << c.flags;
        EXPECT_EQ(r.defaultResult, c.defaultResult) << c.flags;
    }
}

TEST(MessageDlg, RealDialogHasTheClassicButtonsAndHelpStaysOpen)
{
    QList<int> help;
    SetHelpHandler([&](int ctx) { help << ctx; });
    QStringList captions;
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Warnung"));
        const auto buttons = dlg->findChildren<QPushButton *>();
        for (auto *b : buttons)
            captions << b->text();
        buttons.last()->click();                  // Help: opens the topic, the dialog stays
        EXPECT_TRUE(dlg->isVisible());
        buttons[1]->click();                      // No
    });
    EXPECT_EQ(MessageDlg("Dateien übernehmen?", mtWarning, {mbHelp, mbCancel, mbNo, mbYes}, 4002), mrNo);
    SetHelpHandler({});
    EXPECT_EQ(captions, QStringList({"&Ja", "&Nein", "Abbrechen", "&Hilfe"}));
    EXPECT_EQ(help, QList<int>({4002}));
}

TEST(MessageDlg, RealDialogShowsOneAmpersandForTwo)
{
    const struct { const char *text; const char *shown; } cases[] = {
        {"Drag&&Drop-Operation:", "Drag&Drop-Operation:"},
        {"A && B &&&& C", "A & B && C"},
        {"Einzeln & bleibt, am Ende &", "Einzeln & bleibt, am Ende &"},
        {"&&&", "&&"},
    };
    for (const auto &c : cases) {
        QString shown;
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            for (auto *label : dlg->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    shown = label->text();
            dlg->findChildren<QPushButton *>().first()->click();
        });
        MessageDlg(QString::fromUtf8(c.text), mtInformation, {mbOK}, 0);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.text;
    }
}

TEST(ShowModal, FormsAreAnsweredAndFilledByTheTest)
{
    QDialog form;
    auto *edit = new QLineEdit(&form);
    DialogAnswerer dialogs;
    dialogs.answerWith([&](const DialogRequest &r) {
        EXPECT_EQ(r.kind, DialogKind::Modal);
        EXPECT_EQ(r.dialog, &form);
        edit->setText("eingegeben");
        return mrOk;
    });
    EXPECT_EQ(ShowModal(form), mrOk);
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(edit->text(), QStringLiteral("eingegeben"));
}

// A form smaller than its title is widened so that no window manager has to
// shorten the title; a wide form keeps its width.
TEST(ShowModal, SmallFormsAreWideEnoughForTheirTitle)
{
    const struct
    {
        const char *title;
        int width;
    } cases[] = {{"Drucken", 60}, {"Datenbank wird erstellt...", 120}, {"Kurz", 600}};
    for (const auto &c : cases) {
        QDialog form;
        form.setWindowTitle(QString::fromUtf8(c.title));
        new QLineEdit(&form);
        form.resize(c.width, 40);
        int shownWidth = 0;
        QTimer::singleShot(0, [&] {
            shownWidth = form.width();
            form.reject();
        });
        EXPECT_EQ(ShowModal(form), QDialog::Rejected);
        QFont bold = form.font();
        bold.setBold(true);
        EXPECT_GE(shownWidth, QFontMetrics(bold).horizontalAdvance(form.windowTitle()) + 100) << c.title;
        EXPECT_GE(shownWidth, c.width) << c.title;
    }
}

TEST(ErrorSink, CollectsErrorsButNotSilentAborts)
{
    ErrorRecorder errors;
    EXPECT_FALSE(Guarded([] { throw EConvertError("'x' ist kein gültiger Integerwert", 17); }));
    EXPECT_FALSE(Guarded([] { Abort(); }));
    EXPECT_FALSE(Guarded([] { throw std::runtime_error("kaputt"); }));
    EXPECT_FALSE(Guarded([] { throw 42; }));
    EXPECT_TRUE(Guarded([] {}));
    ASSERT_EQ(errors.entries().size(), 3);
    EXPECT_EQ(errors.entries()[0].helpContext, 17);
    EXPECT_EQ(errors.messages(),
              QStringList({"'x' ist kein gültiger Integerwert", "kaputt", "Unbekannter Fehler"}));
}

TEST(ErrorSink, WithoutRecorderTheErrorBecomesAnErrorBox)
{
    DialogAnswerer dialogs({mrOk});
    ReportError("Die Datei fehlt.", 12);
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(dialogs.requests()[0].type, mtError);
    EXPECT_EQ(dialogs.requests()[0].caption, QStringLiteral("Fehler"));
    EXPECT_EQ(dialogs.requests()[0].text, QStringLiteral("Die Datei fehlt."));
    EXPECT_EQ(dialogs.requests()[0].helpContext, 12);
}

TEST(Beep, IsRecordedInTests)
{
    DialogAnswerer dialogs;
    Beep();
    Beep();
    EXPECT_EQ(dialogs.beeps(), 2);
}

} // namespace
