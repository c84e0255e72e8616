#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// EBU R128 loudness of a mono or stereo WAV measured in this process: the file read through
// libsndfile, each channel at weight 1 as ffmpeg weighs them, measured by libebur128 at the
// file's own rate. The figures follow what ffmpeg's ebur128 filter prints:
// silence integrates to -70 LUFS, and a window that cannot be measured yet (the first 300 ms
// of momentary values) or holds no signal reads -120.7 LUFS.

struct TRichiestaEbur128 {
    bool Finestre = false;  // the momentary loudness of every 100 ms window
    bool Breve = false;     // the short-term maximum
    bool Range = false;     // the loudness range
    bool PiccoVero = false; // the true peak
    double InizioSec = 0.0; // the part of the file measured: from here,
    double DurataSec = 0.0; // for this long (0: to the end)
};

struct TMisuraEbur128 {
    double Integrato = -70.0;            // LUFS
    std::vector<double> Momentanea;      // LUFS; element k ends at (k + 1) x 100 ms
    double MassimoBreve = -120.7;        // LUFS
    double Range = 0.0;                  // LU
    double PiccoVero = -120.7;           // dBTP, the loudest channel
};

// The same measure of samples handed over in order (interleaved floats as libsndfile reads
// them), in pieces of any size: they are measured in 100 ms windows, whose figures are read
// as each completes, as MisuraEbur128 reads a file. One object per measure, one thread.
class TMisuratoreEbur128 {
public:
    TMisuratoreEbur128();
    ~TMisuratoreEbur128();
    TMisuratoreEbur128(const TMisuratoreEbur128&) = delete;
    TMisuratoreEbur128& operator=(const TMisuratoreEbur128&) = delete;

    // A new measure (InizioSec and DurataSec are the caller's); false for a count of channels
    // or a rate that MisuraEbur128 refuses, or a meter that cannot be set up.
    bool Avvia(int Canali, int Frequenza, const TRichiestaEbur128& Richiesta);
    bool Aggiungi(const float* Campioni, size_t Frame);
    // The last, shorter window (it gets no figures of its own) and the summary; the measure
    // then ends.
    bool Concludi(TMisuraEbur128& Misura);

private:
    struct TStato;
    bool Finestra(const float* Campioni, size_t Frame, bool Intera);

    std::unique_ptr<TStato> stato_;
    TRichiestaEbur128 richiesta_;
    int canali_ = 0;
    size_t finestra_ = 0;
    int64_t finestre_ = 0;
    std::vector<float> parziale_;
    std::vector<double> brevi_;
    TMisuraEbur128 misura_;
};

// False, with the message in Errore, when the file cannot be opened or read, is neither mono
// nor stereo, or the meter cannot be set up.
bool MisuraEbur128(const std::string& File, const TRichiestaEbur128& Richiesta, TMisuraEbur128& Misura,
                   std::string& Errore);

// A figure to the tenth, as ffmpeg prints it: the measures that replace a reading of
// ffmpeg's output take it this way, so that what follows from them stays as it was.
double AlDecimo(double Valore);
