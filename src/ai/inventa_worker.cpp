#include "ai/inventa_worker.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "ai/corsa_programma.h"
#include "ai/inventa_testi.h"
#include "ai/macchina_ia.h"
#include "ai/separazione_ia.h"
#include "lyrics/file_intro.h"
#include "lyrics/testo_base.h"
#include "platform/cartella_temp.h"
#include "platform/chiamata_gui.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/processo.h"
#include "platform/sostituzione_sicura.h"
#include "platform/tempo.h"
#include "platform/testo_ascii.h"
#include "services/lingua_avvio.h"
#include "services/sidecar.h"
#include "platform/corpo_protetto.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxUscita = 3000;
constexpr uint64_t kAggiornamentoMs = 10000;
constexpr int32_t kLimiteSecondi = 380;
constexpr int32_t kMaxSecondiUnaCorsa = 120;
constexpr int32_t kSecondiParteDefault = 120;




std::string SenzaEstensione(const std::string& percorso) {
    const fs::path p(percorso);
    return (p.parent_path() / p.stem()).string();
}

}  // namespace

int32_t PercentualeDaRiga(std::string_view blocco) {
    if (blocco.size() < 2) return -1;
    const size_t segno = blocco.rfind("%|");
    if (segno == std::string_view::npos) return -1;
    size_t inizio = segno;
    while (inizio > 0 && blocco[inizio - 1] >= '0' && blocco[inizio - 1] <= '9') --inizio;
    if (inizio == segno) return -1;
    return InteroOppure(blocco.substr(inizio, std::min<size_t>(segno - inizio, 9)), -1);
}

std::vector<TParteInventa> PartiDaUscita(std::string_view uscita) {
    std::vector<TParteInventa> parti;
    size_t inizio = 0;
    while (inizio < uscita.size()) {
        const size_t fine = std::min(uscita.find('\n', inizio), uscita.size());
        const std::string riga = Rifilato(uscita.substr(inizio, fine - inizio));
        inizio = fine + 1;
        if (riga.rfind("PART|", 0) != 0) continue;
        const std::string_view resto = std::string_view(riga).substr(5);
        const size_t barra = resto.find('|');
        const std::string nome(resto.substr(0, barra));
        if (nome.empty()) continue;
        const std::string_view secondi = barra == std::string_view::npos ? "" : resto.substr(barra + 1, 20);
        const int32_t n = InteroOppure(Rifilato(secondi), 0);
        parti.push_back({nome, n < 1 ? kSecondiParteDefault : n});
    }
    return parti;
}

TInventaWorker::TInventaWorker(TRicevitoreInventa ricevitore, TIngressiInventa ingressi)
    : ricevitore_(std::move(ricevitore)), in_(std::move(ingressi)) {}

TInventaWorker::~TInventaWorker() {
    Termina();
    Attendi();
}

void TInventaWorker::Avvia() { filo_ = std::thread(platform::CorpoProtetto("lavoro di generazione audio", [this] { Execute(); })); }

void TInventaWorker::Attendi() {
    if (filo_.joinable()) filo_.join();
}

void TInventaWorker::Notifica() {
    const int64_t trascorsi = static_cast<int64_t>((platform::TickCountMs() - inizioCorsa_) / 1000);
    platform::EseguiSulThreadGUI([this, trascorsi] {
        if (ricevitore_.ProgressoWorker) ricevitore_.ProgressoWorker(Percento, TestoPasso, SecondiRestanti, trascorsi);
    });
}

void TInventaWorker::Passo(const std::string& italiano, const std::string& inglese) {
    TestoPasso = TestoLingua(italiano, inglese);
    inizioPasso_ = platform::TickCountMs();
}

