#include "pipeline/intonazione_render.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "analysis/stato_midi_processor.h"
#include "audio/motore_sfizz.h"
#include "midi/stato_midi.h"
#include "platform/blocco_avvio.h"
#include "platform/cede_ui.h"
#include "platform/file_semplici.h"
#include "platform/tempo.h"
#include "platform/testo_ascii.h"
#include "services/lingua.h"
#include "services/log_diagnosi.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "settings/impostazioni_effettive.h"
#include "soundfonts/banco_sfz_intonato.h"
#include "soundfonts/controllo_intonazione.h"
#include "soundfonts/decodifiche_insieme.h"
#include "soundfonts/intonazione_insieme.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/opcode_sfz.h"
#include "soundfonts/preparazione_banchi_sfz.h"
#include "soundfonts/registro_intonazione.h"
#include "soundfonts/registro_sfz.h"
#include "soundfonts/sonde_anticipate.h"
#include "soundfonts/worker_tune.h"

const TContestoIntonazione* ContestoIntonazione = nullptr;

namespace {

namespace fs = std::filesystem;

bool Annullato() { return ContestoIntonazione->Annullo != nullptr && ContestoIntonazione->Annullo->load(); }

bool Inglese() { return GetLanguage() == langEN; }

// The song's effective switch, computed afresh and not published.
bool ControlloAttivo() {
    try {
        return CaricaImpostazioniEffettive(ContestoIntonazione->PercorsoIni, ContestoIntonazione->Midi, false)
            .ControlloIntonazione;
    } catch (const std::runtime_error&) {
        return ImpostazioniDiDefault().ControlloIntonazione;
    }
}

// Shows a status text and puts the earlier one back when it goes; nothing without a label
// whose text can be read back.
class TStatoTemporaneo {
public:
    explicit TStatoTemporaneo(const std::string& testo) {
        const TContestoIntonazione& c = *ContestoIntonazione;
        if (!c.TestoStato) return;
        prima_ = c.TestoStato();
        attivo_ = true;
        Mostra(testo);
    }
    ~TStatoTemporaneo() {
        if (attivo_) Mostra(prima_);
    }
    TStatoTemporaneo(const TStatoTemporaneo&) = delete;
    TStatoTemporaneo& operator=(const TStatoTemporaneo&) = delete;

    static void Mostra(const std::string& testo) {
        if (ContestoIntonazione != nullptr && ContestoIntonazione->Stato) ContestoIntonazione->Stato(testo);
    }

private:
    std::string prima_;
    bool attivo_ = false;
};

void LogInsiemeNonCompletato(const std::string& motivo) {
    LogDiagnosi("intonazione insieme: analisi non completata: " + motivo);
}

void InstallaGanci() {
    TuneLog = LogDiagnosi;
    TuneContinua = ContinuaIntonazioneUI;
}

// Semitones an .sfz render adds to every note: the bank's own transposition and the shift of a
// register copy named after "--sfz".
int32_t RegistroRender(const std::vector<std::string>& argomenti) {
    const auto it = std::find(argomenti.begin(), argomenti.end(), "--sfz");
    if (it == argomenti.end() || it + 1 == argomenti.end()) return 0;
    std::string sorgente;
    int32_t offset = 0;
    if (!SorgenteRegistroSfz(*(it + 1), sorgente, offset)) offset = 0;
    return TrasposizioneSfz(sorgente) + offset;
}

void RapportiPrecedenti() {
    for (TTestoRapporto* rapporto : {&StatoMidiProcessor.RecuperoCoriRapporto, &StatoMidiCorrector.ChiusureFiatiRapporto}) {
        const std::string testo = rapporto->Prendi();
        if (!testo.empty()) LogDiagnosi(testo);
    }
}

void ControlloSincrono(const std::string& eseguibile, std::vector<std::string>& argomenti, const std::string& ffmpeg,
                       int32_t registro) {
    const uint64_t inizio = platform::TickCountMs();
    {
        const TStatoTemporaneo stato(Inglese() ? "Analyzing tuning..." : "Analisi dell'intonazione...");
        try {
            ControllaIntonazioneRender(eseguibile, argomenti, ffmpeg, registro);
        } catch (const std::exception& e) {
            LogDiagnosi(std::string("intonazione: controllo non completato: ") + e.what());
        }
        RegistraRenderIntonazione(argomenti, registro);
    }
    LogDiagnosi("intonazione: tempo controllo " + std::to_string(platform::TickCountMs() - inizio) + " ms");
    if (Annullato()) throw std::runtime_error(kControlloAnnullato);
}

}  // namespace

