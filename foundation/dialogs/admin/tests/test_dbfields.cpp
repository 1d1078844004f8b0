// The field dialog over DOCUMENT on every driver: what it shows of built-in
// and own columns, the checks of a new column, adding, shrinking, renaming
// and deleting a column with its description, a caption-only change, and a
// change refused while another program is connected.
#include "dbfieldsfixture.h"
#include "foundation/dialogs/admin/dbfields.h"
#include "foundation/base/qvdbfields.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/dialogs/msgdlgtypes.h"
#include "foundation/base/globals.h"
#include "mainwindow/common/warten.h"
#include "tests/qstringprinter.h"
#include <QApplication>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <cstdio>

namespace {

const char *const ConnectedChildFolder = "QV_DBFIELDS_CHILD_FOLDER";
const char *const ConnectedChildDriver = "QV_DBFIELDS_CHILD_DRIVER";

int rowOf(const QListWidget &list, const QString &text)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->text() == text)
            return i;
    return -1;
}

void select(TFormDBFields &form, const QString &text)
{
    const int row = rowOf(*form.ListBoxFields, text);
    ASSERT_GE(row, 0) << text.toStdString();
    form.ListBoxFields->setCurrentRow(row);
}

// Fills the field page of a new column as a user types it.
void typeNewColumn(TFormDBFields &form, const QString &name, const QString &size, const QString &caption = "Kundennummer")
{
    form.BtnNewClick();
    form.EditFieldName->setText(name);
    form.EditFieldSize->setText(size);
    form.EditFieldCaption->setText(caption);
}

} // namespace

QV_DB_TEST_ON_ALL_DRIVERS(DbFieldsTest);

