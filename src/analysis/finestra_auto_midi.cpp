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

// The note-ons of channel c (drums left out) in second k - 1 at Grezzi[c][k], as far as the
// counting has reached; TNotePerSecondo's sums once the song's length is known.
struct TNoteGrezze {
    std::array<std::vector<int32_t>, 16> Grezzi;

    void Conta(uint8_t canale, double secondo) {
        std::vector<int32_t>& c = Grezzi[canale];
        const size_t k = static_cast<size_t>(secondo) + 1;
        if (c.size() <= k) c.resize(k + 1, 0);
        ++c[k];
    }
    // The counts of seconds 0 to n - 1, summed.
    TNotePerSecondo Somme(int64_t n) const {
        TNotePerSecondo note;
        note.N = n;
        for (size_t c = 0; c < 16; ++c) {
            note.Conteggi[c].assign(static_cast<size_t>(n) + 1, 0);
            const size_t fine = std::min(Grezzi[c].size(), static_cast<size_t>(n) + 1);
            std::copy(Grezzi[c].begin(), Grezzi[c].begin() + static_cast<std::ptrdiff_t>(fine), note.Conteggi[c].begin());
            std::partial_sum(note.Conteggi[c].begin(), note.Conteggi[c].end(), note.Conteggi[c].begin());
        }
        return note;
    }
};

// A song longer than this (in seconds) is counted the long way, into tables of its length.
constexpr double kSecondiGrezziMassimi = 1 << 20;
// The tempo table is rebuilt at most this often within the single walk.
constexpr int32_t kRicostruzioniMassime = 64;

// The timing of LeggiTempiNote (without note-ons) and, on the same walk, the notes per
// second and per note number: each note is timed with the tempo changes met so far, which is
// what the whole map gives as long as no change met later lies at or before a note already
// timed. Pronte is false when one does (or the song is too long or too rich in changes for
// the single walk): the notes per second then need the second walk, the rest stands.
struct TPassataUnica {
    TTempiNote File;
    int32_t Tracce = 0;
    bool Pronte = true;
    TNoteGrezze Note;
    TConteggiAltezze Altezze{};
};

void PercorriUnaVolta(std::span<const uint8_t> dati, TPassataUnica& p) {
    TTempiNote& file = p.File;
    TSecondiTempo tabella = SecondiTempi(file.Tempi, file.Divisione);
    bool tabellaVecchia = false;
    int32_t ricostruzioni = 0;
    int64_t ultimaNota = -1;  // the latest tick of a note timed so far
    size_t segmento = 0;
    const auto visita = [&](int64_t tick, uint8_t stato, std::span<const uint8_t> corpo) {
        file.UltimoTick = std::max(file.UltimoTick, tick);
        // The same tests as LeggiTempiNote.
        if (stato == 0xFF && corpo.size() == 5 && corpo[0] == 0x51 && corpo[1] == 3) {
            if (tick <= ultimaNota || (!file.Tempi.Tick.empty() && tick < file.Tempi.Tick.back())) p.Pronte = false;
            file.Tempi.Tick.push_back(tick);
            file.Tempi.Microsecondi.push_back((corpo[2] << 16) | (corpo[3] << 8) | corpo[4]);
            tabellaVecchia = true;
            return;
        }
        if (!percorso::NotaAccesa(stato, corpo)) return;
        ++p.Altezze[CanaleStato(stato)][corpo[0] & 0x7F];
        if (!p.Pronte || CanaleStato(stato) == kCanaleBatteria) return;
        if (tabellaVecchia) {
            if (++ricostruzioni > kRicostruzioniMassime) {
                p.Pronte = false;
                return;
            }
            tabella = SecondiTempi(file.Tempi, file.Divisione);
            tabellaVecchia = false;
            segmento = 0;
        }
        ultimaNota = std::max(ultimaNota, tick);
        const double secondo = std::floor(SecondiAlTickDa(tabella, tick, segmento));
        if (secondo >= kSecondiGrezziMassimi) p.Pronte = false;
        else if (secondo >= 0) p.Note.Conta(CanaleStato(stato), secondo);
    };
    uint16_t formato = 1;
    p.Tracce = percorso::PercorriDati(dati, formato, file.Divisione,
                                      [&](std::span<const uint8_t> d, size_t inizio, size_t fine) {
                                          segmento = 0;
                                          // The division is the header's only from here on.
                                          if (tabella.Divisione != file.Divisione) tabellaVecchia = true;
                                          return percorso::PercorriTraccia(d, inizio, fine, visita);
                                      });
    if (p.Tracce > 0) OrdinaMappaTempo(file.Tempi);
}

