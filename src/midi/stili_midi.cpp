/*
 * Re-voices a MIDI file after a style preset, track by track. AnalizzaTraccia first learns roles,
 * programs and velocity averages from the untouched events; StilizzaTraccia then makes one pass
 * that moves notes, replaces programs, scales velocities and centres bends. Only the current
 * programs carry over between tracks, so the tracks must be handled in file order. The result is
 * built in memory and written once the whole file has been processed.
 */
#include "midi/stili_midi.h"

#include <algorithm>
#include <span>
#include <vector>

#include "midi/analisi_ruoli.h"
#include "midi/chunk_midi.h"
#include "midi/nome_temp.h"
#include "midi/passo_midi.h"
#include "midi/scala_velocita.h"
#include "midi/traccia_midi.h"
#include "platform/cede_ui.h"
#include "platform/file_binario.h"

namespace {


using TProgrammiCanali = std::array<int32_t, 16>;

// Choir and voice programs, which the restyling leaves in place on channels other than drums.
bool ECoro(int32_t programma) { return programma >= 52 && programma <= 54; }

// Guitars, solo strings, winds and ethnic instruments bend on purpose.
bool ProgrammaCheCurva(int32_t p) {
    return (p >= 24 && p <= 31) || (p >= 40 && p <= 44) || (p >= 56 && p <= 79) || (p >= 104 && p <= 111);
}

// Everything a track's events are judged by, learnt from the track alone.
struct TAnalisiTraccia {
    std::array<int32_t, 16> Ruoli{};
    // An entry of -1 makes the bend test in StilizzaTraccia accept whatever program is current.
    TProgrammiCanali PrimiProgrammi{};
    TProgrammiCanali ProgrammaAccordi{};  // -1 keeps the channel's program
    // Stays 1.0 wherever ProgrammaAccordi is -1, so a chord channel that keeps its sound keeps its
    // velocities too.
    std::array<double, 16> FattoreAccordi{};
    std::array<double, 16> MediaCanale{};  // 0 for a channel with fewer than 8 notes
    double MediaTraccia = 0;               // of the channel averages, drums left out
};

// Needs Ruoli and PrimiProgrammi filled in beforehand. The choice goes by the family of the
// channel's first program, and a channel that matches no case keeps its sound.
void ScegliAccordi(const TPresetStileMidi& preset, const std::array<double, 16>& quoteLunghe, TAnalisiTraccia& a) {
    a.ProgrammaAccordi.fill(-1);
    a.FattoreAccordi.fill(1.0);
    for (size_t c = 0; c < 16; ++c) {
        if (a.Ruoli[c] != rcAccordi) continue;
        const int32_t primo = a.PrimiProgrammi[c];
        int32_t programma = -1;
        switch (ClasseFamigliaGM(primo)) {
            case 0:
                // A share of exactly 0.5 counts as long. With stRock, program 0 becomes 30 at a
                // share of 0.3 and 16 at 0.7, while programs 4 and 5 stay as they are at 0.7.
                if (quoteLunghe[c] < 0.5) programma = preset.ProgrammaAccordiBrevi;
                else if (primo != 4 && primo != 5) programma = preset.ProgrammaAccordiLunghi;
                break;
            case 1:
                if (!ECoro(primo)) programma = preset.ProgrammaAccordiLunghi;
                break;
            default:
                break;
        }
        if (programma < 0) continue;
        a.ProgrammaAccordi[c] = programma;
        a.FattoreAccordi[c] = preset.FattoreAccordi;
    }
}

// The track figure is an average of channel averages, so a channel with many notes weighs no more
// than a sparse one. The bass is part of it.
void MisuraVelocita(const TArrayEventi& traccia, TAnalisiTraccia& a) {
    std::array<int64_t, 16> somma{}, conteggio{};
    for (const TEventoMidi& e : traccia) {
        if (!e.ENotaOn()) continue;
        somma[e.Canale & 0x0F] += e.Dato2;
        ++conteggio[e.Canale & 0x0F];
    }
    double sommaMedie = 0;
    int canaliConMedia = 0;
    for (size_t c = 0; c < 16; ++c) {
        // Too few notes for a meaningful average; the 0 left behind tells FattoreBasso that there
        // is none.
        if (conteggio[c] < 8) continue;
        a.MediaCanale[c] = static_cast<double>(somma[c]) / static_cast<double>(conteggio[c]);
        if (c == kCanaleBatteria) continue;
        sommaMedie += a.MediaCanale[c];
        ++canaliConMedia;
    }
    a.MediaTraccia = canaliConMedia > 0 ? sommaMedie / canaliConMedia : 0.0;
}

TAnalisiTraccia AnalizzaTraccia(const TArrayEventi& traccia, uint16_t divisione, const TPresetStileMidi& preset) {
    TAnalisiTraccia a;
    RuoliCanali(traccia, a.Ruoli);
    std::array<double, 16> quoteLunghe{};
    AnalisiLegato(traccia, divisione, a.PrimiProgrammi, quoteLunghe);
    // Must follow the two calls that supply roles, first programs and long-note shares.
    ScegliAccordi(preset, quoteLunghe, a);
    MisuraVelocita(traccia, a);
    return a;
}

// The shift taken by the latest note-on of a channel and note, waiting for its note-off; Ticks is
// negative when the note moved earlier.
struct TSpostamentoNota {
    int64_t Ticks = 0;
    bool Valido = false;
};
using TMemoriaQuantizza = std::array<std::array<TSpostamentoNota, 128>, 16>;

// A note is moved whole: its note-off follows the shift its note-on took to the grid, so
// the note keeps its length.
void QuantizzaNota(TEventoMidi& e, int64_t griglia, TMemoriaQuantizza& memoria) {
    TSpostamentoNota& s = memoria[e.Canale & 0x0F][e.Dato1 & 0x7F];
    if (e.ENotaOn()) {
        // Nearest grid line, a tie going to the later one. With a grid of 120, tick 170 goes to
        // 120 and 180 to 240; a note-off at 290 for the first then moves by -50 to 240.
        const int64_t nuovo = (griglia / 2 + e.Tick) / griglia * griglia;
        s = {nuovo - e.Tick, true};
        e.Tick = nuovo;
    } else if (e.ENotaOff() && s.Valido) {
        e.Tick += s.Ticks;
        // Used up, so a further note-off without a new note-on stays where it is.
        s = {};
    }
}

// Gives -1 when the program stays. Drums are tested first, so the role found for that channel does
// not matter.
int32_t NuovoProgramma(const TPresetStileMidi& preset, const TAnalisiTraccia& a, size_t c) {
    if (c == kCanaleBatteria) return preset.KitBatteria;
    if (a.Ruoli[c] == rcBasso) return preset.ProgrammaBasso;
    if (a.Ruoli[c] == rcAccordi) return a.ProgrammaAccordi[c];
    return -1;
}

// A bass above the track's average comes down towards it, never below it.
double FattoreBasso(const TPresetStileMidi& preset, const TAnalisiTraccia& a, size_t c) {
    const double mediaCanale = a.MediaCanale[c];
    // A preset that does not lower the bass, or a missing average, leaves nothing to compare: the
    // preset's factor applies as it is.
    if (preset.FattoreBasso >= 1 || a.MediaTraccia <= 0 || mediaCanale <= 0) return preset.FattoreBasso;
    if (mediaCanale <= a.MediaTraccia) return 1.0;
    // With a preset factor of 0.9, a bass at 100 in a track averaging 95 gets 0.95; in one
    // averaging 85 it gets 0.9, since the preset sets the lower limit.
    return std::max(preset.FattoreBasso, a.MediaTraccia / mediaCanale);
}

double FattoreVelocita(const TPresetStileMidi& preset, const TAnalisiTraccia& a, size_t c) {
    if (c == kCanaleBatteria) return preset.FattoreBatteria;
    if (a.Ruoli[c] == rcBasso) return FattoreBasso(preset, a, c);
    if (a.Ruoli[c] == rcAccordi) return a.FattoreAccordi[c];
    return 1.0;
}

void StilizzaTraccia(TArrayEventi& traccia, const TPresetStileMidi& preset, uint16_t divisione,
                     TProgrammiCanali& programmiCorrenti) {
    const TAnalisiTraccia a = AnalizzaTraccia(traccia, divisione, preset);
    // A sixteenth note, 120 ticks at division 480; the minimum of 1 keeps QuantizzaNota from
    // dividing by zero.
    const int64_t griglia = std::max(1, divisione / 4);
    TMemoriaQuantizza memoria{};
    for (TEventoMidi& e : traccia) {
        const size_t c = e.Canale & 0x0F;
        // Drum notes move just when both flags are set.
        if (preset.Quantizza && (c != kCanaleBatteria || preset.QuantizzaBatteria)) QuantizzaNota(e, griglia, memoria);
        if (e.Tipo == 0xC0) {
            const int32_t nuovo = NuovoProgramma(preset, a, c);
            // Only program changes already in the track are rewritten; none is inserted for a
            // channel without one.
            if (nuovo >= 0 && !(c != kCanaleBatteria && ECoro(e.Dato1))) e.Dato1 = static_cast<uint8_t>(nuovo);
            // Recorded after the replacement, because the bend test below needs the program that
            // will actually sound.
            programmiCorrenti[c] = e.Dato1;
        } else if (e.ENotaOn()) {
            const double fattore = FattoreVelocita(preset, a, c);
            // Skipping 1.0 leaves those velocities exactly as read, without the clamp.
            if (fattore != 1.0) e.Dato2 = ScalaVelocita(e.Dato2, fattore);
        } else if (e.Tipo == 0xE0 && c != kCanaleBatteria) {
            const int32_t corrente = programmiCorrenti[c];
            const int32_t primo = a.PrimiProgrammi[c];
            // Bends survive on an instrument that bends and still has the channel's first program.
            // A guitar channel changed from 25 to 30 loses them, since 30 differs from its first
            // program.
            if (!(ProgrammaCheCurva(corrente) && (primo == -1 || corrente == primo))) {
                // 64 * 128 + 0 is 8192, the wheel's centre. The event stays, so the event count
                // does not change.
                e.Dato1 = 0;
                e.Dato2 = 64;
            }
        }
    }
}

bool CostruisciStilizzato(const std::string& nomeIngresso, const TPresetStileMidi& preset,
                          std::vector<uint8_t>& uscita) {
    std::vector<uint8_t> contenuto;
    if (!platform::LeggiFileBinario(nomeIngresso, contenuto)) return false;
    const std::span<const uint8_t> dati(contenuto);
    std::vector<TChunkTraccia> chunk;
    if (!HaIntestazioneMidi(dati) || !ElencaChunkDichiarati(dati, chunk)) return false;
    // The 14 header bytes go out unchanged, so the division in the file stays the one that was
    // read.
    uscita.assign(contenuto.begin(), contenuto.begin() + 14);
    const uint16_t letta = LeggiBE16(dati, 12);
    // The fallback serves the analysis and the grid only.
    const uint16_t divisione = letta == 0 ? kDivisioneMidiDiRiserva : letta;
    // Programs carry over from track to track; everything else is learnt per track.
    TProgrammiCanali programmiCorrenti{};
    TArrayEventi traccia;
    for (const TChunkTraccia& c : chunk) {
        CedeUI();
        LeggiTraccia(c.Corpo, traccia);
        StilizzaTraccia(traccia, preset, divisione, programmiCorrenti);
        ScriviChunkTraccia(uscita, traccia);
    }
    return true;
}

}  // namespace

bool ApplicaStileMidi(const std::string& nomeIngresso, TStileMidi stile, std::string& nomeUscita) {
    nomeUscita = NomeFileTempUnico("styled_", ".mid");
    // A value outside the presets stands for the original voicing: nothing to apply.
    if (stile < 0 || stile >= CountStili()) return false;
    // An exception, such as a failed allocation, ends as false like a failed read or write.
    try {
        std::vector<uint8_t> uscita;
        // Nothing is written unless the build succeeded.
        return CostruisciStilizzato(nomeIngresso, TabellaStiliMidi[static_cast<size_t>(stile)], uscita) &&
               ScriviUscitaPasso(nomeUscita, uscita);
    } catch (...) {
        return false;
    }
}
