#pragma once
// The foot of the set-up's editors: "OK" (the default button) and
// "Abbrechen", right-aligned, added to the editor's layout.
class QBoxLayout;
class QPushButton;
class QWidget;

void AddOkCancelRow(QWidget *editor, QBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel);
