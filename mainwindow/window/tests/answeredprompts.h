#pragma once
// The window's prompts answered by a test while it lives: each part the test
// sets answers, the others show the real dialogs.
#include "mainwindow/window/windowprompts.h"
#include <functional>

struct AnsweredPrompts : TWindowPrompts
{
    std::function<bool(const QString &caption, const QString &prompt, QString &value)> inputQuery;
    std::function<bool(QString &printer)> choosePrinter;

    bool InputQuery(QWidget *parent, const QString &caption, const QString &prompt, QString &value) override
    {
        return inputQuery ? inputQuery(caption, prompt, value) : TWindowPrompts::InputQuery(parent, caption, prompt, value);
    }
    bool ChoosePrinter(QWidget *parent, QString &printer) override
    {
        return choosePrinter ? choosePrinter(printer) : TWindowPrompts::ChoosePrinter(parent, printer);
    }

    const TWindowPromptsScope installed{*this};
};
