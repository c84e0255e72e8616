/*
 * Adds synthetic fret noises to a song or writes them on their own. The song is read whole,
 * AnalizzaRumoriCorde proposes the places, CanaleScelto keeps one guitar channel and Posa thins
 * its candidates by time while filling TParteRumori. That part starts with the setup from
 * Impostazione, which must come first because the order keys rise with each added event. Nothing
 * is written unless Posa placed at least one noise.
 */
#include "analysis/rumori_corde_aggiungi.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "analysis/rumori_corde_analisi.h"
#include "analysis/rumori_corde_file.h"
#include "platform/stesso_file.h"
#include "midi/traccia_midi.h"

namespace {

constexpr uint8_t kNotaRumore = 60;
// Far larger than a usual candidate count, so an acoustic part with one candidate (1,000,001)
// beats an electric one with 500.
constexpr int32_t kBonusAcustica = 1'000'000;

// The noise part's events, with order keys from -100 upward so that they come ahead of the
// song's events of the same tick.
struct TParteRumori {
    uint8_t Canale = 0;
    int32_t Ordine = -100;
    TArrayEventi Eventi;

    // The key grows with each call, so events added at one tick keep their call order, such as the
    // pan ahead of its note-on.
    void Aggiungi(int64_t tick, uint8_t tipo, uint8_t d1, uint8_t d2) {
        Eventi.push_back(EventoCanale(tick, tipo, Canale, d1, d2, Ordine++));
    }
};

// The two bank selects come before the program change because a bank only takes effect with the
// next program change. Volume, expression, centre pan and reverb send follow.
void Impostazione(TParteRumori& parte) {
    parte.Aggiungi(0, 0xB0, 0, 0);
    parte.Aggiungi(0, 0xB0, 32, 0);
    parte.Aggiungi(0, 0xC0, 120, 0);  // guitar fret noise
    parte.Aggiungi(0, 0xB0, 7, 55);
    parte.Aggiungi(0, 0xB0, 11, 80);
    parte.Aggiungi(0, 0xB0, 10, 64);
    parte.Aggiungi(0, 0xB0, 91, 110);
}

// Any channel message marks a channel as used, even without notes. The drum channel is never
// offered; -1 means that the rest are taken.
int32_t CanaleLibero(const TArrayEventi& eventi) {
    std::array<bool, 16> usato{};
    for (const TEventoMidi& e : eventi)
        if (e.EMessaggioCanale()) usato[e.Canale] = true;
    for (int32_t c = 0; c < 16; ++c)
        if (c != kCanaleBatteria && !usato[c]) return c;
    return -1;
}

// One guitar part gets the noises: the one with most candidates, an acoustic one first.
int32_t CanaleScelto(const TAnalisiRumori& analisi) {
    std::array<int64_t, 16> punti{};
    for (const TCandidatoRumore& c : analisi.Candidati) ++punti[c.Canale];
    int32_t scelto = -1;
    for (int32_t c = 0; c < 16; ++c) {
        if (punti[c] == 0) continue;
        const int32_t p = analisi.ProgrammaUltimaNota[c];
        // Programs 24 and 25 get the same bonus, so between two acoustic parts the number of
        // candidates decides.
        if (p == 24 || p == 25) punti[c] += kBonusAcustica;
        // The strict comparison gives a tie to the lower channel. With no candidates the result
        // stays -1.
        if (scelto < 0 || punti[c] > punti[scelto]) scelto = c;
    }
    return scelto;
}

struct TPosati {
    std::array<int32_t, 4> PerTipo{};
    int32_t Totale = 0;
    // Tick for the End of Track, never before the value passed to Posa.
    int64_t Fine = 0;
};

// A noise at most every beat on one channel and every quarter beat in all; within an
// eighth-beat window the channel that has waited longest wins.
TPosati Posa(const std::vector<TCandidatoRumore>& cand, int32_t D, TParteRumori& parte, int64_t fine) {
    TPosati posati;
    posati.Fine = fine;
    std::array<int64_t, 16> ultimoRumore;
    // Two beats before zero, so that a candidate at tick 0 already meets both spacing rules.
    ultimoRumore.fill(-2 * static_cast<int64_t>(D));
    int64_t ultimoPosto = -2 * static_cast<int64_t>(D);
    int32_t ultimoCanale = -1;
    auto prematuro = [&](const TCandidatoRumore& c) { return c.Tick < ultimoRumore[c.Canale] + D; };
    size_t i = 0;
    while (i < cand.size()) {
        if (prematuro(cand[i]) || cand[i].Tick < ultimoPosto + D / 4) {
            ++i;
            continue;
        }
        size_t migliore = i, j = i;
        int32_t chiaveMigliore = 17;
        for (; j < cand.size() && cand[j].Tick <= cand[i].Tick + D / 8; ++j) {
            // Ranks the channels in a circle starting after the last one served: after channel 3,
            // channel 4 gets 0, channel 2 gets 14 and channel 3 itself 15. A channel still within
            // its beat gets 16 and cannot beat cand[i], whose key is at most 15. With the single
            // channel that AggiungiRumoriCorde passes, the first candidate wins.
            const int32_t chiave = prematuro(cand[j]) ? 16 : (cand[j].Canale - ultimoCanale + 15) % 16;
            if (chiave < chiaveMigliore) {
                chiaveMigliore = chiave;
                migliore = j;
            }
        }
        const TCandidatoRumore& v = cand[migliore];
        // The noise leads its note but cannot start before tick 0. With D = 480, a note at 960 and
        // a lead of 48, it sounds from 912 to 1032, and Fine becomes at least 1512, one beat
        // later.
        const int64_t inizio = std::max<int64_t>(0, v.Tick - v.Anticipo);
        const int64_t durata = std::max<int64_t>(1, D / 4);
        parte.Aggiungi(inizio, 0xB0, 10, static_cast<uint8_t>(v.Pan));
        parte.Aggiungi(inizio, 0x90, kNotaRumore, static_cast<uint8_t>(v.Velocita));
        parte.Aggiungi(inizio + durata, 0x80, kNotaRumore, 0);
        posati.Fine = std::max(posati.Fine, inizio + durata + D);
        ++posati.PerTipo[static_cast<size_t>(v.Tipo)];
        ++posati.Totale;
        // Spacing is measured from the guitar note, not from the earlier start of the noise.
        ultimoRumore[v.Canale] = v.Tick;
        ultimoCanale = v.Canale;
        ultimoPosto = v.Tick;
        // Drops the rest of the window. The scan takes in at least cand[i], so the loop always
        // moves on.
        i = j;
    }
    return posati;
}

bool MetaDiTempo(const TEventoMidi& e) {
    return e.EMeta(0x51) || e.EMeta(0x58) || e.EMeta(0x59);
}

std::string Riepilogo(const TPosati& p) {
    return std::to_string(p.PerTipo[trScivolata]) + " espliciti, " + std::to_string(p.PerTipo[trSpostamento]) +
           " spostamenti melodici, " + std::to_string(p.PerTipo[trAccordo]) + " cambi di accordo, " +
           std::to_string(p.PerTipo[trBasso]) + " passi di basso";
}

}  // namespace

