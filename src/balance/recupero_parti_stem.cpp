/*
 * Turns per-stem loudness profiles into lifts written back to the stem WAVs. One TLavoroParti
 * carries the state through a fixed chain: measuring fills the profiles that the search for weak
 * parts reads, the search sets the keys the reference renders use, and the comparison leaves the
 * segments the filters apply. The vectors are indexed by stem, so position i means the same part
 * at each stage. Leaving early, on a cancel or an exception, runs the destructor, which clears the
 * temporary files.
 */
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>

#include "analysis/bilancia_livelli.h"
#include "midi/evento_midi.h"
#include "platform/core_cpu.h"
#include "soundfonts/opcode_sfz.h"
#include "audio/stato_mixer.h"
#include "balance/guadagno_stem.h"
#include "balance/misura_loudness_stem.h"
#include "balance/recupero_parti.h"
#include "balance/riferimenti_parti.h"
#include "platform/formato_numeri.h"
#include "platform/tempo.h"
#include "soundfonts/registro_sfz.h"
#include "platform/unita.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kAttesaFiltroMs = 3000;
// Windows are counted wherever they lie, not as one run: 30 flags of 100 ms make 3 s in total, and
// a part with 29 is passed over.
constexpr int32_t kFinestreConfrontabili = 30;

// What one call knows of each stem.
struct TParteStem {
    double GuadagnoGrigliaDb = 0.0;
    TMascheraParte Maschera;
    std::string Chiave;  // "" without a reference request
    int32_t Trasposizione = 0;
    int32_t Canale = -1;
    std::string WavRiferimento;
    double DbRiferimento = 0.0;
    std::string StatoRiferimento;
    TCaliAudio Segmenti;
    std::unique_ptr<platform::Processo> Filtro;
};

// Stem, Midi and Controlli refer to the caller's arguments, so the object must not outlive the
// call. The brace initialisation in RecuperoPartiCanali follows the member order here.
struct TLavoroParti {
    const std::vector<std::string>& Stem;
    const std::string& Midi;
    const TControlliBilanciamento& Controlli;
    TAnalisiCali Analisi;
    TProfiliLoudness Profili;  // as measured, less the grid gain for the eligible stems
    std::vector<int32_t> Programmi;
    std::vector<bool> Idonei;
    std::vector<TParteStem> Parti;

    // Filters not yet handed over are stopped (their copies removed) and every reference WAV
    // goes, on every way out.
    ~TLavoroParti() {
        for (size_t i = 0; i < Parti.size(); ++i) {
            TParteStem& p = Parti[i];
            std::error_code errore;
            // The process is stopped before its output is removed, as it may still be writing
            // there. The error_code overloads matter: an exception leaving a destructor would end
            // the program.
            if (p.Filtro) {
                p.Filtro->Ferma(kAttesaFiltroMs);
                p.Filtro.reset();
                fs::remove(PercorsoStemElaborato(Stem[i]), errore);
            }
            if (!p.WavRiferimento.empty()) fs::remove(p.WavRiferimento, errore);
        }
    }
};

std::string Millisecondi(uint64_t inizio) { return std::to_string(platform::TickCountMs() - inizio) + " ms"; }

std::string Due(double valore) { return platform::FormatFloat("0.00", valore); }

std::string EtichettaCanale(int32_t canale) { return "recupero parti ch" + std::to_string(canale + 1) + ": "; }

// The grid's octave cell: a whole number with an optional sign, 0 otherwise.
int32_t OttavaGriglia(const std::string& cella) {
    // from_chars takes a minus but no plus, so a leading plus is skipped first. The whole cell
    // must be consumed: "+2" gives 2 and "-1" gives -1, while "1x" and an empty cell give 0.
    int32_t valore = 0;
    const char* primo = cella.data() + (!cella.empty() && cella[0] == '+' ? 1 : 0);
    const char* ultimo = cella.data() + cella.size();
    const auto esito = std::from_chars(primo, ultimo, valore);
    return esito.ec == std::errc() && esito.ptr == ultimo ? valore : 0;
}

// The semitones between the song's channel and the notes the registered render played.
int32_t TrasposizioneRiferimento(const TControlliBilanciamento& c, int32_t canale, const std::string& sfz,
                                 bool motoreZero) {
    // With Tonalita 2 and an octave cell of "-1" the sum is 2 - 12 = -10; engine 0 renders leave
    // the octave out. Channel 0 reads row 2 of column 5, hence the size checks.
    int32_t semitoni = c.Tonalita;
    const TTestiGriglia* g = c.Griglia;
    if (!motoreZero && g != nullptr && g->Colonne > 5 && g->Righe.size() > static_cast<size_t>(canale) + 2) {
        semitoni += 12 * OttavaGriglia(g->Cella(5, canale + 2));
    }
    if (sfz.empty()) return semitoni;
    std::string sorgente;
    int32_t registro = 0;
    // When SorgenteRegistroSfz recognises the SFZ, both registro and the transposition of its
    // source come off: -10 with registro 12 and a source at 0 gives -22.
    if (SorgenteRegistroSfz(sfz, sorgente, registro)) return semitoni - registro - TrasposizioneSfz(sorgente);
    return semitoni - TrasposizioneSfz(sfz);
}