TUsaContestoIntonazione::TUsaContestoIntonazione(const TContestoIntonazione& contesto)
    : precedente_(ContestoIntonazione) {
    ContestoIntonazione = &contesto;
    ControlloIntonazioneRecupero = ControllaComandoConIntonazione;
}

TUsaContestoIntonazione::~TUsaContestoIntonazione() {
    ContestoIntonazione = precedente_;
    if (ContestoIntonazione == nullptr) ControlloIntonazioneRecupero = nullptr;
}

bool ContinuaIntonazioneUI() {
    if (ContestoIntonazione == nullptr) return true;
    CedeUI();
    return !Annullato();
}

void AvviaRenderConIntonazione(TRenderCanale& render, bool avvia, bool renderAccanto) {
    if (ContestoIntonazione == nullptr) return;
    RapportiPrecedenti();
    if (!ControlloAttivo()) {
        if (!avvia) return;
        if (!render.Processo) render.Processo = std::make_unique<platform::Processo>();
        if (!LanciaProcessoSicuro(*render.Processo, render.Eseguibile, render.Argomenti, render.Opzioni))
            throw std::runtime_error(render.Processo->Errore());
        return;
    }
    InstallaGanci();
    const int32_t registro = RegistroRender(render.Argomenti);
    const std::string ffmpeg = RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg");
    if (avvia) {
        if (!render.Processo) render.Processo = std::make_unique<platform::Processo>();
        AvviaIntonazioneParallela(render, ffmpeg, registro, renderAccanto);
        LogDiagnosi("intonazione: canale affidato al pool parallelo, confronto insieme dopo tutti i render");
        return;
    }
    ControlloSincrono(render.Eseguibile, render.Argomenti, ffmpeg, registro);
}

