#include "transcription/bilanciamento_archi.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <future>
#include <stdexcept>

#include "audio/profili_loudness.h"
#include "balance/curve_midi.h"
#include "balance/curve_ruoli.h"
#include "balance/regola_q.h"
#include "balance/regole_ruoli.h"
#include "balance/ruoli_mappa.h"
#include "midi/evento_midi.h"
#include "midi/traccia_midi.h"
#include "platform/file_binario.h"
#include "platform/file_semplici.h"
#include "platform/md5.h"
#include "services/lingua_avvio.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kFinestraMs = 100;

void Elimina(const std::string& percorso) {
    std::error_code errore;
    fs::remove(percorso, errore);
}

bool Rinomina(const std::string& da, const std::string& a) {
    std::error_code errore;
    fs::rename(da, a, errore);
    return !errore;
}

[[noreturn]] void Errore(const std::string& italiano, const std::string& inglese) {
    throw std::runtime_error(TestoLingua(italiano, inglese));
}

// The last program change of every channel in file order; -1 where none.
std::array<int32_t, 16> UltimiProgrammi(const TArrayEventi& eventi) {
    std::array<int32_t, 16> programmi;
    programmi.fill(-1);
    for (const TEventoMidi& e : eventi) {
        if (e.EMessaggioCanale() && e.Tipo == 0xC0) programmi[e.Canale] = e.Dato1;
    }
    return programmi;
}

// The corrected stem in place of the old one, through its two side files.
void SostituisciStem(const std::string& stem, const TProfiloLoudness& curva) {
    const std::string corretto = stem + ".zor-balance.wav";
    const std::string originale = stem + ".zor-original.wav";
    Elimina(corretto);
    Elimina(originale);
    if (!ApplicaInviluppoDbWav(stem, corretto, curva, kFinestraMs)) {
        Errore("Scrittura della correzione archi fallita: " + fs::path(stem).filename().string(),
               "Could not write the string correction: " + fs::path(stem).filename().string());
    }
    if (!Rinomina(stem, originale)) {
        Elimina(corretto);
        Errore("Impossibile preparare la sostituzione dello stem archi.",
               "Could not prepare the string stem replacement.");
    }
    if (!Rinomina(corretto, stem)) {
        Rinomina(originale, stem);
        Elimina(corretto);
        Errore("Impossibile applicare la correzione allo stem archi.", "Could not apply the correction to the string stem.");
    }
    Elimina(originale);
}

uint32_t Be32(const std::vector<uint8_t>& b, size_t i) {
    return uint32_t{b[i]} << 24 | uint32_t{b[i + 1]} << 16 | uint32_t{b[i + 2]} << 8 | b[i + 3];
}

// The extra track of the curves; empty when it would hold no controller-7 event.
TArrayEventi TracciaVolumi(const TArrayEventi& eventi, const std::array<bool, 16>& conCurva) {
    TEventoMidi nome;
    nome.Tipo = 0xFF;
    nome.TipoMeta = 3;
    const std::string testo = "ZOR string balance 100/110";
    nome.Dati.assign(testo.begin(), testo.end());
    TArrayEventi traccia{nome};
    int64_t ultimo = 0;
    for (const TEventoMidi& e : eventi) {
        if (!EFineTraccia(e)) ultimo = std::max(ultimo, e.Tick);
        if (e.EControllo(7) && conCurva[e.Canale]) traccia.push_back(e);
    }
    if (traccia.size() == 1) return {};
    traccia.push_back(EventoFineTraccia(ultimo, 0));
    for (size_t i = 0; i < traccia.size(); ++i) traccia[i].Ordine = static_cast<int32_t>(i);
    return traccia;
}

