#pragma once
// The stored designs of forms, for resets: a form registers the text of its
// design under its class name (the "formClassName" property of the form, else
// its Qt class name); LoadDesignCopy reads the manager's block from it.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class TuxBarManager;

// A design copy: a plain form with the manager read from the design.
struct TDesignCopy
{
    std::unique_ptr<QWidget> form;
    std::unique_ptr<TuxBarManager> manager;   // goes before its form
    ~TDesignCopy();
};

void RegisterFormDesign(const QString &formClassName, const QString &designText);
// The text written by makeDesignText when it is first asked for (once): a
// form whose design is costly to write out keeps its start short.
void RegisterFormDesign(const QString &formClassName, std::function<QString()> makeDesignText);
QString FormDesignText(const QWidget *form);
QString FormClassName(const QWidget *form);
// Set while a design copy is read (its manager loads no stored layout).
bool ReadingDesignCopy();
// The lines of the manager's block without its event bindings ("On" and a
// capital letter at the start of a line), wrapped as the object of a
// temporary form; empty when the block is not there.
QString DesignCopyText(const QString &designText, const QString &managerName);