int32_t AggiungiRumoriCorde(const std::string& origine, const std::string& destinazione, int32_t& canaleRumori,
                            int32_t& rumori, std::string& testo, bool soloRumori, uint16_t canaliEsclusi) {
    // The outputs are set to "nothing done" first; the channel and count change only after a
    // successful write.
    canaleRumori = -1;
    rumori = 0;
    testo.clear();
    std::error_code errore;
    if (platform::StessoFile(origine, destinazione) || std::filesystem::exists(destinazione, errore)) {
        testo = "exists";
        return -1;
    }
    TBranoRumori brano;
    const TLetturaRumori lettura = LeggiBranoRumori(origine, brano);
    if (lettura != TLetturaRumori::lrRiuscita) {
        testo = lettura == TLetturaRumori::lrLettura ? "read" : "format";
        return -1;
    }
    // The noise part alone carries no channel messages from the song, so channel 0 cannot clash.
    const int32_t canale = soloRumori ? 0 : CanaleLibero(brano.Eventi);
    if (canale < 0) {
        testo = "full";
        return 0;
    }
    TParteRumori parte;
    parte.Canale = static_cast<uint8_t>(canale);
    Impostazione(parte);

    const int32_t D = brano.Divisione;
    TAnalisiRumori analisi = AnalizzaRumoriCorde(brano.Eventi, D, canaliEsclusi);
    const int32_t scelto = CanaleScelto(analisi);
    std::erase_if(analisi.Candidati, [scelto](const TCandidatoRumore& c) { return c.Canale != scelto; });
    // Starting from the song's last tick keeps the track from ending before the music does.
    const TPosati posati = Posa(analisi.Candidati, D, parte, analisi.UltimoTick);
    if (posati.Totale == 0) {
        testo = "no_slide_or_position_change";
        return 0;
    }

    // The events are moved out of brano, of which only the header is used from here on. The old
    // End of Track events are left out because ScriviBranoRumori adds its own.
    TArrayEventi canzone;
    for (TEventoMidi& e : brano.Eventi)
        if (soloRumori ? MetaDiTempo(e) : !EFineTraccia(e)) canzone.push_back(std::move(e));
    if (!ScriviBranoRumori(destinazione, brano, FondiEventiMidi(canzone, parte.Eventi), posati.Fine))
        throw std::runtime_error("impossibile scrivere " + destinazione);
    canaleRumori = canale;
    rumori = posati.Totale;
    testo = Riepilogo(posati);
    return 1;
}