bool TInventaWorker::Esegui(const std::string& programma, const std::vector<std::string>& argomenti, int32_t inizio,
                            int32_t fine, std::string& uscita, bool ambientePesi) {
    const std::string didascalia = TestoPasso;
    inizioCorsa_ = platform::TickCountMs();
    uint64_t ultimoAggiornamento = inizioCorsa_, baseTick = 0;
    int32_t basePercento = -1, ultimoPercento = -1;
    bool fermo = false;
    SecondiRestanti = -1;

    TOpzioniCorsa opzioni;
    if (ambientePesi) opzioni.Ambiente = {{"HF_HOME", in_.CartellaDati}, {"HF_HUB_OFFLINE", "1"}};
    opzioni.PerBlocco = [&](std::string_view blocco) {
        uscita.append(blocco);
        TieniCoda(uscita, kMaxUscita);
        int32_t p = PercentualeDaRiga(blocco);
        if (p < 0) return;
        if (ultimoPercento >= 0 && p < ultimoPercento) {  // a new progress bar has begun
            basePercento = -1;
            fermo = false;
            TestoPasso = didascalia;
            SecondiRestanti = -1;
        }
        ultimoPercento = p;
        const uint64_t ora = platform::TickCountMs();
        if (p >= 100) {
            if (!fermo) {
                fermo = true;
                TestoPasso += TestoLingua(" - elaborazione in corso, pu\xC3\xB2 richiedere qualche minuto",
                                    " - processing, this may take a few minutes");
                SecondiRestanti = -1;
                Percento = inizio + (fine - inizio) * 99 / 100;
                Notifica();
            }
            p = 99;
        } else if (basePercento < 0) {
            basePercento = p;
            baseTick = ora;
        } else if (p > basePercento) {
            const double secondi = static_cast<double>(ora - baseTick) / 1000.0;
            SecondiRestanti = static_cast<int32_t>(std::lround((100 - p) * secondi / (p - basePercento)));
        }
        const int32_t totale = inizio + (fine - inizio) * p / 100;
        if (totale != Percento) {
            Percento = totale;
            Notifica();
        }
    };
    opzioni.DopoAvvio = [&] {
        Percento = inizio;
        Notifica();
    };
    // The window's clock of the run moves on during long silent phases.
    opzioni.PerGiro = [&] {
        if (platform::TickCountMs() - ultimoAggiornamento < kAggiornamentoMs) return;
        ultimoAggiornamento = platform::TickCountMs();
        Notifica();
    };
    const TEsitoCorsa esito = EseguiABlocchi(programma, argomenti, fermati_, opzioni);
    if (esito.Annullato) {
        Log.Annullato = true;
        return false;
    }
    if (esito.Codice != 0) throw ErroreCodiceUscita(esito.Codice, uscita);
    SecondiRestanti = -1;
    Percento = fine;
    Notifica();
    return true;
}

bool TInventaWorker::EseguiDev(const std::string& programma, std::vector<std::string> argomenti,
                               const std::string& dispositivo, int32_t inizio, int32_t fine, std::string& uscita,
                               bool ambientePesi) {
    size_t ultimo = argomenti.size();
    for (size_t i = 0; i < argomenti.size(); ++i) {
        if (argomenti[i] != "@DEV@") continue;
        argomenti[i] = dispositivo;
        ultimo = i;
    }
    if (dispositivo == "cpu") return Esegui(programma, argomenti, inizio, fine, uscita, ambientePesi);
    try {
        return Esegui(programma, argomenti, inizio, fine, uscita, ambientePesi);
    } catch (const std::exception& e) {
        if (Log.Annullato || fermati_) throw;
        const std::string messaggio = e.what();
        Log.NotaGpu += TestoPasso + ": la GPU non ha funzionato (" + messaggio.substr(0, messaggio.find('\n')) +
                       "), ripetuto su CPU. ";
        if (ultimo < argomenti.size()) argomenti[ultimo] = "cpu";
        uscita.clear();
        return Esegui(programma, argomenti, inizio, fine, uscita, ambientePesi);
    }
}

int32_t TInventaWorker::DurataWav(const std::string& wav) {
    try {
        platform::OpzioniProcesso opzioni;
        opzioni.erroriUniti = false;
        const platform::RisultatoProgramma r = platform::EseguiProgramma(
            in_.Python,
            {"-c", "import wave,sys;w=wave.open(sys.argv[1]);print(round(w.getnframes()/w.getframerate()))", wav},
            opzioni);
        if (!r.avviato || r.esito != platform::EsitoAttesa::Finito || r.codiceUscita != 0) return 0;
        return InteroOppure(Rifilato(r.uscita), 0);
    } catch (const std::exception&) {
        return 0;
    }
}

