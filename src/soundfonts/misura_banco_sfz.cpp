#include "soundfonts/misura_banco_sfz.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include "midi/evento_midi.h"
#include "midi/nome_temp.h"
#include "platform/arrotonda.h"
#include "platform/file_binario.h"
#include "platform/file_semplici.h"
#include "platform/testo_ascii.h"
#include "services/cartelle.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/midi_intonazione.h"
#include "soundfonts/sonda_intonazione.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kNotaMinima = 28;
constexpr int32_t kNotaMassima = 93;
constexpr int32_t kFinestraSonda = 24000;  // 1.5 s
constexpr int32_t kInizioRms = 3200;
constexpr int32_t kFineRms = 20999;
constexpr int32_t kLimiteRenderMs = 900000;
constexpr int32_t kLimiteDecodificaMs = 600000;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Nome(const std::string& percorso) { return fs::path(percorso).filename().string(); }

std::string Formato(const char* formato, double a, double b = 0) {
    char testo[64];
    std::snprintf(testo, sizeof testo, formato, a, b);
    return testo;
}

// The three files of one measurement, deleted whatever way it ends.
struct TFileMisura {
    std::string Midi = NomeFileTempUnico("zor_banco_", ".mid");
    std::string Wav = Midi + ".wav";
    std::string Pcm = Midi + ".pcm";
    ~TFileMisura() {
        for (const std::string* f : {&Midi, &Wav, &Pcm}) platform::Elimina(*f);
    }
};

void ScriviMidiProve(const TRunBancoSfz& run, const std::string& midi, int32_t velocita) {
    TArrayEventi eventi;
    AggiungiEventoBanco(eventi, 0xC0, 0, 0, 0);
    const size_t prove = run.NotePiano.size() * static_cast<size_t>(run.RoundRobin);
    for (size_t i = 0; i < prove; ++i) {
        const auto nota = static_cast<uint8_t>(run.NotePiano[i / static_cast<size_t>(run.RoundRobin)]);
        AggiungiEventoBanco(eventi, 0x90, nota, static_cast<uint8_t>(velocita),
                            platform::Arrotonda(static_cast<double>(i) * 1.7 * 960));
        AggiungiEventoBanco(eventi, 0x80, nota, 0, platform::Arrotonda((static_cast<double>(i) * 1.7 + 1.5) * 960));
    }
    ScriviMidiFormato0(midi, 480, eventi);
}

bool RenderEDecodifica(const TRunBancoSfz& run, const std::string& sfz, const TFileMisura& f,
                       TCampioniTune& campioni) {
    if (!EseguiProcessoIntonazione(run.SfizzRender,
                                   {"--sfz", sfz, "--midi", f.Midi, "--wav", f.Wav, "--samplerate", "16000", "--use-eot"},
                                   kLimiteRenderMs) ||
        !platform::FileEsiste(f.Wav))
        return false;
    if (!EseguiProcessoIntonazione(run.FFmpeg,
                                   {"-nostdin", "-v", "error", "-y", "-i", f.Wav, "-ac", "1", "-ar", "16000", "-f",
                                    "s16le", f.Pcm},
                                   kLimiteDecodificaMs) ||
        !platform::FileEsiste(f.Pcm))
        return false;
    std::vector<uint8_t> byte;
    if (!platform::LeggiFileBinario(f.Pcm, byte)) return false;
    campioni.resize(byte.size() / 2);
    for (size_t i = 0; i < campioni.size(); ++i)
        campioni[i] = static_cast<int16_t>(byte[2 * i] | (byte[2 * i + 1] << 8)) / 32768.0;
    return true;
}

struct TConteggi {
    int32_t Ok = 0, Silenziose = 0, SenzaPitch = 0, Instabili = 0;
};

// Judges one probe window; the table line's status and detail, and the measure when "ok".
std::string GiudicaProva(const TCampioniTune& finestra, double attesa, TConteggi& conta, double& misura) {
    double somma = 0;
    for (int32_t k = kInizioRms; k <= kFineRms; ++k) somma += finestra[static_cast<size_t>(k)] * finestra[static_cast<size_t>(k)];
    const double rms = std::sqrt(somma / 17800.0);
    if (rms < 0.0001) {
        ++conta.Silenziose;
        return "silenzio\t" + Formato("%.5f", rms);
    }
    TScartiTune validi;
    for (int32_t w = 0; w <= 8; ++w) {
        double f0 = 0;
        if (StimaFrequenza(finestra, kFrequenzaTune, kInizioRms + 1920 * w, f0) && f0 > 0) {
            const double cent = 1200.0 * std::log2(f0 / attesa);
            if (std::fabs(cent) <= 60) validi.push_back(cent);
        }
    }
    if (validi.size() > 5) {
        std::sort(validi.begin(), validi.end());
        const double basso = validi[1], alto = validi[validi.size() - 2];
        if (alto - basso > 20) {
            ++conta.Instabili;
            return "instabile\t" + Formato("%.1f..%.1f", basso, alto);
        }
        misura = validi[validi.size() / 2];
        ++conta.Ok;
        return "ok\t" + Formato("%.2f", misura);
    }
    ++conta.SenzaPitch;
    return "senza_pitch\tfinestre " + std::to_string(validi.size()) + " rms " + Formato("%.4f", rms);
}

