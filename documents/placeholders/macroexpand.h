#pragma once
// The placeholder expander. Texts that the administrator configures (file-name
// and folder patterns, number patterns, command lines, SQL lines, macro files)
// hold placeholders in braces: "{Object:Argument,Modifier}". The expander
// replaces each by its value, innermost first.
//
// Only administrator text is expanded. Every value the expander computes is
// inserted literally: braces in a value are carried as the brace tokens below
// and become braces only when the whole text is done, so a document name such
// as "{ExecSql:DOC,...}" is never run. Callers that put user input (search
// values, typed names) into a text that is expanded pass it through
// MacroLiteral first.
//
// Main thread only; nested expansion (a function that expands another text)
// shares the state below.
#include "platform/runtime/stringlist.h"
#include "platform/runtime/variant.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TDataSet;

// Every word of the expander begins with this prefix; inside a value the
// prefix itself is carried as MacroEscapedPrefix, so a value that holds one of
// the words comes out as that text and never as a brace.
inline const QString MacroTokenPrefix = QStringLiteral("QVProVar");
inline const QString MacroEscapedPrefix = QStringLiteral("QVProVarEscape");
inline const QString MacroBraceBegin = QStringLiteral("QVProVarBraceBegin");
inline const QString MacroBraceEnd = QStringLiteral("QVProVarBraceEnd");
// Around every inserted value, so that the SQL functions can tell values from
// the administrator's own text (MacroSqlText).
inline const QString MacroValueBegin = QStringLiteral("QVProVarValueBegin");
inline const QString MacroValueEnd = QStringLiteral("QVProVarValueEnd");

// One file name of an import, conversion or send-to.
struct TSourceRec
{
    QString FileName;
};

// ---- Expansion state ----------------------------------------------------------

extern bool MacroStopped;          // a placeholder asked the running text to stop
extern QString CurrDocFileName;    // the document file being started, exported or imported
extern TSourceRec MacroSource;
extern TSourceRec MacroDest;
// Private variables of the running command ("name=value" lines); created on
// the first {SetPrivVar:...}, freed by the executor after each command.
extern std::unique_ptr<TStringList> MacroPrivateVars;
extern bool AlreadyRunning;        // the command's program was running before the command
extern QString ComApplName;        // automation class name of COM commands
extern Variant OleServerObject;    // the current automation server object

// ---- Expanding ------------------------------------------------------------------

// Expands every placeholder of text. False when a placeholder stopped the
// expansion; result is then left as it was.
bool ExpandMacroString(const QString &text, QString &result);
// The same, giving an empty text when stopped.
QString ExpandMacroString(const QString &text);
// The same for texts from files anybody may hand over (access files): only
// the program's folders and the system's values ({Self:...}, {OS:...}) are
// expanded; every other placeholder reads or writes data, so it stays in the
// result as it stands and a line goes to the error log.
QString ExpandPathMacroString(const QString &text);
// The same for what a user typed (replacement values, field defaults): only
// the data objects ({Doc:Name}, ...) with their modifiers are expanded; every
// other placeholder stays in the result as it stands, with a line in the log.
QString ExpandDataMacroString(const QString &text);
// The same for a folder or file-name pattern: the values of placeholders
// other than {Self:...} and {OS:...} (field values, above all) lose their path
// segments "." and "..", so a value never climbs out of the folder the
// pattern names; the level separator "\" of a value (a project "Bau\Halle")
// becomes "/", so a folder pattern makes a folder per level. False when a
// placeholder stopped the expansion.
bool ExpandPathPattern(const QString &text, QString &result);
// Expands a command line into its program and arguments. The line's own text
// is split as a command line is (blanks separate, double quotes group, ""
// inside quotes is one quote), but every placeholder value stays within the
// argument it stands in, whatever it holds: a document named
// 'a" --output=x "b' in "{Doc:Name}" is one argument, quotes and all. A value
// is never quoted by its modifier here ("quote", "quoteever"): it is one
// argument without quotes already. plainText, when given, receives the line
// as ExpandMacroString would give it. False when a placeholder stopped the
// expansion; arguments are then left as they were.
bool ExpandMacroArguments(const QString &text, QStringList &arguments, QString *plainText = nullptr);
// True while ExpandMacroArguments expands a value (for the quoting modifiers).
bool MacroExpandingArguments();
// The value of one placeholder given with its braces; clears MacroStopped first.
QString ExpandMacroVariable(const QString &placeholder);
// The format modifiers ("file", "name", "quote", "dirpart,1,2", "fillleft0060",
// ...); an empty value gives an empty text. Raises EConvertError for a number
// or date that cannot be read.
QString ApplyFormatModifier(const QString &value, const QString &modifier);

// text with its braces replaced by the brace tokens and marked as a value:
// embedded into a text that is expanded, it comes out literally and never
// opens a placeholder, and the SQL functions double its apostrophes.
QString MacroLiteral(const QString &text);
// A text with its value marks removed and its brace tokens turned back into braces.
QString MacroPlainText(const QString &text);
// The same, with the apostrophes (QuoteChar) of every marked value doubled:
// the SQL text of {ExecSql:...}, {DbSearch:...} and the like, in which a
// value from a record, a file name or user input stands inside the
// administrator's quotes.
QString MacroSqlText(const QString &text);

// ---- Parts of a placeholder -------------------------------------------------------

// The inner text of a placeholder split into object (lower-cased), argument and
// modifier: the argument and modifier are split at the last comma after the
// first ":"; ",," there is an escaped comma.
struct TMacroCall
{
    QString Inner;      // the placeholder without its braces
    QString Object;     // lower-cased
    QString Argument;
    QString Modifier;
    bool HasModifier = false;
    // Argument and modifier as they stood in the text, values still marked;
    // for MacroSqlText.
    QString RawArgument;
    QString RawModifier;
};
TMacroCall SplitMacroVariable(const QString &inner);

// ---- Seams to the rest of the program -----------------------------------------

// Placeholder functions that act (dialogs, files, counters, statements): looked
// up by lower-cased object name after the data objects. An object found in
// neither yields its inner text.
using MacroFunction = std::function<QString(const TMacroCall &call)>;
void RegisterMacroFunction(const QString &name, MacroFunction function);
void UnregisterMacroFunction(const QString &name);

// The dataset behind a data object: "doc", "docvers", "docblobs", "todo",
// "appl", "applcmd", "fileext", "template". The lookup is installed by the data
// module (the blob query positioned on the current document); nullptr when the
// dataset is not there.
using MacroDataSetLookup = std::function<TDataSet *(const QString &object)>;
MacroDataSetLookup SetMacroDataSetLookup(MacroDataSetLookup lookup);
TDataSet *MacroDataSet(const QString &object);

// The macro monitor: while open it receives every step; MacroMonitorLog does
// nothing otherwise.
using MacroMonitorSink = std::function<void(const QString &line)>;
MacroMonitorSink SetMacroMonitor(MacroMonitorSink sink);
bool MacroMonitorOpen();
void MacroMonitorLog(const QString &line);