void TInventaWorker::RilevaDispositivi() {
    Log.Dispositivi = ScegliDispositivi(RilevaGpuHelper(in_.Python, in_.CartellaHelper), in_.Modello);
    Log.NotaGpu.clear();
}

void TInventaWorker::ScriviLog() {
    Log.Ingresso = in_.Ingresso;
    Log.Genera = in_.Genera;
    Log.Modello = in_.Modello;
    Log.SenzaModello = in_.SenzaModello;
    Log.Variazione = in_.Variazione;
    Log.Anteprima = in_.Anteprima;
    Log.Prompt = in_.Prompt;
    Log.Testi = in_.Trascrivi;
    Log.Lingua = in_.Lingua;
    Log.Processore = ModelloCpu();
    Log.Thread = static_cast<int>(std::thread::hardware_concurrency());
    Log.MemoriaTotaleGB = MemoriaGB(true);
    Log.MsTotale = static_cast<int64_t>(platform::TickCountMs() - inizioTick_);
    Log.Fase = TestoPasso;
    Log.MsFase = static_cast<int64_t>(platform::TickCountMs() - inizioPasso_);
    ScriviLogInventa(Log);
}

void TInventaWorker::Execute() {
    inizioTick_ = inizioPasso_ = inizioCorsa_ = platform::TickCountMs();
    Log.Inizio = platform::OraLocale("%d-%m-%Y %H:%M:%S");
    parte_ = SenzaEstensione(in_.Destinazione) + ".zor-part.wav";
    try {
        Pipeline();
    } catch (const std::exception& e) {
        Log.Errore = e.what();
    }
    std::error_code ec;
    if (!lavoro_.empty()) fs::remove_all(lavoro_, ec);
    fs::remove(parte_, ec);
    ScriviLog();
    const bool ok = Log.Errore.empty() && !Log.Annullato;
    platform::EseguiSulThreadGUI([this, ok] {
        if (ricevitore_.FineWorker)
            ricevitore_.FineWorker(ok, Log.Annullato, in_.Destinazione, Log.Errore, TestiOk, Log.ErroreTesti);
    });
}

void TInventaWorker::Pipeline() {
    std::error_code ec;
    const fs::path cartellaDestinazione = fs::path(in_.Destinazione).parent_path();
    if (!cartellaDestinazione.empty()) fs::create_directories(cartellaDestinazione, ec);
    if (!cartellaDestinazione.empty() && !fs::is_directory(cartellaDestinazione, ec))
        throw std::runtime_error("Impossibile creare la cartella di destinazione.");
    // The work folder is a fresh one of the private temporary folder, never beside the
    // user's files, so that removing it can touch nothing else.
    lavoro_ = platform::NuovaCartellaTemporanea("zor_inventa_");
    const std::string base = BaseNomeMidi(in_.Ingresso);
    stem_ = lavoro_ + "htdemucs/" + base + "/no_vocals.wav";
    voci_ = lavoro_ + "htdemucs/" + base + "/vocals.wav";

    int32_t s = 0;
    if (in_.Genera && in_.PesiMancanti) {
        Passo("Scaricamento del modello IA", "Downloading the AI model");
        if (!Esegui(in_.Python, {in_.CartellaHelper + "zor_pesi.py", "download", in_.Modello, "--home", in_.CartellaDati,
                                 "--url", in_.IndirizzoPesi},
                    0, 25, uscita_, false))
            return;
        Log.MsDownload = static_cast<int64_t>(platform::TickCountMs() - inizioPasso_);
        s = 25;
    }
    if (fermati_) {
        Log.Annullato = true;
        return;
    }
    RilevaDispositivi();

    const int32_t e = in_.Genera ? s + (100 - s) / 5 : (in_.Trascrivi ? 70 : 100);
    Separazione(s, e);
    if (Log.Annullato) return;
    int32_t g = e;
    if (in_.Trascrivi) {
        g = in_.Genera ? e + (100 - e) / 8 : 100;
        Testi(e, g);
        if (Log.Annullato) return;
    }
    fs::remove(parte_, ec);
    if (in_.Genera) {
        if (!Generazione(g)) return;
    } else {
        fs::rename(stem_, parte_, ec);
        if (ec) throw std::runtime_error("Impossibile salvare la base senza voce.");
    }
    std::string messaggio;
    if (!platform::SostituisciFileConFile(in_.Destinazione, parte_, messaggio))
        throw std::runtime_error("Impossibile spostare il file nella destinazione.");
    // Only a model's arrangement is called one: the input re-shaped is a plain backing.
    ScriviFileIntro(in_.Destinazione, base,
                    in_.Genera && !in_.SenzaModello
                        ? TestoLingua("Base creata con Tobrisa (arrangiamento IA)", "Backing track made with Tobrisa (AI arrangement)")
                        : TestoLingua("Base creata con Tobrisa", "Backing track made with Tobrisa"));
}

