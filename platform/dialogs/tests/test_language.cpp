// Qt's own texts in German on a machine without a German locale: the test
// program starts itself again under LANG=C, where the second program installs
// the language and shows Qt's file dialog and a calendar. Their pictures are
// kept in <build>/platform/dialogs/screenshots.
#include "platform/dialogs/language.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const char *const ChildVariable = "QV_LANGUAGE_SHOTS";

QStringList textsOf(QWidget *w)
{
    QStringList texts;
    for (QLabel *l : w->findChildren<QLabel *>())
        texts << l->text();
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        texts << b->text();
    for (QString &t : texts)
        t.remove(u'&');   // the accelerator marks
    return texts;
}

} // namespace

// The second program: LANG=C, the language installed, the dialogs shown.
TEST(LanguageChild, FileDialogAndCalendar)
{
    const QString shots = qEnvironmentVariable(ChildVariable);
    if (shots.isEmpty())
        GTEST_SKIP() << "run by Language.QtsTextsAreGermanUnderTheCLocale";
    ASSERT_EQ(QLocale::system().language(), QLocale::C);
    ASSERT_EQ(UseGermanLanguage(*qApp), QString());

    QFileDialog dialog(nullptr, QStringLiteral("Datei öffnen"), QDir::tempPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.resize(600, 400);
    dialog.show();
    QApplication::processEvents();
    const QStringList texts = textsOf(&dialog);
    for (const char *expected : {"Suchen in:", "Dateiname:", "Abbrechen"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << ": " << texts.join(u'|').toStdString();
    for (const char *english : {"Look in:", "File name:", "Cancel"})
        EXPECT_FALSE(texts.contains(QString::fromUtf8(english))) << english;
    EXPECT_TRUE(dialog.grab().save(shots + QStringLiteral("/file_dialog_german.png")));

    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2026, 12, 14));
    calendar.resize(320, 220);
    calendar.show();
    QApplication::processEvents();
    auto *month = calendar.findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_TRUE(month);
    EXPECT_EQ(month->text(), QStringLiteral("Dezember"));
    EXPECT_EQ(calendar.firstDayOfWeek(), Qt::Monday);
    auto *days = calendar.findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_TRUE(days);
    QStringList header;
    for (int c = 0; c < days->model()->columnCount(); ++c)
        header << days->model()->data(days->model()->index(0, c)).toString();
    EXPECT_TRUE(header.contains(QStringLiteral("Mo.")) && header.contains(QStringLiteral("Di."))) << header.join(u' ').toStdString();
    EXPECT_EQ(header.value(1), QStringLiteral("Mo.")) << "the week starts on Monday";
    EXPECT_TRUE(calendar.grab().save(shots + QStringLiteral("/calendar_german.png")));
}

TEST(Language, QtsTextsAreGermanUnderTheCLocale)
{
    const QString shots = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(shots);
    for (const char *name : {"/file_dialog_german.png", "/calendar_german.png"})
        QFile::remove(shots + QLatin1String(name));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QString::fromLatin1(ChildVariable), shots);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LanguageChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    for (const char *name : {"/file_dialog_german.png", "/calendar_german.png"})
        EXPECT_TRUE(QFile::exists(shots + QLatin1String(name))) << name;
}

TEST(Language, TheLocaleOfNewWidgetsIsGerman)
{
    const QLocale before;
    ASSERT_EQ(UseGermanLanguage(*qApp), QString());
    QWidget w;
    EXPECT_EQ(w.locale().language(), QLocale::German);
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), QStringLiteral("1.234,5"));
    QLocale::setDefault(before);
}