void MisuraStem(TLavoroParti& x, const std::vector<bool>& attivi) {
    const uint64_t inizio = platform::TickCountMs();
    std::vector<double> lufs;
    MisuraLoudnessParallela(x.Stem, lufs, x.Profili);
    LogDiagnosi("TEMPI recupero parti - misura stem: " + Millisecondi(inizio));
    const size_t n = x.Stem.size();
    x.Parti.resize(n);
    x.Programmi.assign(n, -1);
    x.Idonei.assign(n, false);
    for (size_t i = 0; i < n; ++i) {
        // 128 lies outside the 0..127 that ProgrammaRecuperabile accepts, so the drums cannot pass
        // for a melodic program.
        x.Programmi[i] = CanaleStemFinale(x.Stem[i]) == kCanaleBatteria ? 128 : ProgrammaStemGriglia(x.Stem[i], x.Controlli.Griglia);
        x.Idonei[i] = i < attivi.size() && attivi[i] && i < x.Profili.size();
        if (!x.Idonei[i]) continue;
        const double griglia = platform::DbDaGuadagno(GuadagnoGrigliaStem(x.Stem[i], x.Controlli.Griglia,
                                                                      x.Controlli.CursoreBatteria)) +
                               CompensazioneStemGriglia(x.Stem[i], x.Controlli.Griglia);
        x.Parti[i].GuadagnoGrigliaDb = griglia;
        // Taking the grid's gain out keeps a level chosen there from looking like a weak part: -30
        // measured with a grid gain of -6 dB is judged as -24. The gain is stored because the
        // reference needs the same shift.
        for (double& v : x.Profili[i]) v -= griglia;
    }
}

// Marks the weak parts that can be compared with a reference; false on a cancel.
bool CercaRichieste(TLavoroParti& x, size_t& richieste) {
    richieste = 0;
    const int32_t guida = StatoAudioMixer.Interruttori.MixerGuidaRiferimento;
    for (size_t i = 0; i < x.Stem.size(); ++i) {
        if (!ContinuaBilanciamento(x.Controlli)) return false;
        int32_t canale = -1;
        std::string sfz;
        bool motoreZero = false;
        if (!ParteArretrata(static_cast<int32_t>(i), x.Profili, x.Programmi, x.Idonei)) continue;
        if (!DatiRenderParte(x.Stem[i], canale, sfz, motoreZero) || canale == guida) continue;
        TParteStem& p = x.Parti[i];
        p.Maschera = MascheraRecuperoParte(x.Analisi.Eventi, x.Analisi.Tempi, canale, guida,
                                           static_cast<int32_t>(x.Profili[i].size()));
        if (std::count(p.Maschera.begin(), p.Maschera.end(), true) < kFinestreConfrontabili) continue;
        p.Trasposizione = TrasposizioneRiferimento(x.Controlli, canale, sfz, motoreZero);
        p.Canale = canale;
        // The key is set after the last check: an empty one tells the later stages that this stem
        // asked for nothing.
        p.Chiave = x.Stem[i];
        ++richieste;
    }
    return true;
}

bool RenderRiferimenti(TLavoroParti& x, size_t richieste) {
    const int32_t processi = std::max<int32_t>(1, std::min<int32_t>(static_cast<int32_t>(richieste), NumeroCoreFisici()));
    LogDiagnosi("recupero parti: " + std::to_string(richieste) + " riferimenti, massimo " + std::to_string(processi) +
                " processi in parallelo");
    if (x.Controlli.Stato) x.Controlli.Stato("Confronto livelli originali in parallelo...");
    std::vector<std::string> chiavi;
    std::vector<int32_t> trasposizioni;
    // One entry goes in per stem, empty keys included, so that the results can be read back under
    // the same index.
    for (const TParteStem& p : x.Parti) {
        chiavi.push_back(p.Chiave);
        trasposizioni.push_back(p.Trasposizione);
    }
    const uint64_t inizio = platform::TickCountMs();
    TRiferimentiParti riferimenti;
    const TControlliBilanciamento& controlli = x.Controlli;
    const bool riuscito = RenderRiferimentiParti(
        chiavi, x.Midi, trasposizioni, NumeroCoreFisici(), [&controlli] { return ContinuaBilanciamento(controlli); },
        riferimenti);
    // Results are copied even when the render failed or was cancelled, so that the destructor
    // knows which WAVs to delete.
    for (size_t i = 0; i < x.Parti.size() && i < riferimenti.Wav.size(); ++i) {
        x.Parti[i].WavRiferimento = riferimenti.Wav[i];
        x.Parti[i].DbRiferimento = riferimenti.Db[i];
        x.Parti[i].StatoRiferimento = riferimenti.Stati[i];
    }
    if (!riuscito) return false;
    LogDiagnosi("TEMPI recupero parti - render riferimenti paralleli: " + Millisecondi(inizio));
    return true;
}

