#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lyrics/ass_testi.h"
#include "lyrics/file_srt_lettura.h"

// The cues of the karaoke video: read from the SRT, the opening titles in front, the video
// font and its file, and the layout of the drawtext fallback (long cues cut, gaps closed,
// overlapping cues stacked, one drawtext filter per cue).

// The cues of the SRT (encoding guessed), in file order.
TArrayCueSrt CaricaCueSrt(const std::string& percorsoSrt);

// Seconds with three decimals and "." whatever the locale.
std::string SecondiFFmpeg(double secondi);

// The number of UTF-8 code points.
inline int32_t ContaCaratteriUtf8(std::string_view testo) { return LunghezzaUtf8(testo); }

// The two title lines: the typed ones trimmed, else those of the audio's title file.
void RigheIntestazione(const std::string& edit1, const std::string& edit2, const std::string& audio,
                       std::string& riga1, std::string& riga2);

// The title cues put in front when the first cue starts at 1.5 s or later; returns their
// number k (0, 1 or 2) and the log line (empty when none were added).
int32_t AggiungiCueTitolo(TArrayCueSrt& cue, const std::string& riga1, const std::string& riga2,
                          std::string& logRiga);

// The font of the dialog as the video uses it.
struct TFontVideo {
    std::string Nome;
    int32_t Punti = 32;
    std::string FontDimensione;  // video pixels as decimal text
    bool Grassetto = false;
};

// Name, points (Size, else Height, else 32), the size in video pixels (points x 2.5 in single
// precision, ties to even) and the bold flag; "Helvetica" 32 when no font was chosen.
TFontVideo FontDimensione(const std::string& nome, int32_t size, int32_t height, bool grassetto);

// "\" as "\\", ":" as "\:", "'" as the typographic apostrophe, for drawtext's option parser.
std::string EscapeDrawtext(std::string_view testo);

// Blanks removed, lower case.
std::string NormalizzaNomeFont(std::string_view testo);

// A font file named exactly after the font in the suite's own folders (E, R, B): first by the
// name plus ".ttf", ".ttc", ".otf", then any font file whose name matches ignoring case.
std::string TrovaFileFontBundle(const std::string& nome);

// The system's font folders: the user's, then the shared ones.
std::vector<std::string> CartelleFontSistema();

// A font file of the system whose normalised name contains the normalised font name, a bold
// file preferred when bold is asked, a regular one otherwise. Folders searched in order, each
// with its subfolders, shorter file names first.
std::string TrovaFileFontMac(const std::string& nome, bool grassetto,
                             const std::vector<std::string>& cartelle = CartelleFontSistema());

// The drawtext font option ("fontfile='...'" or "font='...'") and the font file found.
struct TSpecificaFont {
    std::string Specifica;
    std::string File;
};
TSpecificaFont SpecificaFont(const TFontVideo& font, std::vector<std::string>& log,
                             const std::vector<std::string>& cartelle = CartelleFontSistema());

// Cues beyond the k titles with more than 7 words or 54 characters cut into pieces, their
// time shared by word count.
void SpezzaCueLunghe(TArrayCueSrt& cue, int32_t k);

// Every cue that leaves a gap before the next one runs on to the next start; returns how many.
int32_t ChiudiVuoti(TArrayCueSrt& cue);

// The stacking slot of each cue: -1 alone, 0 upper and 1 lower of an overlapping pair.
std::vector<int32_t> ImpilaCue(const TArrayCueSrt& cue);

// The text of one drawtext filter, with its leading ",", reading cue_<i>.txt.
std::string FiltroDrawtextCue(size_t indice, const TCueSrt& cue, int32_t slot, const std::string& specifica,
                              const std::string& fontDimensione);