// The file's header with one track more and its own chunks, then the extra track.
bool NuovoFileConTraccia(const std::vector<uint8_t>& b, TArrayEventi& traccia, std::vector<uint8_t>& uscita) {
    if (b.size() < 14 || b[0] != 'M' || b[1] != 'T' || b[2] != 'h' || b[3] != 'd') return false;
    const uint32_t formato = uint32_t{b[8]} << 8 | b[9];
    const uint32_t tracce = uint32_t{b[10]} << 8 | b[11];
    if (formato > 1 || tracce == 0 || tracce == 65535) return false;
    uscita.assign(b.begin(), b.begin() + 14);
    uscita[9] = 1;
    uscita[8] = 0;
    uscita[10] = static_cast<uint8_t>((tracce + 1) >> 8);
    uscita[11] = static_cast<uint8_t>((tracce + 1) & 0xFF);
    size_t pos = 14;
    for (uint32_t t = 0; t < tracce; ++t) {
        if (pos + 8 > b.size() || b[pos] != 'M' || b[pos + 1] != 'T' || b[pos + 2] != 'r' || b[pos + 3] != 'k') {
            return false;
        }
        const uint64_t lunghezza = Be32(b, pos + 4);
        if (lunghezza > b.size() - pos - 8) return false;
        uscita.insert(uscita.end(), b.begin() + static_cast<std::ptrdiff_t>(pos),
                      b.begin() + static_cast<std::ptrdiff_t>(pos + 8 + lunghezza));
        pos += 8 + lunghezza;
    }
    ScriviChunkTraccia(uscita, traccia);
    return true;
}

}  // namespace

bool ProgrammaArchiOPad(int32_t programma) {
    return (programma >= 40 && programma <= 55) || (programma >= 88 && programma <= 95);
}

bool HaBatteriaEArchi(const std::string& midi) {
    uint16_t divisione = 0;
    TArrayEventi eventi;
    if (!LeggiTutteTracceMidi(midi, divisione, eventi)) return false;
    std::array<int32_t, 16> programma{};
    std::array<bool, 16> archi{};
    std::array<bool, 16> suona{};
    for (const TEventoMidi& e : eventi) {
        if (!e.EMessaggioCanale()) continue;
        if (e.Tipo == 0xC0) programma[e.Canale] = e.Dato1;
        if (e.ENotaOn()) {
            suona[e.Canale] = true;
            archi[e.Canale] = archi[e.Canale] || ProgrammaArchiOPad(programma[e.Canale]);
        }
    }
    if (!suona[kCanaleBatteria]) return false;
    for (int c = 0; c < 16; ++c) {
        if (c != kCanaleBatteria && archi[c]) return true;
    }
    return false;
}

