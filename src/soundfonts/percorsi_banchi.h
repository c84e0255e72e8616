#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "analysis/analisi_canali.h"
#include "services/log_diagnosi.h"

// Bank checks run before a job renders: banks that users moved are found again, and a missing
// global SoundFont that some channel would need stops the job. The grid is the window's
// channel grid; soundFont is the text of its SoundFont field, given and handed back. GUI
// thread only; neither routine throws.

// Relocates the missing bank files of grid rows 1-17 (the global row also into soundFont)
// by the trailing part of their path below likely folders, then by file name. Returns the
// number of cells corrected; 0 at once when nothing is missing.
int32_t CorreggiPercorsiBanchi(TTestiGriglia& griglia, std::string& soundFont, const std::string& fileImpostazioni);

// True when the job must stop: the global SoundFont is missing while a playing, unmuted
// channel has no existing bank of its own. Then it has logged, shown its message through
// stato (the status label; may be empty) and the message box, and offered the file dialog,
// whose choice is left in soundFont.
bool ControllaSoundFontGlobale(const TCanaliInfoArray& info, const TTestiGriglia* griglia, std::string& soundFont,
                               const std::function<void(const std::string&)>& stato = {});