void TInventaWorker::Separazione(int32_t inizio, int32_t fine) {
    // The step and the report name what separates: the centre cancel takes out more than the
    // voice, and a user who sees "Demucs" expects the model's backing.
    const TSceltaSeparazione scelta = SceltaSeparazione(in_.Python, &fermati_);
    Log.SeparazioneCentro = scelta.Centro;
    Log.MotivoCentro = scelta.Perche;
    const std::string nome = NomeSeparazione(scelta.Centro);
    Passo("Separazione della voce (" + nome + ")", "Separating the vocals (" + nome + ")");
    std::string cartella = lavoro_;
    cartella.pop_back();
    if (!EseguiDev(in_.Python,
                   {"-m", "demucs.separate", "-n", "htdemucs", "--two-stems=vocals", "-d", "@DEV@", "-o", cartella, in_.Ingresso},
                   Log.Dispositivi.Demucs, inizio, fine, uscita_, false))
        return;
    Log.MsSeparazione = static_cast<int64_t>(platform::TickCountMs() - inizioPasso_);
    if (!platform::Esiste(stem_)) throw std::runtime_error("Demucs ha finito ma non ha creato la base senza voce.");
    Log.DurataBaseSec = DurataWav(stem_);
}

void TInventaWorker::Testi(int32_t inizio, int32_t fine) {
    Passo("Trascrizione del testo (Whisper; la prima volta scarica il modello, circa 500 MB)",
          "Transcribing the lyrics (Whisper; the first time it downloads the model, about 500 MB)");
    const std::string voce = TestiPercorsoVoce(in_.Ingresso), json = TestiPercorsoJson(in_.Ingresso);
    try {
        if (!platform::Esiste(in_.CartellaHelper + "zor_trascrivi.py"))
            throw std::runtime_error(TestoLingua("Manca zor_trascrivi.py (cartella tools/inventa).",
                                           "zor_trascrivi.py is missing (tools/inventa folder)."));
        if (!platform::Esiste(voci_)) throw std::runtime_error("Demucs non ha creato la voce separata.");
        std::error_code ec;
        fs::create_directories(fs::path(voce).parent_path(), ec);
        fs::copy_file(voci_, voce, fs::copy_options::overwrite_existing, ec);
        if (ec) throw std::runtime_error("Impossibile salvare la voce separata.");
        // The transcription goes to a file of its own and replaces the earlier one only once
        // it is complete, so a failed or stopped run keeps what was there.
        const std::string nuovo = lavoro_ + "testo.json";
        uscitaLaterale_.clear();
        if (Esegui(in_.Python,
                   {in_.CartellaHelper + "zor_trascrivi.py", voce, "-o", nuovo, "--lang", in_.Lingua, "--models-dir",
                    in_.CartellaDati + "/whisper", "--device", Log.Dispositivi.Whisper},
                   inizio, fine, uscitaLaterale_, false) &&
            platform::Esiste(nuovo)) {
            std::string messaggio;
            TestiOk = platform::SostituisciFileConFile(json, nuovo, messaggio);
            if (!TestiOk) Log.ErroreTesti = messaggio;
        }
    } catch (const std::exception& e) {
        Log.ErroreTesti = e.what();
    }
    if (!Log.Annullato) Log.MsTesti = static_cast<int64_t>(platform::TickCountMs() - inizioPasso_);
}