std::string BilanciaStemArchi(const std::vector<std::string>& stem, const std::string& midiAnteprima,
                              TCurveArchi& curve, const std::function<void()>& misurati) {
    uint16_t divisione = 0;
    TArrayEventi eventi;
    if (!LeggiTutteTracceMidi(midiAnteprima, divisione, eventi)) {
        Errore("MIDI di anteprima non leggibile per il bilanciamento.", "Preview MIDI could not be read for balancing.");
    }
    const std::array<int32_t, 16> ultimi = UltimiProgrammi(eventi);
    std::vector<int32_t> canali;
    std::vector<int32_t> programmi;
    std::vector<bool> conCanale;
    // The stems are read side by side: each profile is its own file's, so the order of work
    // changes nothing but the wait.
    std::vector<std::future<TProfiloLoudness>> misure;
    for (const std::string& s : stem) {
        const int32_t c = CanaleDaStem(s);
        canali.push_back(c);
        programmi.push_back(c >= 0 ? ultimi[c] : -1);
        conCanale.push_back(c >= 0);
        misure.push_back(std::async(std::launch::async, [&s] { return ProfiloWavLoudness(s, kFinestraMs); }));
    }
    TProfiliLoudness profili;
    for (std::future<TProfiloLoudness>& m : misure) profili.push_back(m.get());
    misurati();
    ImpostaSorgenteRuoli(midiAnteprima);
    TInviluppiRuoli inviluppi;
    std::string rapporto;
    const std::vector<double> statici(stem.size(), 0.0);
    CalcolaGuadagniRuoli({stem, profili, programmi, conCanale, statici, -1, false}, midiAnteprima, inviluppi, rapporto);
    TInviluppiRuoli limiti;
    if (!CalcolaLimitiPicchiAcustici(stem, profili, limiti, rapporto)) {
        Errore("Non è stato possibile calcolare il limite 100/110 per gli archi.",
               "Could not calculate the 100/110 string limit.");
    }
    curve = {};
    int32_t corretti = 0;
    double tagliMax = 0;
    for (size_t i = 0; i < stem.size() && i < limiti.size(); ++i) {
        TProfiloLoudness curva = limiti[i];
        if (canali[i] < 0 || programmi[i] < 0 || !ProgrammaArchiOPad(programmi[i]) || curva.empty()) continue;
        for (double& v : curva) v = std::max(v, -6.0);
        if (*std::min_element(curva.begin(), curva.end()) >= -0.01) continue;
        curve[canali[i]] = CodificaInviluppoRuoli(curva);
        SostituisciStem(stem[i], curva);
        tagliMax = std::max(tagliMax, -*std::min_element(curva.begin(), curva.end()));
        ++corretti;
    }
    char testo[320];
    std::snprintf(testo, sizeof testo,
                  TestoLingua("Preascolto bilanciato: batteria 100%%, obiettivo picchi archi 110%% (taglio massimo 6 "
                              "dB). Canali archi corretti: %d (attenuazione max %.1f dB).",
                              "Balanced preview: drums 100%%, string peak target 110%% (maximum cut 6 dB). String "
                              "channels corrected: %d (max attenuation %.1f dB).")
                      .c_str(),
                  corretti, tagliMax);
    return testo;
}

std::string FirmaBilanciamentoMidi(const std::string& midi, const std::string& opzioni) {
    if (!platform::FileEsiste(midi)) return "";
    return platform::Md5DiTesto(platform::Md5DiFile(midi) + "|" + opzioni);
}

bool ApplicaBilanciamentoArchiMidi(const std::string& midi, const TCurveArchi& curve) {
    std::vector<TProfiloLoudness> curvaCanale(16);
    std::array<bool, 16> conCurva{};
    for (size_t c = 0; c < 16; ++c) {
        conCurva[c] = !curve[c].empty() && DecodificaInviluppoRuoli(curve[c], curvaCanale[c]);
        if (!conCurva[c]) curvaCanale[c].clear();
    }
    if (std::find(conCurva.begin(), conCurva.end(), true) == conCurva.end()) return false;
    uint16_t divisione = 0;
    TArrayEventi eventi;
    if (!LeggiTutteTracceMidi(midi, divisione, eventi)) return false;
    ApplicaBilanciamentoRuoliMidi(eventi, divisione, curvaCanale, std::vector<double>(16, 0.0));
    TArrayEventi traccia = TracciaVolumi(eventi, conCurva);
    std::vector<uint8_t> byte;
    std::vector<uint8_t> uscita;
    if (traccia.empty() || !platform::LeggiFileBinario(midi, byte) || !NuovoFileConTraccia(byte, traccia, uscita)) {
        return false;
    }
    const std::string nuovo = midi + ".zor-volume.tmp";
    const std::string copia = midi + ".zor-volume.bak";
    bool fatto = false;
    TArrayEventi riletti;
    if (platform::ScriviFileBinario(nuovo, uscita) && LeggiTutteTracceMidi(nuovo, divisione, riletti) &&
        Rinomina(midi, copia)) {
        fatto = Rinomina(nuovo, midi);
        if (fatto) Elimina(copia);
    }
    Elimina(nuovo);
    if (platform::FileEsiste(copia) && !platform::FileEsiste(midi)) Rinomina(copia, midi);
    return fatto;
}
