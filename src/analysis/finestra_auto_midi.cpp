#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>
#include <vector>

#include "analysis/midi_taglio.h"
#include "analysis/midi_taglio_percorso.h"
#include "analysis/midi_taglio_tempi.h"
#include "midi/evento_midi.h"
#include "platform/arrotonda.h"
#include "platform/file_binario.h"

using namespace midi_taglio;

namespace {

// Per channel, Conteggi[c][k]: the notes (drums left out) that start in seconds 0 to k - 1.
struct TNotePerSecondo {
    std::array<std::vector<int32_t>, 16> Conteggi;
    int64_t N = 0;

    int32_t Tra(size_t c, int64_t da, int64_t a) const {
        const auto indice = [this](int64_t k) { return static_cast<size_t>(std::clamp<int64_t>(k, 0, N)); };
        return Conteggi[c][indice(a)] - Conteggi[c][indice(da)];
    }
};

// The notes are counted on a second walk over the bytes, once the first has given the whole
// tempo map: keeping every note of a long song between the two costs more than the walk.
TNotePerSecondo ContaNotePerSecondo(std::span<const uint8_t> dati, const TSecondiTempo& tabella, int64_t n) {
    TNotePerSecondo note;
    note.N = n;
    for (auto& c : note.Conteggi) c.assign(static_cast<size_t>(n) + 1, 0);
    const auto conta = [&note, &tabella, n](int64_t tick, uint8_t stato, std::span<const uint8_t> corpo) {
        if (!percorso::NotaAccesa(stato, corpo) || CanaleStato(stato) == kCanaleBatteria) return;
        const double secondo = std::floor(SecondiAlTick(tabella, tick));
        if (secondo >= 0 && secondo < static_cast<double>(n))
            ++note.Conteggi[CanaleStato(stato)][static_cast<size_t>(secondo) + 1];
    };
    uint16_t formato = 1, divisione = 480;
    percorso::PercorriDati(dati, formato, divisione, [&conta](std::span<const uint8_t> d, size_t inizio, size_t fine) {
        return percorso::PercorriTraccia(d, inizio, fine, conta);
    });
    for (auto& c : note.Conteggi) std::partial_sum(c.begin(), c.end(), c.begin());
    return note;
}

// Busy channels weigh more than scattered notes: every channel with 8 notes or more in the
// window adds 40.
int64_t Punteggio(const TNotePerSecondo& note, int64_t inizio, int64_t finestra) {
    int64_t punteggio = 0;
    for (size_t c = 0; c < 16; ++c) {
        const int32_t d = note.Tra(c, inizio, std::min(inizio + finestra, note.N));
        punteggio += d + (d >= 8 ? 40 : 0);
    }
    return punteggio;
}

// file: the timing that LeggiTempiNote gives of dati.
double InizioAutoFinestra(std::span<const uint8_t> dati, const TTempiNote& file, double durataFinestra,
                          int32_t passo) {
    const TSecondiTempo tabella = SecondiTempi(file.Tempi, file.Divisione);
    const int64_t n = static_cast<int64_t>(std::floor(SecondiAlTick(tabella, file.UltimoTick))) + 2;
    // Beyond the song's length a window changes nothing; the bound keeps the sums in range.
    const int64_t w = std::clamp<int64_t>(platform::Arrotonda(durataFinestra), -n, n);
    const bool ogniSecondo = passo <= 1;
    if (ogniSecondo && w + 2 >= n) return 0;
    const int64_t primo = ogniSecondo && n - w > 20 ? 10 : 0;
    const int64_t ultimo = std::max(primo, ogniSecondo ? n - w - 2 : n - 12);
    const int64_t incremento = ogniSecondo ? 1 : passo;
    const TNotePerSecondo note = ContaNotePerSecondo(dati, tabella, n);
    int64_t migliore = primo;
    int64_t punteggioMigliore = Punteggio(note, primo, w);
    for (int64_t s = primo + incremento; s <= ultimo; s += incremento) {
        const int64_t p = Punteggio(note, s, w);
        if (p > punteggioMigliore) {
            punteggioMigliore = p;
            migliore = s;
        }
    }
    return static_cast<double>(migliore);
}

}  // namespace

double InizioAutoFinestraMidi(const std::string& nomeFile, double durataFinestra, int32_t passo) {
    try {
        std::vector<uint8_t> dati;
        TTempiNote file;
        if (nomeFile.empty() || !platform::LeggiFileBinario(nomeFile, dati) || !LeggiTempiNote(dati, file, false))
            return 0;
        return InizioAutoFinestra(dati, file, durataFinestra, passo);
    } catch (...) {
        return 0;
    }
}

TDurataEFinestraMidi DurataEFinestraAutoMidi(const std::string& nomeFile, double durataFinestra, int32_t passo) {
    TDurataEFinestraMidi esito;
    std::vector<uint8_t> dati;
    TTempiNote file;
    try {
        if (nomeFile.empty() || !platform::LeggiFileBinario(nomeFile, dati) || !LeggiTempiNote(dati, file, false))
            return esito;
        esito.Durata = TickASecondi(file.Tempi, file.Divisione, file.UltimoTick);
    } catch (...) {
        return esito;
    }
    try {
        esito.InizioFinestra = InizioAutoFinestra(dati, file, durataFinestra, passo);
    } catch (...) {
        esito.InizioFinestra = 0;
    }
    return esito;
}