void ControllaComandoConIntonazione(const std::string& eseguibile, std::vector<std::string>& argomenti) {
    if (ContestoIntonazione == nullptr) return;
    RapportiPrecedenti();
    if (!ControlloAttivo()) return;
    InstallaGanci();
    ControlloSincrono(eseguibile, argomenti, RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg"), RegistroRender(argomenti));
}

std::string VerificaIntonazioneBancoSfz(const std::string& banco, const std::string& midi) {
    std::vector<std::string> argomenti = {"--sfz", banco, "--midi", midi};
    ControllaComandoConIntonazione(RisolviPercorsoSfizzRender(), argomenti);
    return argomenti[1];
}

std::string IntonaBancoSfzPrimaVolta(const std::string& banco) {
    if (ContestoIntonazione == nullptr || !ControlloAttivo() || EstensioneMinuscola(banco) != ".sfz" ||
        !platform::FileEsiste(banco))
        return banco;
    InstallaGanci();
    const std::string nome = fs::path(banco).filename().string();
    const TStatoTemporaneo stato((Inglese() ? "Tuning soundbank (1st time): " : "Intonazione banco (1a volta): ") +
                                 fs::path(banco).stem().string().substr(0, 30));
    try {
        std::string intonato, nota;
        const bool riuscito =
            BancoSfzIntonato(banco, RisolviPercorsoSfizzRender(), RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg"),
                             intonato, nota);
        if (!nota.empty()) LogDiagnosi("banco SFZ " + nome + ": " + nota);
        if (riuscito && platform::FileEsiste(intonato)) return intonato;
    } catch (const std::exception& e) {
        LogDiagnosi(std::string("banco SFZ: errore ") + e.what());
    }
    return banco;
}

void PreparaBanchiSfzGriglia(const TTestiGriglia& griglia) {
    if (ContestoIntonazione == nullptr || ContestoIntonazione->Motore != 2 || !ControlloAttivo()) return;
    std::vector<std::string> banchi;
    for (int32_t riga = 2; riga < static_cast<int32_t>(griglia.Righe.size()); ++riga) {
        if (riga == 11 || griglia.Cella(2, riga).starts_with("Non attivo")) continue;
        const std::string banco = Rifilato(griglia.Cella(1, riga));
        if (EstensioneMinuscola(banco) != ".sfz" || !platform::FileEsiste(banco)) continue;
        if (std::none_of(banchi.begin(), banchi.end(), [&](const std::string& b) { return UgualiSenzaMaiuscole(b, banco); }))
            banchi.push_back(banco);
    }
    if (banchi.empty()) return;
    InstallaGanci();
    const TStatoTemporaneo stato(ContestoIntonazione->TestoStato ? ContestoIntonazione->TestoStato() : std::string());
    PreparaBanchiSfz(banchi, RisolviPercorsoSfizzRender(), RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg"),
                     AvanzamentoIntonazioneBanchiSfz);
}

bool AvanzamentoIntonazioneBanchiSfz(int32_t fatti, int32_t totale, const std::string&) {
    if (ContestoIntonazione == nullptr) return true;
    char testo[96];
    std::snprintf(testo, sizeof testo,
                  Inglese() ? "Tuning soundbanks (1st time): %d/%d" : "Intonazione banchi (1a volta): %d/%d", fatti,
                  totale);
    TStatoTemporaneo::Mostra(testo);
    return ContinuaIntonazioneUI();
}

std::string PercorsoIntonazioneInsieme() {
    const std::string log = PercorsoLogDiagnosi();
    if (log.empty() || ContestoIntonazione == nullptr) return "";
    return (fs::path(log).parent_path() / (BaseNomeMidi(platform::PercorsoCompleto(ContestoIntonazione->Midi)) +
                                           "_intonazione_insieme.tsv"))
        .string();
}

void AnticipaDecodificaInsiemeBrano(const std::string& stem, bool prioritaMinima) {
    if (ContestoIntonazione == nullptr || Annullato() || !ControlloAttivo()) return;
    AnticipaDecodificaInsieme(stem, RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg"), prioritaMinima);
}

void AnalizzaIntonazioneInsiemeBrano(const std::vector<std::string>& stem, bool forza) {
    if (ContestoIntonazione == nullptr || Annullato()) return;
    if (!ControlloAttivo() && !forza) return;
    const std::string rapporto = PercorsoIntonazioneInsieme();
    if (forza && !rapporto.empty()) platform::Elimina(rapporto);
    const TStatoTemporaneo stato(Inglese() ? "Analyzing tuning between instruments..."
                                           : "Analisi intonazione fra strumenti...");
    try {
        AnalizzaIntonazioneInsieme(stem, RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg"), rapporto);
    } catch (const std::exception& e) {
        LogInsiemeNonCompletato(e.what());
    }
}

std::unique_ptr<TIntonazioneInsiemeAccanto> AvviaIntonazioneInsiemeBrano(const std::vector<std::string>& stem) {
    if (ContestoIntonazione == nullptr || Annullato() || !ControlloAttivo()) return nullptr;
    try {
        return std::make_unique<TIntonazioneInsiemeAccanto>(stem, RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg"),
                                                            PercorsoIntonazioneInsieme());
    } catch (const std::exception& e) {
        LogInsiemeNonCompletato(e.what());
        return nullptr;
    }
}

void ConcludiIntonazioneInsiemeBrano(std::unique_ptr<TIntonazioneInsiemeAccanto>& insieme) {
    if (!insieme) return;
    const std::string errore = insieme->Concludi(ContestoIntonazione == nullptr || Annullato());
    insieme.reset();
    if (!errore.empty()) LogInsiemeNonCompletato(errore);
}

void AnticipaSondeBranoAperto(const std::string& midi, const std::string& banco, const std::string& percorsoIni,
                              int32_t motore) {
    if (motore == 2 || midi.empty() || banco.empty() || !platform::FileEsiste(midi)) return FermaSondeBrano();
    bool attivo = ImpostazioniDiDefault().ControlloIntonazione;
    try {
        attivo = CaricaImpostazioniEffettive(percorsoIni, midi, false).ControlloIntonazione;
    } catch (const std::runtime_error&) {
        // Unreadable settings: the run will tell; ahead of it the default switch holds.
    }
    if (!attivo) return FermaSondeBrano();
    AnticipaSondeBrano(SondeControlloSf2(RisolviPercorsoEseguibile(PathFluidsynth, "fluidsynth"),
                                         platform::PercorsoCompleto(banco), platform::PercorsoCompleto(midi),
                                         RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg")));
}
