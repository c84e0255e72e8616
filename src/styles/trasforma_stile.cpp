#include "styles/trasforma_stile.h"

#include <algorithm>
#include <filesystem>

#include "platform/arrotonda.h"
#include "styles/copia_stile.h"
#include "styles/crescendo_sezioni.h"

namespace {

bool ProgrammaPiegabile(int32_t p) {
    return (p >= 24 && p <= 31) || (p >= 40 && p <= 44) || (p >= 56 && p <= 79) || (p >= 104 && p <= 111);
}

// Counts which bends of one track are still alive, to find a bend's neighbours quickly.
class TContaVivi {
public:
    explicit TContaVivi(size_t n) : albero_(n + 1, 0) {
        for (size_t i = 0; i < n; ++i) Aggiungi(i, 1);
    }
    void Aggiungi(size_t i, int32_t d) {
        for (size_t j = i + 1; j < albero_.size(); j += j & (~j + 1)) albero_[j] += d;
    }
    int32_t Fino(size_t n) const {  // alive among the first n
        int32_t s = 0;
        for (size_t j = n; j > 0; j -= j & (~j + 1)) s += albero_[j];
        return s;
    }

private:
    std::vector<int32_t> albero_;
};

struct TCambioProgramma {
    int64_t Tick;
    int32_t Programma;
};

// The program changes and the bends of every channel, found in one pass over the song.
struct TIndiceBend {
    std::array<std::vector<TCambioProgramma>, 16> Cambi;    // by tick, track order within a tick
    std::array<std::vector<std::vector<size_t>>, 16> Bend;  // per channel and track, in list order
};

TIndiceBend IndiceBend(const TLavoroStile& lavoro) {
    TIndiceBend x;
    for (auto& b : x.Bend) b.resize(lavoro.Midi.Tracce.size());
    for (size_t n = 0; n < lavoro.Midi.Tracce.size(); ++n) {
        const TTracciaStile& t = lavoro.Midi.Tracce[n];
        for (size_t i = 0; i < t.size(); ++i) {
            const TEvStile& e = t[i];
            if (e.Cancellato) continue;
            if (e.ETipo(0xC0))
                x.Cambi[e.Canale()].push_back({e.Tick, e.Dato1});
            else if (e.ETipo(0xE0))
                x.Bend[e.Canale()][n].push_back(i);
        }
    }
    for (auto& c : x.Cambi)
        std::stable_sort(c.begin(), c.end(),
                         [](const TCambioProgramma& a, const TCambioProgramma& b) { return a.Tick < b.Tick; });
    return x;
}

int32_t ProgrammaAlTick(const std::vector<TCambioProgramma>& cambi, int64_t tick) {
    const auto it = std::upper_bound(cambi.begin(), cambi.end(), tick,
                                     [](int64_t t, const TCambioProgramma& c) { return t < c.Tick; });
    return it == cambi.begin() ? -1 : std::prev(it)->Programma;
}

void PuliziaBendTraccia(TTracciaStile& traccia, const std::vector<size_t>& bend,
                        const std::vector<TCambioProgramma>& cambi, bool cambiato, int64_t divisione) {
    if (bend.empty()) return;
    std::vector<size_t> perTick(bend.size());
    for (size_t i = 0; i < bend.size(); ++i) perTick[i] = i;
    std::stable_sort(perTick.begin(), perTick.end(),
                     [&](size_t a, size_t b) { return traccia[bend[a]].Tick < traccia[bend[b]].Tick; });
    std::vector<int64_t> tick(bend.size());
    std::vector<size_t> posizione(bend.size());
    for (size_t p = 0; p < perTick.size(); ++p) {
        tick[p] = traccia[bend[perTick[p]]].Tick;
        posizione[perTick[p]] = p;
    }
    TContaVivi vivi(bend.size());
    for (size_t b = 0; b < bend.size(); ++b) {
        TEvStile& e = traccia[bend[b]];
        const int32_t programma = ProgrammaAlTick(cambi, e.Tick);
        bool tieni = ProgrammaPiegabile(programma) && !cambiato;
        if (tieni && programma >= 56 && programma <= 79 && std::abs(e.Dato2 * 128 + e.Dato1 - 8192) > 2048) {
            const size_t da =
                static_cast<size_t>(std::lower_bound(tick.begin(), tick.end(), e.Tick - divisione) - tick.begin());
            const size_t a =
                static_cast<size_t>(std::upper_bound(tick.begin(), tick.end(), e.Tick + divisione) - tick.begin());
            tieni = vivi.Fino(a) - vivi.Fino(da) - 1 >= 3;
        }
        if (!tieni) {
            e.Cancellato = true;
            vivi.Aggiungi(posizione[b], -1);
        }
    }
}

// Styles 2 and 3: organs and pads to the drawbar organ, acoustic guitars to the clean
// electric, the other basses to the finger bass.
bool ScambioBlues(int32_t programma, int32_t& nuovo, const char*& nome) {
    if ((programma >= 17 && programma <= 20) || (programma >= 88 && programma <= 95)) {
        nuovo = 16;
        nome = "organo Hammond";
    } else if (programma == 24 || programma == 25) {
        nuovo = 27;
        nome = "chitarra elettrica pulita";
    } else if (programma >= 34 && programma <= 39) {
        nuovo = 33;
        nome = "basso finger";
    } else {
        return false;
    }
    return true;
}

void PuliziaBendCanale(TLavoroStile& lavoro, const TIndiceBend& indice, int32_t canale,
                       const TProgrammiCanali& programmi) {
    const bool cambiato = programmi[canale] != -1 && programmi[canale] != lavoro.PrimoProgramma[canale];
    for (size_t n = 0; n < lavoro.Midi.Tracce.size(); ++n)
        PuliziaBendTraccia(lavoro.Midi.Tracce[n], indice.Bend[canale][n], indice.Cambi[canale], cambiato,
                           lavoro.Midi.Divisione);
}

void PuliziaBendTutti(TLavoroStile& lavoro, const TProgrammiCanali& programmi) {
    const TIndiceBend indice = IndiceBend(lavoro);
    for (int32_t c = 0; c < 16; ++c)
        if (c != 9 && lavoro.Usato[c]) PuliziaBendCanale(lavoro, indice, c, programmi);
}

std::string TimbriBlues(TLavoroStile& lavoro, TProgrammiCanali& programmi) {
    std::string righe;
    for (int32_t c = 0; c < 16; ++c) {
        int32_t nuovo = 0;
        const char* nome = nullptr;
        if (c == 9 || !lavoro.Usato[c] || !ScambioBlues(lavoro.PrimoProgramma[c], nuovo, nome)) continue;
        programmi[c] = nuovo;
        for (TTracciaStile& t : lavoro.Midi.Tracce)
            for (TEvStile& e : t) {
                int32_t n = 0;
                const char* x = nullptr;
                if (e.EProgrammaDi(c) && ScambioBlues(e.Dato1, n, x)) e.Dato1 = static_cast<uint8_t>(n);
            }
        righe += "- Canale " + std::to_string(c + 1) + ": -> " + nome + "\n";
    }
    PuliziaBendTutti(lavoro, programmi);
    return righe.empty() ? "Arrangiamento: nessuno strumento da cambiare.\n" : "Arrangiamento:\n" + righe;
}

std::string RigaProduzione(int32_t stile) {
    switch (stile) {
        case 4:
            return "Produzione: profilo rock blues (piu' presenza, stereo appena piu' raccolto), limitatore dei "
                   "picchi, niente sfumata (applicata nel preascolto e nell'MP3).";
        case 3:
            return "Produzione: profilo blues shuffle (meno bassi, piu' presenza e brillantezza, stereo piu' largo), "
                   "limitatore dei picchi, niente sfumata (applicata nel preascolto e nell'MP3).";
        case 2:
            return "Produzione: profilo blues lento (medio-bassi piu' puliti, piu' presenza), compressione morbida, "
                   "niente sfumata (applicata nel preascolto e nell'MP3).";
        default:
            return "Produzione: suono piu' caldo, compressione morbida, riverbero piu' presente, sfumata finale "
                   "(applicata nel preascolto e nell'MP3).";
    }
}

bool PopVeloce(const std::string& sorgente, const std::string& destinazione, const TSceltaStile& scelta, double F,
               std::string& rapporto) {
    if (scelta.Interpretazione) {
        if (!CrescendoSezioni(sorgente, destinazione, rapporto, F, 0.25)) return false;
        rapporto = "Pop veloce: arrangiamento invariato. " + rapporto;
        return true;
    }
    std::string errore;
    if (!CopiaFileStile(sorgente, destinazione, errore)) {
        rapporto = "Impossibile copiare il file MIDI.";
        return false;
    }
    rapporto = "Pop veloce: arrangiamento e interpretazione della guida invariati.";
    return true;
}

}  // namespace

