#pragma once
#include <QStringList>

// The five windows that live for the whole run, made in their fixed order: the launcher (its
// creation locates the outside programs and may end the process), the Brevinto window, the
// Dalvento Lyrics window, the Velisto window and the options window. The form variables
// (FAccesso, FBrevinto, ...) point at them.
void CreaFinestrePermanenti(const QStringList& argomenti);

// The end of the program, once the event loop is over: no more synchronised calls from the
// workers, the update checks waited for, the Brevinto window's exit routine, then every
// window still there is freed.
void ChiudiFinestre();
