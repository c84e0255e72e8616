#include "analysis/mappa_eco.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <vector>

#include "analysis/brano_fraseggio.h"
#include "midi/mappa_tempo.h"
#include "midi/traccia_midi.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kNoteMinime = 8;
constexpr double kRitardoMinimo = 0.08;
constexpr double kRitardoMassimo = 0.5;
constexpr double kScartoVicino = 0.03;

struct TNotaEcoRuoli {
    int32_t Canale = 0;
    int32_t Nota = 0;
    double Secondi = 0.0;
};

// What the running time needs of an event, small enough to sort the whole song quickly.
struct TPassoTempo {
    int64_t Tick = 0;
    int32_t Ordine = 0;
    bool ETempo = false;
    int32_t Tempo = 0;
    int32_t Canale = -1;  // a note-on's channel, -1 for the other events
    int32_t Nota = 0;
};

// The song's events in time order (tick, then order key), as the running time walks them.
std::vector<TPassoTempo> PassiInOrdine(const TArrayEventi& eventi) {
    std::vector<TPassoTempo> passi;
    passi.reserve(eventi.size());
    for (const TEventoMidi& e : eventi) {
        TPassoTempo& p = passi.emplace_back();
        p.Tick = e.Tick;
        p.Ordine = e.Ordine;
        if (ETempoAccettato(e, TPayloadTempo::ptSoloTre)) {
            p.ETempo = true;
            p.Tempo = e.MicrosecondiQuarto();
        } else if (e.ENotaOn() && e.Canale != kCanaleBatteria) {
            p.Canale = e.Canale;
            p.Nota = e.Dato1;
        }
    }
    std::stable_sort(passi.begin(), passi.end(), [](const TPassoTempo& a, const TPassoTempo& b) {
        return a.Tick != b.Tick ? a.Tick < b.Tick : a.Ordine < b.Ordine;
    });
    return passi;
}

std::vector<TNotaEcoRuoli> NoteInSecondi(const TArrayEventi& eventi, uint16_t divisione) {
    std::vector<TNotaEcoRuoli> note;
    // The step is worked out in single precision and added to a double time.
    TOrologioTempo orologio;
    orologio.Divisione = divisione;
    orologio.Ordine = TOrdineDivisioni::odSingola;
    for (const TPassoTempo& e : PassiInOrdine(eventi)) {
        const double secondi = AvanzaAlTick(orologio, e.Tick);
        if (e.ETempo) CambiaTempo(orologio, e.Tempo);
        if (e.Canale >= 0) note.push_back({e.Canale, e.Nota, secondi});
    }
    return note;
}

// The delays at which each other channel played the same pitch before each note of c: per
// note at most one delay per channel, its latest matching note within the window.
std::array<std::vector<double>, 16> RitardiVerso(const std::vector<TNotaEcoRuoli>& note, int32_t c) {
    std::array<std::vector<double>, 16> ritardi;
    for (size_t i = 0; i < note.size(); ++i) {
        if (note[i].Canale != c) continue;
        std::array<bool, 16> segnato{};
        for (size_t j = i; j-- > 0;) {
            const double distanza = note[i].Secondi - note[j].Secondi;
            if (distanza > kRitardoMassimo) break;
            const auto k = static_cast<size_t>(note[j].Canale);
            if (note[j].Canale == c || segnato[k] || note[j].Nota != note[i].Nota || distanza < kRitardoMinimo) continue;
            ritardi[k].push_back(distanza);
            segnato[k] = true;
        }
    }
    return ritardi;
}

// The channel c repeats most closely, with its median delay; -1 when none qualifies.
int32_t MiglioreOriginale(std::array<std::vector<double>, 16>& ritardi, size_t noteCanale, double& ritardo) {
    const auto soglia = static_cast<size_t>(0.9 * static_cast<double>(noteCanale));
    int32_t migliore = -1;
    size_t miglioriVicini = 0;
    for (int32_t k = 0; k < 16; ++k) {
        std::vector<double>& lista = ritardi[static_cast<size_t>(k)];
        if (lista.empty() || lista.size() < soglia) continue;
        std::sort(lista.begin(), lista.end());
        const double mediana = lista[lista.size() / 2];
        const auto vicini = static_cast<size_t>(std::count_if(
            lista.begin(), lista.end(), [&](double d) { return std::abs(d - mediana) <= kScartoVicino; }));
        if (vicini >= soglia && vicini > miglioriVicini) {
            migliore = k;
            miglioriVicini = vicini;
            ritardo = mediana;
        }
    }
    return migliore;
}