uint8_t VelocitaStile(double valore) {
    return static_cast<uint8_t>(std::clamp<int64_t>(platform::Arrotonda(valore), 1, 127));
}

int32_t MedianaVelocity(std::vector<uint8_t> velocita) {
    if (velocita.empty()) return 64;
    const auto mezzo = velocita.begin() + static_cast<std::ptrdiff_t>(velocita.size() / 2);
    std::nth_element(velocita.begin(), mezzo, velocita.end());
    return *mezzo;
}

uint32_t TempoAlTick(const TLavoroStile& lavoro, int64_t tick) {
    const auto& m = lavoro.MappaTempo;
    const auto it =
        std::upper_bound(m.begin(), m.end(), tick, [](int64_t t, const TVoceTempo& v) { return t < v.Tick; });
    return it == m.begin() ? 500000 : std::prev(it)->Tempo;
}

int64_t MsInTick(const TLavoroStile& lavoro, int64_t tick, double millisecondi) {
    uint32_t tempo = TempoAlTick(lavoro, tick);
    if (tempo == 0) tempo = 500000;
    return platform::Arrotonda(lavoro.Midi.Divisione * millisecondi * 1000.0 / tempo);
}

void RaccogliFattiStile(TLavoroStile& lavoro) {
    lavoro.PrimoProgramma.fill(-1);
    bool tracciaTempo = false;
    int32_t massimo = -1;
    for (size_t n = 0; n < lavoro.Midi.Tracce.size(); ++n)
        for (const TEvStile& e : lavoro.Midi.Tracce[n]) {
            massimo = std::max(massimo, e.Ordine);
            if (e.ETempo()) {
                lavoro.MappaTempo.push_back({e.Tick, e.Tempo()});
                if (!tracciaTempo) lavoro.TracciaTempo = n;
                tracciaTempo = true;
            } else if (e.ENotaOn()) {
                lavoro.Usato[e.Canale()] = true;
                lavoro.Velocita[e.Canale()].push_back(e.Dato2);
            } else if (e.ETipo(0xC0) && lavoro.PrimoProgramma[e.Canale()] < 0) {
                lavoro.PrimoProgramma[e.Canale()] = e.Dato1;
            }
        }
    std::stable_sort(lavoro.MappaTempo.begin(), lavoro.MappaTempo.end(),
                     [](const TVoceTempo& a, const TVoceTempo& b) { return a.Tick < b.Tick; });
    for (size_t c = 0; c < 16; ++c) lavoro.Mediana[c] = MedianaVelocity(lavoro.Velocita[c]);
    lavoro.ProssimoOrdine = massimo + 1;
}