bool EscludiIsolato(const std::string& nome, bool proprioTune) {
    const std::string n = MinuscoleAscii(nome);
    if (n == "default_path" || n.starts_with("xfin") || n.starts_with("xfout") || n.starts_with("locc") ||
        n.starts_with("hicc"))
        return true;
    for (const char* v : {"lovel", "hivel", "seq_length", "seq_position", "lorand", "hirand"})
        if (n == v) return true;
    return proprioTune && n == "tune";
}

void SalvaDiagnosiSilenziosa(const std::string& testo) {
    const std::string percorso = CartellaDatiZor() + "debug_iso_silenzioso.sfz";
    if (platform::Esiste(percorso)) return;
    std::ofstream(percorso, std::ios::binary) << testo;
}

}  // namespace

void AggiungiEventoBanco(TArrayEventi& eventi, uint8_t stato, uint8_t dato1, uint8_t dato2, int64_t tick) {
    eventi.push_back(EventoCanale(tick, stato, 0, dato1, dato2, static_cast<int32_t>(eventi.size())));
}

void NotePianoSfz(TRunBancoSfz& run) {
    run.NotePiano.clear();
    run.IndiceNote.fill(-1);
    for (int32_t nota = kNotaMinima; nota <= kNotaMassima; ++nota)
        for (const TRegSfz& r : run.Regioni)
            if (r.Misurabile && r.LoKey <= nota && nota <= r.HiKey) {
                run.IndiceNote[static_cast<size_t>(nota)] = static_cast<int32_t>(run.NotePiano.size());
                run.NotePiano.push_back(nota);
                break;
            }
}

std::vector<int32_t> VelocitaPianoSfz(const std::vector<TRegSfz>& regioni) {
    std::vector<int32_t> medie;
    for (const TRegSfz& r : regioni)
        if (r.Misurabile) medie.push_back(std::clamp((r.LoVel + r.HiVel) / 2, 20, 127));
    std::sort(medie.begin(), medie.end());
    std::vector<int32_t> v;
    for (const int32_t m : medie)
        if (v.empty() || m >= v.back() + 15) v.push_back(m);
    if (v.empty()) v.push_back(64);
    if (v.size() == 1) {
        v.push_back(v[0] < 85 ? 100 : 64);
        std::sort(v.begin(), v.end());
    }
    if (v.back() < 100) v.push_back(110);
    while (v.size() > 5) {
        size_t scelto = 1;
        for (size_t j = 2; j + 1 < v.size(); ++j)
            if (v[j + 1] - v[j - 1] < v[scelto + 1] - v[scelto - 1]) scelto = j;
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(scelto));
    }
    return v;
}

void CompletaPianoSfz(TRunBancoSfz& run) {
    run.RoundRobin = 1;
    for (const TRegSfz& r : run.Regioni)
        if (r.Misurabile) run.RoundRobin = std::max(run.RoundRobin, std::min(r.SeqLength, 6));
    run.VelocitaPiano = VelocitaPianoSfz(run.Regioni);
    char testo[512];
    std::snprintf(testo, sizeof testo, "banco %s: misura di %d note, %d velocity, %d round robin", Nome(run.Banco).c_str(),
                  static_cast<int>(run.NotePiano.size()), static_cast<int>(run.VelocitaPiano.size()), run.RoundRobin);
    LogIntonazione(testo);
}