// The notes are counted on a second walk over the bytes, once the first has given the whole
// tempo map: keeping every note of a long song between the two costs more than the walk.
TNotePerSecondo ContaNotePerSecondo(std::span<const uint8_t> dati, const TSecondiTempo& tabella, int64_t n) {
    TNotePerSecondo note;
    note.N = n;
    for (auto& c : note.Conteggi) c.assign(static_cast<size_t>(n) + 1, 0);
    size_t segmento = 0;  // the tempo segment of the track's last note: ticks only grow along a track
    const auto conta = [&note, &tabella, n, &segmento](int64_t tick, uint8_t stato, std::span<const uint8_t> corpo) {
        if (!percorso::NotaAccesa(stato, corpo) || CanaleStato(stato) == kCanaleBatteria) return;
        const double secondo = std::floor(SecondiAlTickDa(tabella, tick, segmento));
        if (secondo >= 0 && secondo < static_cast<double>(n))
            ++note.Conteggi[CanaleStato(stato)][static_cast<size_t>(secondo) + 1];
    };
    uint16_t formato = 1, divisione = 480;
    percorso::PercorriDati(dati, formato, divisione,
                           [&conta, &segmento](std::span<const uint8_t> d, size_t inizio, size_t fine) {
                               segmento = 0;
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

// file: the timing that LeggiTempiNote gives of dati; grezze, when given, its notes per
// second from the single walk.
double InizioAutoFinestra(std::span<const uint8_t> dati, const TTempiNote& file, double durataFinestra,
                          int32_t passo, const TNoteGrezze* grezze = nullptr) {
    const TSecondiTempo tabella = SecondiTempi(file.Tempi, file.Divisione);
    const int64_t n = static_cast<int64_t>(std::floor(SecondiAlTick(tabella, file.UltimoTick))) + 2;
    // Beyond the song's length a window changes nothing; the bound keeps the sums in range.
    const int64_t w = std::clamp<int64_t>(platform::Arrotonda(durataFinestra), -n, n);
    const bool ogniSecondo = passo <= 1;
    if (ogniSecondo && w + 2 >= n) return 0;
    const int64_t primo = ogniSecondo && n - w > 20 ? 10 : 0;
    const int64_t ultimo = std::max(primo, ogniSecondo ? n - w - 2 : n - 12);
    const int64_t incremento = ogniSecondo ? 1 : passo;
    const TNotePerSecondo note = grezze ? grezze->Somme(n) : ContaNotePerSecondo(dati, tabella, n);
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

TDurataEFinestraMidi DurataEFinestraAutoMidi(const std::string& nomeFile, double durataFinestra, int32_t passo,
                                             TMedianeMidi* mediane) {
    TDurataEFinestraMidi esito;
    std::vector<uint8_t> dati;
    TPassataUnica p;
    try {
        if (nomeFile.empty() || !platform::LeggiFileBinario(nomeFile, dati)) return esito;
        PercorriUnaVolta(dati, p);
        // As LeggiTempiNote: no timing when no track was walked.
        if (p.Tracce <= 0) return esito;
        esito.Durata = TickASecondi(p.File.Tempi, p.File.Divisione, p.File.UltimoTick);
    } catch (...) {
        return esito;
    }
    if (mediane) {
        mediane->Mediane = MedianeDaConteggi(p.Altezze);
        mediane->Midi = nomeFile;
    }
    try {
        esito.InizioFinestra = InizioAutoFinestra(dati, p.File, durataFinestra, passo, p.Pronte ? &p.Note : nullptr);
    } catch (...) {
        esito.InizioFinestra = 0;
    }
    return esito;
}