void PuliziaBendStile(TLavoroStile& lavoro, int32_t canale, const TProgrammiCanali& programmi) {
    PuliziaBendCanale(lavoro, IndiceBend(lavoro), canale, programmi);
}

bool TrasformaStileBase(const std::string& sorgente, const std::string& destinazione, const TSceltaStile& scelta,
                        TProgrammiCanali& programmi, std::string& rapporto) {
    programmi.fill(-1);
    rapporto.clear();
    std::error_code ec;
    if (!std::filesystem::exists(sorgente, ec)) {
        rapporto = "File MIDI non trovato.";
        return false;
    }
    TLavoroStile lavoro;
    lavoro.I = static_cast<double>(static_cast<float>(std::clamp(scelta.Intensita, 0, 100)) / 100.0f);
    lavoro.F = lavoro.I / 0.7;
    if (scelta.Stile == 1) return PopVeloce(sorgente, destinazione, scelta, lavoro.F, rapporto);
    if (!LeggiMidiStile(sorgente, true, lavoro.Midi, rapporto)) return false;
    RaccogliFattiStile(lavoro);
    if (scelta.Arrangiamento) {
        if (scelta.Stile == 0) {
            bool riuscito = true;
            const std::string testo = ArrangiamentoBallad(lavoro, sorgente, programmi, riuscito);
            if (!riuscito) {
                rapporto = "Impossibile analizzare il contesto della Ballad.";
                return false;
            }
            rapporto += testo;
        } else if (scelta.Stile == 2 || scelta.Stile == 3) {
            rapporto += TimbriBlues(lavoro, programmi);
        }
    }
    if (scelta.Interpretazione) {
        if (scelta.Stile == 2)
            rapporto += InterpretazioneBluesLento(lavoro);
        else if (scelta.Stile == 3)
            rapporto += InterpretazioneShuffle(lavoro);
        else if (scelta.Stile == 0)
            rapporto += InterpretazioneBallad(lavoro);
    }
    PuliziaBendTutti(lavoro, programmi);
    std::string errore;
    if (!ScriviMidiStile(destinazione, lavoro.Midi, errore)) {
        rapporto = errore;
        return false;
    }
    if (scelta.Interpretazione && lavoro.I > 0.0 && scelta.Stile >= 2 && scelta.Stile <= 4) {
        std::string testo;
        if (CrescendoSezioni(destinazione, destinazione, testo, lavoro.F, scelta.Stile == 4 ? 0.2 : 0.15))
            rapporto += testo + "\n";
    }
    if (scelta.Produzione) rapporto += RigaProduzione(scelta.Stile) + "\n";
    return true;
}