TEST_P(DbFieldsTest, BuiltInColumnsAreShownInBracketsAndLocked)
{
    auto form = openDialog();
    EXPECT_EQ(form->windowTitle(), "Datenbankfelder definieren: DOCUMENT");
    EXPECT_EQ(form->ListBoxFields->item(0)->text(), "[DOCID]");
    EXPECT_EQ(form->ComboBoxEditFormSite->itemText(0), "Hauptfenster");
    struct Case
    {
        const char *entry;
        bool locked;
        const char *caption;
        const char *style;
    } cases[] = {{"[NOTE]", true, "Notizen", "Mehrzeiliges Eingabefeld"},
                 {"KUNDE", false, "Kunde", "Eingabefeld mit Liste"},
                 {"[NAME]", true, "Name", "Eingabefeld"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        select(*form, c.entry);
        EXPECT_EQ(form->EditFieldCaption->text(), c.caption);
        EXPECT_EQ(form->ComboBoxStyle->currentText(), c.style);
        EXPECT_EQ(form->EditFieldName->isEnabled(), !c.locked);
        EXPECT_EQ(form->ComboboxFieldType->isEnabled(), !c.locked);
        EXPECT_EQ(form->LabelInfoDefaultField->isHidden(), !c.locked);
        EXPECT_EQ(form->BtnDelete->isEnabled(), !c.locked);
        EXPECT_FALSE(form->BtnDoChanges->isEnabled());
    }
    form->PageControl->setCurrentWidget(form->TabShField);
    saveScreenshot(*form, QString::fromStdString("dbfields_" + testDriverLabel(driver())));
    select(*form, "KUNDE");
    form->PageControl->setCurrentWidget(form->TabShView);
    saveScreenshot(*form, QString::fromStdString("dbfields_view_" + testDriverLabel(driver())));
}

TEST_P(DbFieldsTest, ANewColumnIsCheckedBeforeAnythingChanges)
{
    auto form = openDialog();
    const QStringList before = columns();
    struct Case
    {
        const char *name;
        const char *size;
        const char *message;
    } cases[] = {
        {"KUNDENNR", "255", "Geben Sie für die Feldgröße eine gültige Zahl zwischen 1 und 254 ein."},
        {"KUNDENNR", "abc", "Geben Sie für die Feldgröße eine gültige Zahl zwischen 1 und 254 ein."},
        {"KUNDENNR", "-1", "Geben Sie für die Feldgröße eine gültige Zahl zwischen 1 und 254 ein."},
        {"KUNDEN NR", "20", "Geben Sie bitte einen gültigen Feldnamen ein.\nMögliche Zeichen: 'A'-'Z', '_', '0'-'9'"},
        {"ÄRGER", "20", "Geben Sie bitte einen gültigen Feldnamen ein.\nMögliche Zeichen: 'A'-'Z', '_', '0'-'9'"},
        {"KUNDE\"X", "20", "Geben Sie bitte einen gültigen Feldnamen ein.\nMögliche Zeichen: 'A'-'Z', '_', '0'-'9'"},
        {"ORDER", "20", "\"ORDER\" ist ein reserviertes SQL-Wort. Geben Sie bitte einen anderen Feldnamen ein."},
        {"RTFTEXT", "20", "\"RTFTEXT\" ist ein reserviertes SQL-Wort. Geben Sie bitte einen anderen Feldnamen ein."},
        {"QVTMPFIELD", "20", "\"QVTMPFIELD\" ist ein reserviertes Feld. Geben Sie bitte einen anderen Feldnamen ein."},
        {"KUNDE", "20", "Ein Feld mit dem Namen \"KUNDE\" existiert bereits."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        typeNewColumn(*form, QString::fromUtf8(c.name), c.size);
        DialogAnswerer dialogs({mrOk});
        form->BtnDoChangesClick();
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_EQ(dialogs.texts()[0], QString::fromUtf8(c.message));
        EXPECT_EQ(form->PageControl->currentWidget(), form->TabShField);
        EXPECT_TRUE(form->BtnDoChanges->isEnabled());   // the entered values stay
        EXPECT_FALSE(form->StructureChanged);
    }
    EXPECT_EQ(columns(), before);

    // 254 is the largest text, made as CHAR(254).
    typeNewColumn(*form, "KUNDENNR", "254");
    {
        DialogAnswerer dialogs({mrYes});
        form->BtnDoChangesClick();
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts()[0].startsWith("Soll das Datenbankfeld \"KUNDENNR\" hinzugefügt werden?"));
    }
    EXPECT_TRUE(form->StructureChanged);
    EXPECT_TRUE(form->DescriptionsSaved);
    EXPECT_EQ(columns(), before + QStringList{"KUNDENNR"});
    const TFieldDef added = dm().DatabaseDoc.fieldDefsOf("DOCUMENT").last();
    EXPECT_EQ(added.DataType, ftString);
    EXPECT_EQ(added.Size, 254);
    if (isStandard()) {
        EXPECT_EQ(dm().DatabaseDoc.declaredTypeOf("DOCUMENT", "KUNDENNR"), "CHAR(254)");
    }
    EXPECT_EQ(form->ListBoxFields->currentItem()->text(), "KUNDENNR");
    EXPECT_TRUE(fldText().contains("[KUNDENNR]\nCaption=Kundennummer")) << fldText().toStdString();
    EXPECT_TRUE(dm().DokSQL.Active());
}

TEST_P(DbFieldsTest, AOneCharacterTextOffersTheOptionStyle)
{
    auto form = openDialog();
    typeNewColumn(*form, "ERLEDIGT", "1", "Erledigt");
    emit form->EditFieldSize->textEdited("1");
    ASSERT_EQ(form->ComboBoxStyle->count(), 6);
    EXPECT_EQ(form->ComboBoxStyle->itemText(5), "Optionsfeld");
    form->ComboBoxStyle->setCurrentIndex(5);
    DialogAnswerer dialogs({mrYes});
    form->BtnDoChangesClick();
    const TQvDBField *description = dm().QvDBFields->GetDBField("ERLEDIGT");
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->EditStyle, 5);
    EXPECT_TRUE(fldText().contains("[ERLEDIGT]")) << fldText().toStdString();
}

