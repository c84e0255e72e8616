#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lyrics/revisione_video.h"

// The karaoke video render of the Velisto window: an audio file, its SRT and a picture to
// <audio>.mp4 (1280 x 720, H.264 still picture, AAC), the lyrics drawn by ffmpeg's ass filter
// or, as a fallback, by one drawtext filter per cue; titles, credits and a log beside the audio.

// What the job reads of the window, once, when it starts.
struct TControlliVideo {
    std::string Audio;     // f_mp3
    std::string Srt;       // f_srt
    std::string Immagine;  // f_img
    std::string Riga1;     // e_riga1
    std::string Riga2;     // e_riga2
    std::string FontNome;  // FontDialog1
    int32_t FontSize = 0;
    int32_t FontHeight = 0;
    bool FontGrassetto = false;
    bool StileParole = true;  // ComboStileTesti not at "Riga per riga"
    TRigheVideo RigheRevisione;
    std::string FirmaRevisioneSalvata;
};

// What the job calls on the window. Every callback may be empty.
struct TFinestraVideo {
    std::function<void(const std::string&)> Stato;  // LabelTempoRimanente
    std::function<void(int32_t)> Avanzamento;       // ProgressBar1, 0..100
    std::function<void(bool)> AbilitaAvvio;         // BtnAvviaVideo
    std::function<void()> CedeEventi;               // pending UI events, during the encode
};

enum class TEsitoVideo { Ignorato, Fermato, Fallito, Riuscito };

// The job. inCorso is the window's busy flag: a run that finds it set does nothing; it is set
// for the encode and always cleared at the end.
TEsitoVideo CreaVideoKaraoke(bool& inCorso, const TControlliVideo& controlli, const TFinestraVideo& finestra);

// "Creato con Tobrisa versione <v>", a line feed and the maker's site (the first line alone
// when the site is empty).
std::string TestoCrediti(const std::string& versione, const std::string& sito);

// The arguments of the encode in the run folder; filtro is the -vf filter. A filter too long
// for one argument is read from "zor_filtri.txt" in the run folder instead.
std::vector<std::string> ArgomentiFFmpegVideo(const std::string& cartella, const std::string& estensioneImmagine,
                                              const std::string& estensioneAudio, const std::string& filtro);

// The ass filter's font folder option for the folder of the font file (empty without one).
std::string OpzioneFontsdir(const std::string& fileFont);

// The progress in seconds of an "out_time_us=" line; false for other lines.
bool TempoProgresso(const std::string& riga, double& secondi);
