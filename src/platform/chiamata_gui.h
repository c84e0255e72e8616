#pragma once
#include <functional>

namespace platform {

// Worker threads reach the windows only through calls run on the GUI thread. The window
// layer installs how that is done; until then (headless tools, core tests) the call runs on
// the caller's own thread.

// Runs the call on the GUI thread and waits for its end. False, without running it, when the
// GUI thread no longer takes calls (the program is closing).
bool EseguiSulThreadGUI(const std::function<void()>& chiamata);

using TEsecutoreGUI = bool (*)(const std::function<void()>& chiamata);

// nullptr goes back to running the call on the caller's thread.
void ImpostaEsecutoreGUI(TEsecutoreGUI esecutore);

}  // namespace platform