// KUNDE shrunk from 40 to 12 through the warning of lost data, renamed, and
// deleted with its description.
TEST_P(DbFieldsTest, ShrinkRenameAndDeleteAColumn)
{
    auto form = openDialog();
    select(*form, "KUNDE");
    form->EditFieldSize->setText("12");
    emit form->EditFieldSize->textEdited("12");
    {
        DialogAnswerer dialogs({mrYes, mrYes});
        form->BtnDoChangesClick();
        ASSERT_EQ(dialogs.texts().size(), 2);
        EXPECT_EQ(dialogs.texts()[0], "Möglicher Datenverlust, da die Länge des Feldes gekürzt wurde. Möchten Sie fortfahren?");
        EXPECT_TRUE(dialogs.texts()[1].startsWith("Soll das Datenbankfeld \"KUNDE\" geändert werden?"));
    }
    EXPECT_EQ(values("KUNDE"), (QVariantList{"Meier", "Schulze-Hint"}));
    EXPECT_EQ(form->ListBoxFields->currentItem()->text(), "KUNDE");
    EXPECT_EQ(form->EditFieldSize->text(), "12");

    form->EditFieldName->setText("KUNDENNAME");
    emit form->EditFieldName->textEdited("KUNDENNAME");
    {
        DialogAnswerer dialogs({mrYes});
        form->BtnDoChangesClick();
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts()[0].startsWith("Änderungen des Feldnamen haben Einfluß"));
    }
    EXPECT_TRUE(columns().contains("KUNDENNAME"));
    EXPECT_FALSE(columns().contains("KUNDE"));
    EXPECT_EQ(values("KUNDENNAME"), (QVariantList{"Meier", "Schulze-Hint"}));
    EXPECT_TRUE(fldText().contains("[KUNDENNAME]\nCaption=Kunde")) << fldText().toStdString();
    EXPECT_TRUE(form->LayoutAffected);

    // The last column of the list: its predecessor is selected afterwards.
    ASSERT_EQ(form->ListBoxFields->currentRow(), form->ListBoxFields->count() - 1);
    const QString previous = form->ListBoxFields->item(form->ListBoxFields->count() - 2)->text();
    {
        DialogAnswerer dialogs({mrYes});
        form->BtnDeleteClick();
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts()[0].startsWith("Soll das Datenbankfeld \"KUNDENNAME\" gelöscht werden?"));
    }
    EXPECT_FALSE(columns().contains("KUNDENNAME"));
    EXPECT_FALSE(fldText().contains("KUNDENNAME"));
    EXPECT_EQ(form->ListBoxFields->currentItem()->text(), previous);
    EXPECT_EQ(dm().DatabaseDoc.checkIntegrity(), QStringList());
}

// A column change shows its progress window step by step; in test mode every
// statement is shown before it runs.
TEST_P(DbFieldsTest, AColumnChangeShowsItsStepsAndInTestModeItsStatements)
{
    auto form = openDialog();
    select(*form, "KUNDE");
    form->EditFieldSize->setText("30");
    emit form->EditFieldSize->textEdited("30");
    struct Seen { QString caption, top, bottom; };
    QList<Seen> seen;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *progress = dynamic_cast<TWartenForm *>(w);
            if (!progress || !progress->isVisible())
                continue;
            const Seen now{progress->windowTitle(), progress->LabelTop->text(), progress->LabelBottom->text()};
            if (seen.isEmpty() || seen.last().caption != now.caption)
                seen << now;
        }
    });
    TestMode = true;
    const auto testModeOff = qScopeGuard([] { TestMode = false; });
    DialogAnswerer dialogs;
    dialogs.setFallback(mrYes);
    watch.start();
    form->BtnDoChangesClick();
    watch.stop();
    EXPECT_EQ(values("KUNDE"), (QVariantList{"Meier", "Schulze-Hinterberger"}));
    QStringList captions, statements;
    for (const Seen &s : seen)
        captions << s.caption;
    for (const QString &text : dialogs.texts())
        if (!text.startsWith(QStringLiteral("Soll das Datenbankfeld")) && !text.startsWith(QStringLiteral("Möglicher Datenverlust")))
            statements << text;
    if (GetParam() == TTestDriver::Standard) {
        // The engine rebuilds the table in one call: one step, no statements.
        EXPECT_EQ(captions, QStringList{QStringLiteral("Tabelle wird umgebaut, bitte warten...")});
        EXPECT_TRUE(statements.isEmpty()) << statements.join(u'|').toStdString();
        return;
    }
    QStringList expected;
    for (int n = 1; n <= 6; ++n)
        expected << QStringLiteral("SQL-Updating (%1/6), bitte warten...").arg(n);
    expected << QStringLiteral("Fertig");
    EXPECT_EQ(captions, expected);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first().top, QStringLiteral("SQL: Temporäres Feld \"QVTMPFIELD\" hinzufügen..."));
    EXPECT_EQ(seen.first().bottom, QStringLiteral("(Satusbalken bewegt sich bei großen Daenbanken nur selten)"));
    ASSERT_EQ(statements.size(), 6) << statements.join(u'|').toStdString();
    EXPECT_TRUE(statements.first().contains(QStringLiteral("QVTMPFIELD"))) << statements.first().toStdString();
    EXPECT_TRUE(statements.last().contains(QStringLiteral("DROP"), Qt::CaseInsensitive)) << statements.last().toStdString();
}