void ConfrontaRiferimenti(TLavoroParti& x) {
    std::vector<std::string> file;
    std::vector<size_t> indici;
    for (size_t i = 0; i < x.Parti.size(); ++i) {
        if (x.Parti[i].WavRiferimento.empty()) continue;
        file.push_back(x.Parti[i].WavRiferimento);
        indici.push_back(i);
    }
    const uint64_t inizio = platform::TickCountMs();
    std::vector<double> lufs;
    TProfiliLoudness profili;
    MisuraLoudnessParallela(file, lufs, profili);
    LogDiagnosi("TEMPI recupero parti - misura riferimenti parallela: " + Millisecondi(inizio));
    TProfiliLoudness riferimenti(x.Parti.size());
    // The files were measured as a compact list, and indici leads back to the stems: with
    // references for stems 1 and 4, profile 0 goes to 1 and profile 1 to 4, the rest staying
    // empty.
    for (size_t k = 0; k < indici.size() && k < profili.size(); ++k) riferimenti[indici[k]] = profili[k];

    for (size_t i = 0; i < x.Parti.size(); ++i) {
        TParteStem& p = x.Parti[i];
        if (p.Chiave.empty()) continue;
        if (p.WavRiferimento.empty()) {
            LogDiagnosi(EtichettaCanale(p.Canale) + p.StatoRiferimento);
            continue;
        }
        TProfiloLoudness& riferimento = riferimenti[i];
        if (riferimento.empty()) continue;
        // Brings the reference to the scale of the stem profiles: -28 measured, DbRiferimento 2
        // and a grid gain of 3 dB give -29.
        for (double& v : riferimento) v += p.DbRiferimento - p.GuadagnoGrigliaDb;
        p.Segmenti = RecuperiParte(static_cast<int32_t>(i), riferimento, x.Profili, x.Programmi, x.Idonei, p.Maschera);
        if (p.Segmenti.empty()) {
            LogDiagnosi(EtichettaCanale(p.Canale) + "riferimento misurato, nessuna perdita recuperabile");
        }
        for (const TCaloAudio& s : p.Segmenti) {
            LogDiagnosi(EtichettaCanale(p.Canale) + Due(s.Inizio) + "-" + Due(s.Fine) +
                        " s, stesso timbro dell originale, recupero " + Due(s.GuadagnoDb) + " dB fuori dal canto");
        }
    }
}

void ApplicaSegmenti(TLavoroParti& x) {
    for (size_t i = 0; i < x.Parti.size(); ++i) {
        if (x.Parti[i].Segmenti.empty()) continue;
        // Every filter is started before the first wait, so they run side by side.
        x.Parti[i].Filtro = AvviaGuadagnoWav(x.Stem[i], EspressioneRecuperoParte(x.Parti[i].Segmenti), "", 0.0);
    }
    for (size_t i = 0; i < x.Parti.size(); ++i) {
        // The process is moved into the wait; if that throws, the destructor still stops the
        // filters held for later stems.
        if (x.Parti[i].Filtro) AttendiGuadagnoWav(std::move(x.Parti[i].Filtro), x.Stem[i]);
    }
}

}  // namespace

void RecuperoPartiCanali(const std::vector<std::string>& stem, const std::string& midi,
                         const TControlliBilanciamento& controlli, const std::vector<bool>& attivi) {
    if (!BilanciaAttiva() || midi.empty()) return;
    TLavoroParti x{stem, midi, controlli, {}, {}, {}, {}, {}};
    if (!PreparaAnalisiCali(midi, x.Analisi)) return;
    MisuraStem(x, attivi);
    size_t richieste = 0;
    if (!CercaRichieste(x, richieste) || richieste == 0) return;
    if (!RenderRiferimenti(x, richieste) || !ContinuaBilanciamento(controlli)) return;
    ConfrontaRiferimenti(x);
    // Last chance to cancel in this sequence: ApplicaSegmenti does not ask again once it starts on
    // the stems.
    if (!ContinuaBilanciamento(controlli)) return;
    ApplicaSegmenti(x);
}
