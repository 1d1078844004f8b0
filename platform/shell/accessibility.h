#pragma once
// Reading other programs' controls over the desktop's accessibility bus
// (AT-SPI): the texts of the text fields in a window of another program,
// such as a web browser's address line. Without the bus or without libatspi
// at build time every function gives nothing.
#include <QString>
#include <QStringList>

namespace shell {

// The texts of the fields of kind fieldClass in the top-level window titled
// windowTitle of the program running as process processId, in the order of
// the window's tree (depth first; a document shown in the window, such as a
// web page, is left out). fieldClass "Edit" stands for the text
// fields (the roles "entry" and "text"); any other value is the accessible
// role's name ("combo box", ...). Each call waits at most timeoutMs for an
// answer of the other program.
QStringList accessibleFieldTexts(qint64 processId, const QString &windowTitle, const QString &fieldClass,
                                 int timeoutMs = 2000);

} // namespace shell