TEST_P(DbFieldsTest, OnlyTheCaptionChangesTheDescriptionAlone)
{
    auto form = openDialog();
    select(*form, "[NAME]");
    form->EditFieldCaption->setText("Titel");
    emit form->EditFieldCaption->textEdited("Titel");
    ASSERT_TRUE(form->BtnDoChanges->isEnabled());
    {
        // Another column asked for with the change unsaved: No keeps it.
        DialogAnswerer dialogs({mrNo});
        select(*form, "KUNDE");
        EXPECT_EQ(dialogs.texts(), QStringList{"Änderungen verwerfen ?"});
        EXPECT_EQ(form->ListBoxFields->currentItem()->text(), "[NAME]");
        EXPECT_EQ(form->EditFieldCaption->text(), "Titel");
    }
    DialogAnswerer none;
    form->BtnDoChangesClick();
    EXPECT_TRUE(none.texts().isEmpty()) << none.texts().join('|').toStdString();
    EXPECT_FALSE(form->StructureChanged);
    EXPECT_TRUE(form->LayoutAffected);
    EXPECT_TRUE(fldText().contains("[NAME]\nCaption=Titel")) << fldText().toStdString();
}

// The child: another program connected to the database until its input ends.
TEST(DbFieldsChild, StaysConnected)
{
    const QString folder = qEnvironmentVariable(ConnectedChildFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs as the child of AChangeIsRefusedWhileAnotherProgramIsConnected";
    auto db = makeTestDatabase(TTestDriver(qEnvironmentVariableIntValue(ConnectedChildDriver)), folder);
    db->Open();
    std::fputs("connected\n", stdout);
    std::fflush(stdout);
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) {
    }
}

TEST_P(DbFieldsTest, AChangeIsRefusedWhileAnotherProgramIsConnected)
{
    if (driver() == TTestDriver::InterBase)
        GTEST_SKIP() << "the embedded engine lets no second program open the database at all";
    QProcess other;
    QByteArray seen;
    ASSERT_TRUE(startConnectedProgram(other, folder(), driver(), &seen)) << seen.toStdString();

    auto form = openDialog();
    const QStringList before = columns();
    const QString fld = fldText();
    typeNewColumn(*form, "KUNDENNR", "20");
    {
        DialogAnswerer dialogs({mrYes, mrOk});
        form->BtnDoChangesClick();
        ASSERT_EQ(dialogs.texts().size(), 2);
        EXPECT_TRUE(dialogs.texts()[1].startsWith("Fehler beim Ausführen der Änderung, Meldung:\n\n")) << dialogs.texts()[1].toStdString();
        EXPECT_EQ(dialogs.requests()[1].helpContext, 8001);
    }
    {
        DialogAnswerer discard({mrYes});   // the new column's values are given up
        select(*form, "KUNDE");
    }
    {
        DialogAnswerer dialogs({mrYes, mrOk});
        form->BtnDeleteClick();
        ASSERT_EQ(dialogs.texts().size(), 2);
        EXPECT_TRUE(dialogs.texts()[1].startsWith("Fehler beim Ausführen der Änderung, Meldung:")) << dialogs.texts()[1].toStdString();
    }
    EXPECT_EQ(columns(), before);
    EXPECT_EQ(fldText(), fld);
    EXPECT_EQ(values("KUNDE"), (QVariantList{"Meier", "Schulze-Hinterberger"}));
    EXPECT_TRUE(dm().DokSQL.Active());
    other.closeWriteChannel();
    EXPECT_TRUE(other.waitForFinished(20000));
}