// A copy of a copy plays the main part itself.
void AnnullaCopieDiCopie(TMappaEco& mappa) {
    for (size_t c = 0; c < 16; ++c) {
        const int32_t principale = mappa.Principale[c];
        if (principale == static_cast<int32_t>(c)) continue;
        if (mappa.Principale[static_cast<size_t>(principale)] != principale) {
            mappa.Principale[c] = static_cast<int32_t>(c);
            mappa.Ritardo[c] = 0.0;
        }
    }
}

struct TCacheMappaEco {
    std::mutex Guardia;
    std::string MappaEcoFile;
    int64_t MappaEcoEta = -1;
    TMappaEco Mappa;
};

TCacheMappaEco& Cache() {
    static TCacheMappaEco cache;
    return cache;
}

std::string NomeEspanso(const std::string& nomeFile) {
    std::error_code errore;
    const fs::path assoluto = fs::absolute(nomeFile, errore);
    return errore ? nomeFile : assoluto.lexically_normal().string();
}

int64_t EtaFile(const std::string& nomeFile) {
    std::error_code errore;
    const auto tempo = fs::last_write_time(nomeFile, errore);
    return errore ? -1 : static_cast<int64_t>(tempo.time_since_epoch().count());
}

void AggiornaSenzaBlocco(TCacheMappaEco& cache, const std::string& nomeFile) {
    const std::string nome = NomeEspanso(nomeFile);
    const int64_t eta = EtaFile(nomeFile);
    if (nome == cache.MappaEcoFile && eta == cache.MappaEcoEta) return;
    cache.Mappa = RilevaMappaEco(nomeFile);
    cache.MappaEcoEta = eta;
    cache.MappaEcoFile = nome;
}

}  // namespace

TMappaEco RilevaMappaEco(const TArrayEventi& eventi, uint16_t divisione) {
    TMappaEco mappa;
    try {
        const std::vector<TNotaEcoRuoli> note = NoteInSecondi(eventi, divisione);
        for (int32_t c = 0; c < 16; ++c) {
            const auto noteCanale = static_cast<size_t>(
                std::count_if(note.begin(), note.end(), [c](const TNotaEcoRuoli& n) { return n.Canale == c; }));
            if (c == kCanaleBatteria || noteCanale < kNoteMinime) continue;
            std::array<std::vector<double>, 16> ritardi = RitardiVerso(note, c);
            double ritardo = 0.0;
            const int32_t originale = MiglioreOriginale(ritardi, noteCanale, ritardo);
            if (originale < 0) continue;
            mappa.Principale[static_cast<size_t>(c)] = originale;
            mappa.Ritardo[static_cast<size_t>(c)] = ritardo;
        }
        AnnullaCopieDiCopie(mappa);
    } catch (...) {
        // The map stays as far as it was filled.
    }
    return mappa;
}

TMappaEco RilevaMappaEco(const std::string& nomeFile) {
    try {
        std::array<uint8_t, 14> intestazione{};
        uint16_t divisione = 0;
        TArrayEventi eventi;
        if (nomeFile.empty() || !LeggiTutteTracceMidi(nomeFile, divisione, eventi)) return TMappaEco{};
        if (!LeggiIntestazioneMidi(nomeFile, intestazione) || (intestazione[12] == 0 && intestazione[13] == 0))
            return TMappaEco{};
        return RilevaMappaEco(eventi, divisione);
    } catch (...) {
        return TMappaEco{};
    }
}

void AggiornaMappaEco(const std::string& nomeFile) {
    TCacheMappaEco& cache = Cache();
    const std::lock_guard<std::mutex> blocco(cache.Guardia);
    AggiornaSenzaBlocco(cache, nomeFile);
}

int32_t CanaleEco(const std::string& nomeFile, int32_t canale, double& ritardo) {
    ritardo = 0.0;
    if (canale < 0 || canale > 15) return canale;
    TCacheMappaEco& cache = Cache();
    const std::lock_guard<std::mutex> blocco(cache.Guardia);
    AggiornaSenzaBlocco(cache, nomeFile);
    const auto c = static_cast<size_t>(canale);
    if (cache.Mappa.Principale[c] != canale) ritardo = cache.Mappa.Ritardo[c];
    return cache.Mappa.Principale[c];
}
