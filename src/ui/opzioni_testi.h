#pragma once
#include <span>

// The captions, subtitles and hints of the options window, Italian and English.
struct TTestiControlloOpzioni {
    const char* Nome;  // the control's object name; its subtitle label is Nome + "_Sotto"
    const char* Caption;
    const char* CaptionEn;
    const char* Sotto;  // nullptr: no subtitle
    const char* SottoEn;
    const char* Hint;  // nullptr: no hint
    const char* HintEn;
};

// Every control with a text of its own, panels included.
std::span<const TTestiControlloOpzioni> TestiControlliOpzioni();
