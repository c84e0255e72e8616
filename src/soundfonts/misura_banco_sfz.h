#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "midi/evento_midi.h"
#include "soundfonts/lettura_sfz_banco.h"
#include "soundfonts/stima_frequenza.h"

// How far an .sfz bank's notes sound from equal temperament: probe notes of a plan (notes
// 28..93 the measurable regions cover, up to 6 round robins, up to 5 velocities) rendered by
// sfizz_render in one pass per velocity, 1.7 s apart, decoded at 16 kHz mono and judged on a
// 1.5 s window each; single regions measured alone through a temporary bank that sounds only
// them. Deviations are cents, 1200 x log2(measured / expected), positive when sharp.

// One element per probe (plan position x round robins + round robin); NaN where no pitch.
using TDevBanco = std::vector<double>;

// Everything one tuning run of a bank keeps; nothing of it outlives the run.
struct TRunBancoSfz {
    std::string Banco;  // absolute
    std::string SfizzRender, FFmpeg;
    int32_t Trasposizione = 0;
    TLetturaSfzBanco Lettura;
    TTokArr Token;
    std::vector<TRegSfz> Regioni;
    // The plan.
    std::vector<int32_t> NotePiano;
    std::array<int32_t, 128> IndiceNote{};  // note -> plan position, -1 outside
    int32_t RoundRobin = 1;
    std::vector<int32_t> VelocitaPiano;
    // One TDevBanco per plan velocity, the table lines and the all-silent flag.
    std::vector<TDevBanco> Misure;
    std::vector<std::string> TabellaMisure;
    bool TuttoSilenzioso = false;
    std::vector<std::string> Rapporto;
};

// The plan notes and their index from the measurable regions.
void NotePianoSfz(TRunBancoSfz& run);
// Round robins and velocities, then the log line "banco %s: misura di ...".
void CompletaPianoSfz(TRunBancoSfz& run);
// The plan velocities alone (1 to 5, ascending).
std::vector<int32_t> VelocitaPianoSfz(const std::vector<TRegSfz>& regioni);

// Renders every probe of the run's plan at one velocity and measures each; false when a
// process failed, a file is missing or the run was stopped.
bool MisuraBanco(TRunBancoSfz& run, const std::string& sfz, int32_t velocita, TDevBanco& misure);

// Measures region `regione` alone (its corrected tune with `correzione`); the deviations
// measured. False when it has no key in 28..93, its bank could not be built or a measurement
// failed.
bool ScriviSfzIsolato(TRunBancoSfz& run, int32_t regione, bool correzione, TScartiTune& scarti);

// The text of the temporary bank that sounds only that region (raises what sample
// resolution raises).
std::string TestoSfzIsolato(TRunBancoSfz& run, int32_t regione, bool correzione);

// One probe event on the first channel; its order key is its position in the list.
void AggiungiEventoBanco(TArrayEventi& eventi, uint8_t stato, uint8_t dato1, uint8_t dato2, int64_t tick);
