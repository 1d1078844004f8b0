#pragma once
// Qt fills its font database on the first use of a font: fontconfig reads
// its configuration files and lists the installed fonts, more than ten
// milliseconds in the thread that asks, under Qt's font lock; a family that
// is not installed (the classic names our controls ask for) then costs a
// search for its substitutes, which Qt keeps for the whole program. The MIME
// database (the type of a document and so its picture) is read on its first
// use likewise. The program's start hands all of it to a thread of its own
// as its first step, so that the first window waits only for what is left.

// Starts filling the font database, resolving the fonts our controls start
// with (the application's font, the default TFont, the system fonts) and
// reading the MIME database on a thread of its own. Without a GUI
// application, or while an earlier filling still runs, nothing happens. The
// thread is joined before the application object goes.
void StartFillingSharedTables();