bool TInventaWorker::Generazione(int32_t inizio) {
    inizioPasso_ = platform::TickCountMs();
    std::string ingresso = stem_;
    if (in_.Anteprima) {
        Passo("Estratto di 120 secondi", "Extracting 120 seconds");
        const std::string estratto = lavoro_ + "anteprima.wav";
        uscitaLaterale_.clear();
        if (!Esegui(in_.Python, {in_.CartellaHelper + "zor_audio.py", "cut", stem_, estratto, "30", "120"}, inizio, inizio,
                    uscitaLaterale_, false))
            return false;
        ingresso = estratto;
    }
    const int32_t durata = DurataWav(ingresso);
    Log.SecIngressoGenerazione = durata;
    if (durata < 1) throw std::runtime_error("Impossibile leggere la durata della base.");
    if (durata > kLimiteSecondi)
        throw std::runtime_error(TestoLingua("Il brano dura pi\xC3\xB9 di 6 minuti e 20 secondi: \xC3\xA8 il limite del modello IA.",
                                       "The song is longer than 6 minutes 20 seconds: this is the AI model limit."));
    const std::string rumore = platform::FormatFloat("0.00", in_.Variazione);
    std::string prompt = Rifilato(in_.Prompt);
    if (prompt.empty()) prompt = "instrumental music";
    const std::string etichetta = in_.SenzaModello ? TestoLingua("nessun modello: ingresso rimodellato",
                                                                 "no model: the input re-shaped")
                                  : in_.Modello == "medium" ? "Stable Audio Medium"
                                                            : "Stable Audio Small";
    TestoPasso = TestoLingua("Nuovo arrangiamento (", "New arrangement (") + etichetta + ")";
    bool ok;
    if (in_.Modello == "small-music" || durata <= kMaxSecondiUnaCorsa) {
        ok = EseguiDev(in_.StableAudio,
                       {"--model", in_.Modello, "--device", "@DEV@", "-p", prompt, "--init-audio", ingresso,
                        "--init-noise-level", rumore, "--duration", std::to_string(durata), "-o", parte_},
                       Log.Dispositivi.StableAudio, inizio, 100, uscita_, in_.AmbientePesi);
    } else {
        ok = GenerazioneInParti(ingresso, inizio, prompt, rumore, etichetta);
    }
    if (!ok) return false;
    Log.MsGenerazione = static_cast<int64_t>(platform::TickCountMs() - inizioPasso_);
    if (!platform::Esiste(parte_)) throw std::runtime_error("Stable Audio ha finito ma non ha creato il file.");
    return true;
}

bool TInventaWorker::GenerazioneInParti(const std::string& ingresso, int32_t g, const std::string& prompt,
                                        const std::string& rumore, const std::string& etichetta) {
    const std::string parti = lavoro_ + "parti";
    uscitaLaterale_.clear();
    if (!Esegui(in_.Python, {in_.CartellaHelper + "zor_audio.py", "split", ingresso, parti, "100", "4"}, g, g,
                uscitaLaterale_, false))
        return false;
    const std::vector<TParteInventa> elenco = PartiDaUscita(uscitaLaterale_);
    if (elenco.empty()) throw std::runtime_error("Divisione del brano in parti non riuscita.");
    const auto n = static_cast<int32_t>(elenco.size());
    for (int32_t i = 1; i <= n; ++i) {
        const TParteInventa& p = elenco[static_cast<size_t>(i - 1)];
        TestoPasso = TestoLingua("Nuovo arrangiamento (", "New arrangement (") + etichetta + TestoLingua(", parte ", ", part ") +
                     std::to_string(i) + "/" + std::to_string(n) + ")";
        const std::string parte = parti + "/" + p.Nome;
        if (!EseguiDev(in_.StableAudio,
                       {"--model", in_.Modello, "--device", "@DEV@", "-p", prompt, "--init-audio", parte,
                        "--init-noise-level", rumore, "--duration", std::to_string(p.Secondi), "--seed", "42", "-o",
                        SenzaEstensione(parte) + ".gen.wav"},
                       Log.Dispositivi.StableAudio, g + (98 - g) * (i - 1) / n, g + (98 - g) * i / n, uscita_,
                       in_.AmbientePesi))
            return false;
    }
    TestoPasso = TestoLingua("Unione delle parti", "Joining the parts");
    return Esegui(in_.Python, {in_.CartellaHelper + "zor_audio.py", "join", parti + "/manifest.json", parte_}, 98, 100,
                  uscita_, false);
}