bool MisuraBanco(TRunBancoSfz& run, const std::string& sfz, int32_t velocita, TDevBanco& misure) {
    misure.assign(run.NotePiano.size() * static_cast<size_t>(run.RoundRobin), kNaN);
    const TFileMisura file;
    ScriviMidiProve(run, file.Midi, velocita);
    TCampioniTune campioni;
    if (!RenderEDecodifica(run, sfz, file, campioni)) return false;
    TConteggi conta;
    for (size_t i = 0; i < misure.size(); ++i) {
        if (!ContinuaIntonazione()) return false;
        const auto inizio = static_cast<size_t>(platform::Arrotonda(static_cast<double>(i) * 1.7 * 16000));
        if (campioni.size() < inizio + kFinestraSonda) continue;
        const TCampioniTune finestra(campioni.begin() + static_cast<std::ptrdiff_t>(inizio),
                                     campioni.begin() + static_cast<std::ptrdiff_t>(inizio + kFinestraSonda));
        const int32_t nota = run.NotePiano[i / static_cast<size_t>(run.RoundRobin)];
        const double attesa = 440.0 * std::pow(2.0, (nota + run.Trasposizione - 69) / 12.0);
        const std::string esito = GiudicaProva(finestra, attesa, conta, misure[i]);
        run.TabellaMisure.push_back(Nome(sfz) + "\t" + std::to_string(velocita) + "\t" + std::to_string(nota) + "\t" +
                                    std::to_string(i % static_cast<size_t>(run.RoundRobin)) + "\t" + esito);
    }
    char testo[512];
    std::snprintf(testo, sizeof testo, "misura %s vel %d: ok %d, silenziose %d, senza pitch %d, instabili %d",
                  Nome(sfz).c_str(), velocita, conta.Ok, conta.Silenziose, conta.SenzaPitch, conta.Instabili);
    LogIntonazione(testo);
    run.TuttoSilenzioso = conta.Silenziose > 0 && conta.Ok == 0 && conta.SenzaPitch == 0 && conta.Instabili == 0;
    return true;
}

std::string TestoSfzIsolato(TRunBancoSfz& run, int32_t regione, bool correzione) {
    const TRegSfz& r = run.Regioni[static_cast<size_t>(regione)];
    const std::string cartella = fs::path(run.Banco).parent_path().string();
    std::string testo;
    bool dentro = false;
    for (int32_t i = 0; i < run.Token.Conta; ++i) {
        const TTokSfz& t = run.Token.Elementi[static_cast<size_t>(i)];
        if (t.Intestazione && dentro) break;
        if (t.Regione >= 0 && t.Regione != regione) continue;
        if (t.Intestazione) {
            dentro = t.Regione == regione;
            testo += "<" + t.Chiave + ">\n";
        } else if (!EscludiIsolato(t.Chiave, correzione && t.Regione == regione)) {
            if (MinuscoleAscii(t.Chiave) == "sample") {
                testo += t.Chiave + "=" + RisolviCampioneSfz(t.Valore, r.DefaultPath, cartella) + "\n";
                run.Lettura.DefaultPath = r.DefaultPath;
            } else {
                testo += t.Chiave + "=" + t.Valore + "\n";
            }
        }
    }
    if (correzione && r.DaCorreggere) testo += "tune=" + std::to_string(r.NuovoTune) + "\n";
    return testo;
}

bool ScriviSfzIsolato(TRunBancoSfz& run, int32_t regione, bool correzione, TScartiTune& scarti) {
    scarti.clear();
    const TRegSfz& r = run.Regioni[static_cast<size_t>(regione)];
    const int32_t lo = std::max(r.LoKey, kNotaMinima), hi = std::min(r.HiKey, kNotaMassima);
    if (hi < lo) return false;
    std::string testo;
    try {
        testo = TestoSfzIsolato(run, regione, correzione);
    } catch (const std::exception&) {
        return false;
    }
    const std::string banco = NomeFileTempUnico("zor_iso_", ".sfz");
    if (!(std::ofstream(banco, std::ios::binary) << testo)) {
        platform::Elimina(banco);
        return false;
    }
    const std::vector<int32_t> note = run.NotePiano;
    const std::array<int32_t, 128> indice = run.IndiceNote;
    const int32_t roundRobin = run.RoundRobin;
    run.NotePiano = hi - lo < 2 ? std::vector<int32_t>{(lo + hi) / 2} : std::vector<int32_t>{lo, (lo + hi) / 2, hi};
    run.RoundRobin = 1;
    bool riuscita = false;
    TDevBanco misure;
    for (const int32_t velocita : {100, 60, 35}) {
        run.TuttoSilenzioso = false;
        riuscita = MisuraBanco(run, banco, velocita, misure);
        if (!riuscita) break;
        if (run.TuttoSilenzioso) {
            SalvaDiagnosiSilenziosa(testo);
            misure.clear();
            break;
        }
        if (std::any_of(misure.begin(), misure.end(), [](double m) { return !std::isnan(m); })) break;
    }
    platform::Elimina(banco);
    run.NotePiano = note;
    run.IndiceNote = indice;
    run.RoundRobin = roundRobin;
    if (!riuscita) return false;
    for (const double m : misure)
        if (!std::isnan(m)) scarti.push_back(m);
    return true;
}
