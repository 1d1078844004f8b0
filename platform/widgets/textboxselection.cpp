#include "platform/widgets/textboxselection.h"

#include <QLineEdit>

void SetTextBoxSelection(TTextBox &box, int selStart, int selLength)
{
    auto *line = qobject_cast<QLineEdit *>(box.Widget());
    if (!line) {
        box.SetSelStart(selStart);
        box.SetSelLength(selLength);
        return;
    }
    // The box hears only of text changes: the line's own selection and
    // caret signals reach nobody of ours.
    const int size = int(line->text().size());
    const int start = qBound(0, selStart, size);
    const int n = qBound(0, selLength, size - start);
    if (n > 0) {
        line->setSelection(start, n);
        return;
    }
    line->deselect();
    line->setCursorPosition(start);
}

void SetTextBoxTextSelected(TTextBox &box, const QString &text, int selStart, int selLength)
{
    box.SetText(text);
    SetTextBoxSelection(box, selStart, selLength);
}
