#include "pipeline/render_parallelo.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <filesystem>
#include <utility>

#include "analysis/bilancia_livelli.h"
#include "analysis/raddoppio.h"
#include "analysis/respiro.h"
#include "analysis/stato_proteggi_canto.h"
#include "analysis/umanizza.h"
#include "midi/evento_midi.h"
#include "platform/core_cpu.h"
#include "audio/cache_batteria.h"
#include "audio/motore_sfizz.h"
#include "pipeline/preparazione_canale.h"
#include "audio/verifica_render.h"
#include "balance/regole_ruoli.h"
#include "balance/ingressi_bilanciamento.h"
#include "balance/misura_loudness_stem.h"
#include "analysis/mappa_eco.h"
#include "analysis/note_tenute.h"
#include "balance/piatti_contestuali.h"
#include "balance/registro_piatti.h"
#include "balance/registro_render.h"
#include "pipeline/intonazione_render.h"
#include "pipeline/lavoro_crea_file.h"
#include "pipeline/modo_preascolto.h"
#include "platform/cede_ui.h"
#include "platform/coda_processori_liberi.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/testo_ascii.h"
#include "platform/pool_processi.h"
#include "platform/tempo.h"
#include "services/lingua.h"
#include "soundfonts/decodifiche_insieme.h"
#include "soundfonts/scansione_banchi.h"
#include "soundfonts/tempo_voci_sf2.h"
#include "soundfonts/worker_tune.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kAttesaFermaMs = 3000;
const std::string kFrequenza = "48000";

bool EstensioneSfz(const std::string& percorso) { return EstensioneMinuscola(percorso) == ".sfz"; }

double GuadagnoDaTesto(const std::string& testo) {
    double g = 1.0;
    return platform::LeggiReale(testo, g) ? g : 1.0;
}

// The pool of one run: one render record per channel-list entry, the slots point at them.
class TPoolRender {
public:
    TPoolRender(TLavoroCreaFile& l, TModoPreascoltoCanali* preascolto);
    ~TPoolRender() { FermaTutti(); }
    TPoolRender(const TPoolRender&) = delete;
    TPoolRender& operator=(const TPoolRender&) = delete;

    void Esegui();
    void FermaTutti();
    bool Accettato(size_t k) const { return accettato_[k]; }

private:
    bool Annullato() const { return l_.Stato->RichiestaAnnullo; }
    platform::OpzioniPool Opzioni();
    platform::Processo* Avvia(size_t k);
    platform::Processo* AvviaVoce(size_t k);
    platform::Processo* EsclusoAllAvvio(size_t k, const std::string& motivo);
    platform::Processo* Sondato(TRenderCanale& r);
    bool AvviaConIntonazione(TRenderCanale& r, std::string& errore);
    bool SpazioPerRenderAccanto() const;
    void PreparaMidi(size_t k, int32_t eco, bool sfz);
    void ComandoFluidsynth(size_t k);
    void ComandoSfizz(size_t k);
    platform::Processo* Chiudi(size_t k, platform::EsitoAttesa esito);
    platform::Processo* Scaduto(size_t k);
    bool InCorso(size_t k, platform::Processo& processo);
    void SeguiMisura(const TRenderCanale& r);
    void AnticipaSuProcessoriLiberi(const std::string& stem);
    void RegistraPerBilanciamento(const TRenderCanale& r);
    void Avanzamento();
    void StatoPreascolto(const std::string& testo);
    std::string Suffisso() const;
    void StatoInCorso();

    TLavoroCreaFile& l_;
    TModoPreascoltoCanali* const p_;  // the studio preview's rules; null for the export
    const bool sfizz_;                // .sfz banks through sfizz_render
    const size_t n_;
    std::vector<TRenderCanale> voci_;
    std::vector<std::string> chiaveCache_;
    std::vector<bool> accettato_;
    const int32_t core_;
    const size_t slot_;
    const std::vector<size_t> ordine_;  // pool job -> channel-list entry
    // The export measures the accepted stems for the balancing and decodes them for the
    // ensemble diagnosis as processors free up.
    const bool anticipa_;
    platform::TCodaProcessoriLiberi misure_;
    platform::TCodaProcessoriLiberi decodifiche_;
    std::array<bool, 16> raddoppio_{};
    TFinestraCanali finestra_;
    TContestoRecupero contesto_;
    size_t finite_ = 0;
    bool timeoutMostrato_ = false;  // the hang message is shown once per run
    std::string ultimoStato_;  // the preview's status line as last set
    // What a slot polls when its channel runs no process (from the cache, or a start that
    // failed): it counts as ended, so the channel gets its verdict at the next look.
    platform::Processo senzaProcesso_;
    platform::TPoolProcessi processi_;  // last: it stops the processes of voci_ first
};

TPoolRender::TPoolRender(TLavoroCreaFile& l, TModoPreascoltoCanali* preascolto)
    : l_(l),
      p_(preascolto),
      sfizz_(CanaliConSfizz(l, preascolto)),
      n_(l.Canali.size()),
      voci_(n_),
      chiaveCache_(n_),
      accettato_(n_, false),
      core_(l.Core > 0 ? l.Core : NumeroCoreFisici()),
      slot_(static_cast<size_t>(SlotRenderCanali(core_, static_cast<int32_t>(n_)))),
      ordine_(OrdineAvvioCanali(l)),
      anticipa_(preascolto == nullptr),
      misure_(core_, slot_, n_),
      decodifiche_(core_, slot_, n_),
      processi_(n_, Opzioni(), [this](size_t j) { return Avvia(ordine_[j]); },
                [this](size_t j, platform::Processo&, platform::EsitoAttesa esito) { return Chiudi(ordine_[j], esito); }) {
    LogDiagnosi("render per canale: " + std::to_string(slot_) + " processi, CPU disponibili " + std::to_string(core_));
    if (l.Impostazioni.RaddoppioStrumenti) {
        std::array<int32_t, 16> programmi{};
        std::array<bool, 16> ammessi{};
        for (size_t c = 0; c < 16; ++c) programmi[c] = l.Fatti.Info[c].Programma;
        for (const TCanalePreparato& p : l.Canali)
            ammessi[static_cast<size_t>(p.Canale)] = !sfizz_ || !EstensioneSfz(p.Banco);
        RaddoppioScegliCanali(programmi, ammessi, raddoppio_);
    }
    finestra_.Motore = l.Motore;
    finestra_.Griglia = &l.Griglia;
    finestra_.KitBatteria = l.Controlli->KitBatteria;
    finestra_.BatteriaSenzaRiverbero = StatoProteggiCanto().BatteriaSenzaRiverbero;
    contesto_.FileImpostazioni = l.PercorsoIni;
    contesto_.SoundFontGlobale = l.Sf2;
    contesto_.Fluidsynth = l.Fluidsynth;
    contesto_.OpzioneChorus = l.OpzioneChorus;
}

void TPoolRender::Esegui() {
    if (p_) {
        LogDiagnosi("TEMPI preascolto Studio - preparazione completa, parte il rendering di " + std::to_string(n_) +
                    " canali: " + std::to_string(platform::TickCountMs() - p_->InizioMs) + " ms dall'inizio (" +
                    std::to_string(slot_) + " processi in parallelo)");
        if (n_ > 0) {
            StatoPreascolto("Preascolto: 0/" + std::to_string(n_) + " canali completati (" + std::to_string(slot_) +
                            " core in parallelo)" + Suffisso());
            CedeUI();
        }
        processi_.Esegui();
        return;
    }
    const std::string etichetta = l_.Motore == 2 ? "Rendering sfz: 0/" + std::to_string(n_) + " canali (" +
                                                       std::to_string(slot_) + " core)"
                                                 : "Rendering: 0/" + std::to_string(n_) +
                                                       " canali completati (" + std::to_string(slot_) +
                                                       " core in parallelo)";
    if (l_.Finestra->Stato) l_.Finestra->Stato(etichetta);
    AvanzamentoCreaFile(l_, 20);
    CedeUI();
    processi_.Esegui();
}

platform::OpzioniPool TPoolRender::Opzioni() {
    platform::OpzioniPool opzioni;
    opzioni.slot = slot_;
    // A slot's time runs from its tuning check on: a hang there counts like one in the render.
    opzioni.limiteMs = l_.Limiti.LimiteMs;
    // The preview stops what still runs at once: its stems are thrown away anyway.
    opzioni.attesaFermaMs = p_ ? 0 : kAttesaFermaMs;
    opzioni.annullato = [this] { return Annullato(); };
    if (p_) opzioni.perGiro = [this] { StatoInCorso(); };
    // A channel whose tuning check runs on a worker is busy before its renderer starts.
    opzioni.inCorso = [this](size_t j, platform::Processo& processo) { return InCorso(ordine_[j], processo); };
    return opzioni;
}

// A renderer whose stem has grown past the song (one that never ends, or a file whose
// notes end long before its tracks) is stopped there, and its stem closed at the song's
// length as though it had ended: what it holds is the song.
bool TPoolRender::InCorso(size_t k, platform::Processo& processo) {
    TRenderCanale& r = voci_[k];
    SeguiMisura(r);
    if (!RenderIntonazioneInCorso(r)) return false;
    const uint64_t byteFrame = r.Sfz ? kByteFrameFloat : kByteFrameFluidsynth;
    if (!StemOltreLimite(r.Stem, l_.Limiti, byteFrame)) return true;
    processo.Ferma(kAttesaFermaMs);
    const bool chiuso = ChiudiWavInterrotto(r.Stem, l_.Limiti.ByteStem(byteFrame));
    LogDiagnosi("ch" + std::to_string(r.Canale + 1) + ": render fermato alla durata del brano (" +
                platform::FormatFloat("0.0", l_.Limiti.Secondi) + " s)" + (chiuso ? "" : ", WAV non chiudibile"));
    r.FermatoAllaDurata = chiuso;
    return false;
}

// A tuning worker still checking is stopped before and after its renderer, so it can start
// nothing once the pool has let the channel go.
void TPoolRender::FermaTutti() {
    for (TRenderCanale& r : voci_) FermaIntonazioneParallela(r);
    processi_.Ferma();
    for (TRenderCanale& r : voci_) FermaIntonazioneParallela(r);
}

void TPoolRender::StatoPreascolto(const std::string& testo) {
    ultimoStato_ = testo;
    if (l_.Finestra->Stato) l_.Finestra->Stato(testo);
}

std::string TPoolRender::Suffisso() const { return p_->TestoAvanzamento ? p_->TestoAvanzamento() : std::string(); }

// The channels being rendered, shown only when the text changes.
void TPoolRender::StatoInCorso() {
    std::vector<int32_t> canali;
    for (const size_t j : processi_.LavoriInCorso()) canali.push_back(l_.Canali[ordine_[j]].Canale + 1);
    const std::string testo =
        TestoRenderPreascolto(static_cast<int32_t>(finite_), static_cast<int32_t>(n_), canali,
                              GetLanguage() == langEN) +
        Suffisso();
    if (testo == ultimoStato_) return;
    StatoPreascolto(testo);
    CedeUI();
}

// Humanisation and breaths, seeded like the channel an echo copy repeats.
void TPoolRender::PreparaMidi(size_t k, int32_t eco, bool sfz) {
    TRenderCanale& r = voci_[k];
    const auto& imp = l_.Impostazioni;
    const size_t c = static_cast<size_t>(r.Canale);
    std::string umanizzato;
    if (ApplicaUmanizzazioneMidi(r.Midi, umanizzato, r.Canale, r.Canale == kCanaleBatteria, r.ProgrammaGM, l_.Fatti.Pan[c],
                                 l_.Fatti.ProgrammaEco[c], imp.UsaUmanizzazione, imp.UsaAntiMollaPiano,
                                 imp.SogliaAntiMollaPiano, sfz)) {
        if (umanizzato != r.Midi) platform::Elimina(r.Midi);
        r.Midi = umanizzato;
    }
    if (imp.RespiroFiati) ApplicaRespiroSuTemp(r.Midi, l_.Midi + std::to_string(eco));
}

void TPoolRender::ComandoFluidsynth(size_t k) {
    TRenderCanale& r = voci_[k];
    ForzaPresetSf2Canale(r.Midi, r.Banco, r.Canale);
    if (l_.Impostazioni.RaddoppioStrumenti && raddoppio_[static_cast<size_t>(r.Canale)])
        ApplicaRaddoppioCanaleSuTemp(r.Midi, r.Canale);
    // An impulse response in the mix replaces the renderer's own room; the preview's SFZ
    // engine mixes without any reverb, so its SoundFont channels keep theirs.
    const bool stanzaNelMix = !l_.Riverbero.PercorsoIR.empty() && !(p_ && sfizz_);
    r.Riverbero = !stanzaNelMix && !(finestra_.BatteriaSenzaRiverbero && r.Canale == kCanaleBatteria);
    r.Eseguibile = l_.Fluidsynth;
    r.Argomenti = ArgomentiFluidsynthCanale(r.Stem, TestoGuadagnoRender(l_.Canali[k].Guadagno), r.Riverbero,
                                            l_.OpzioneChorus, r.Banco, r.Midi);
    r.Sfz = false;
    r.TestoGuadagno.clear();
}

void TPoolRender::ComandoSfizz(size_t k) {
    TRenderCanale& r = voci_[k];
    r.Sfz = true;
    r.TestoGuadagno = TestoGuadagnoRender(l_.Canali[k].Guadagno);
    r.Eseguibile = l_.SfizzRender;
    r.Argomenti = ArgomentiSfizzCanale(r.Banco, r.Midi, r.Stem);
    if (r.Canale != kCanaleBatteria) return;
    chiaveCache_[k] = ChiaveCacheBatteria(r.Midi, r.Banco, kFrequenza);
    if (chiaveCache_[k].empty() || !CaricaCacheBatteria(chiaveCache_[k], r.Stem)) return;
    r.DaCache = true;
    r.FileCacheBatteria = CartellaCacheBatteria() + chiaveCache_[k] + ".wav";
    LogDiagnosi("batteria ch10: render SFZ preso dalla cache (stesso MIDI e stesso kit)");
}

platform::Processo* TPoolRender::Avvia(size_t k) {
    if (!p_) return AvviaVoce(k);
    try {
        return AvviaVoce(k);
    } catch (const std::exception& e) {
        return EsclusoAllAvvio(k, e.what());
    }
}

// The preview leaves out at once a channel whose renderer could not be prepared or started.
platform::Processo* TPoolRender::EsclusoAllAvvio(size_t k, const std::string& motivo) {
    TRenderCanale& r = voci_[k];
    TCanalePreparato& p = l_.Canali[k];
    r.Processo.reset();
    for (const std::string& file : {r.Midi, p.Midi, p.Stem})
        if (!file.empty()) platform::Elimina(file);
    if (!(p.Canale == kCanaleBatteria && BatteriaSoloRiferimento(l_))) AggiungiCanaleAElenco(l_.CanaliMancanti, p.Canale);
    LogDiagnosi("fine ch" + std::to_string(p.Canale + 1) + ": AVVIO MOTORE FALLITO (" + motivo +
                ") -> ESCLUSO DAL MIX");
    ++finite_;
    Avanzamento();
    return nullptr;
}

platform::Processo* TPoolRender::AvviaVoce(size_t k) {
    const TCanalePreparato& p = l_.Canali[k];
    const TStatoCanaleRender& stato = l_.StatoCanali[static_cast<size_t>(p.Canale)];
    TRenderCanale& r = voci_[k];
    r.Canale = p.Canale;
    r.ProgrammaGM = l_.Fatti.Info[static_cast<size_t>(p.Canale)].Programma;
    r.Midi = p.Midi;
    r.Stem = p.Stem;
    r.Banco = p.Banco;
    r.StatoAlternativo = stato.StatoAlternativo;
    r.TrasposizioneBanco = stato.TrasposizioneBanco;
    r.GuadagnoCompensazione = stato.CompensazioneSfz;
    r.Opzioni.catturaUscita = false;
    // The preview takes a fluidsynth stem that reads and is not empty whatever the exit code.
    r.AccettaCodiceUscita = p_ != nullptr;

    double ritardo = 0;
    const int32_t eco = CanaleEco(l_.Midi, p.Canale, ritardo);
    ImpostaSemeCanale(l_.Midi, eco, &finestra_);
    const bool sfz = sfizz_ && EstensioneSfz(p.Banco);
    PreparaMidi(k, eco, sfz);
    if (sfz) ComandoSfizz(k);
    else ComandoFluidsynth(k);
    l_.Canali[k].Midi = r.Midi;
    if (r.DaCache) return &senzaProcesso_;
    std::string errore;
    if (!AvviaConIntonazione(r, errore)) {
        if (r.Sfz) LogDiagnosi("SFZ ch" + std::to_string(r.Canale + 1) + ": avvio non riuscito (" + errore + ")");
        else if (p_) return EsclusoAllAvvio(k, errore);
    }
    return Sondato(r);
}

// Like AvviaRenderCanale, with the render handed to the tuning check, which starts it.
bool TPoolRender::AvviaConIntonazione(TRenderCanale& r, std::string& errore) {
    if (ContestoIntonazione == nullptr) return AvviaRenderCanale(r, errore);
    std::error_code ec;
    if (fs::exists(r.Stem, ec) && !fs::remove(r.Stem, ec)) {
        errore = "stem non eliminabile: " + ec.message();
        return false;
    }
    try {
        r.Processo = std::make_unique<platform::Processo>();
        AvviaRenderConIntonazione(r, true, SpazioPerRenderAccanto());
        return true;
    } catch (const std::exception& e) {
        errore = e.what();
        return false;
    }
}

// A render may start beside its channel's check only where the processors have room for it
// besides the renders running and the checks, each of which keeps about half a processor busy
// (its probe programs are short and run one after the other). Where they have none, the
// render would only slow down the checks and renders already running.
bool TPoolRender::SpazioPerRenderAccanto() const {
    const auto inCorso = std::count_if(voci_.begin(), voci_.end(), [](const TRenderCanale& v) {
        return v.Processo && v.Processo->Avviato() && !v.Processo->Finito();
    });
    const double occupati = static_cast<double>(inCorso) + 0.5 * static_cast<double>(WorkerTuneAttivi.size() + 1);
    return occupati + 1.0 <= static_cast<double>(core_);
}

platform::Processo* TPoolRender::Sondato(TRenderCanale& r) {
    return !r.DaCache && r.Processo ? r.Processo.get() : &senzaProcesso_;
}

// The verdict of a slot whose process has ended; a retry or recovery goes on in the slot.
platform::Processo* TPoolRender::Chiudi(size_t k, platform::EsitoAttesa esito) {
    TRenderCanale& r = voci_[k];
    FermaIntonazioneParallela(r);
    if (esito == platform::EsitoAttesa::Scaduto) return Scaduto(k);
    const TVerdettoRender v = VerdettoRenderCanale(r, contesto_, Annullato());
    // A recovery may have moved the channel to another bank or MIDI: the channel follows it.
    TStatoCanaleRender& stato = l_.StatoCanali[static_cast<size_t>(r.Canale)];
    stato.StatoAlternativo = r.StatoAlternativo;
    stato.TrasposizioneBanco = r.TrasposizioneBanco;
    stato.CompensazioneSfz = r.GuadagnoCompensazione;
    if (l_.Canali[k].Midi != r.Midi) platform::Elimina(l_.Canali[k].Midi);
    l_.Canali[k].Midi = r.Midi;
    if (v.Attendi) return Sondato(r);

    const bool ok = v.Valido;
    if (ok && BilanciaAttiva()) RegistraPerBilanciamento(r);
    platform::Elimina(r.Midi);
    // The preview's clean-up deletes a refused stem with the others.
    if (!ok && !p_) platform::Elimina(r.Stem);
    accettato_[k] = ok;
    if (ok && r.Sfz && !chiaveCache_[k].empty() && !r.DaCache && r.Canale == kCanaleBatteria)
        SalvaCacheBatteria(r.Stem, chiaveCache_[k]);
    if (ok && r.Sfz) {
        const bool bassi = r.Canale != kCanaleBatteria && r.ProgrammaGM >= 32 && r.ProgrammaGM <= 39;
        ApplicaGuadagnoWav(r.Stem, GuadagnoDaTesto(r.TestoGuadagno), l_.FFmpeg, r.Canale == kCanaleBatteria ? 4.0 : 0.0,
                           bassi);
    }
    if (ok) l_.Stem.push_back(r.Stem);
    else if (!(r.Canale == kCanaleBatteria && BatteriaSoloRiferimento(l_))) AggiungiCanaleAElenco(l_.CanaliMancanti, r.Canale);
    LogFineCanale(r.Canale, v.CodiceUscita, v.DescrizioneWav, ok);
    r.Processo.reset();
    ++finite_;
    if (anticipa_) AnticipaSuProcessoriLiberi(ok ? r.Stem : "");
    Avanzamento();
    return nullptr;
}

// A renderer (or its tuning check) still busy at the hang limit: a second try would hang as
// long, so the channel is left out at once, named like any channel that failed, and the user
// told why.
platform::Processo* TPoolRender::Scaduto(size_t k) {
    TRenderCanale& r = voci_[k];
    if (l_.Canali[k].Midi != r.Midi) platform::Elimina(l_.Canali[k].Midi);
    l_.Canali[k].Midi = r.Midi;
    platform::Elimina(r.Midi);
    if (!p_) platform::Elimina(r.Stem);
    if (!(r.Canale == kCanaleBatteria && BatteriaSoloRiferimento(l_))) AggiungiCanaleAElenco(l_.CanaliMancanti, r.Canale);
    LogDiagnosi("fine ch" + std::to_string(r.Canale + 1) + ": TIMEOUT RENDERING (" +
                std::to_string(l_.Limiti.LimiteMs) + " ms) -> ESCLUSO DAL MIX");
    if (!timeoutMostrato_) ErroreCreaFile(TestoTimeoutRender(l_.Limiti.LimiteMs));
    timeoutMostrato_ = true;
    r.Processo.reset();
    ++finite_;
    Avanzamento();
    return nullptr;
}

// A fluidsynth stem the balancing will measure is measured as it is written, so that its
// measure ends with the render, once every render has started. The reading keeps pace with
// its render and takes a small share of one processor, so it waits for no free processor:
// every render going then has one. A bank's stem from sfizz_render is not followed: its
// gain is applied to it after the render.
void TPoolRender::SeguiMisura(const TRenderCanale& r) {
    if (!anticipa_ || r.Sfz || r.DaCache || !BilanciaAttiva() || MisuraLoudnessSeguita(r.Stem)) return;
    if (finite_ + processi_.LavoriInCorso().size() < n_) return;
    SeguiMisuraLoudness(r.Stem);
}

// The work on an accepted stem ("" for a refused one) that needs nothing but the stem, on the
// processors that no render takes: first the loudness measure that the balancing begins with,
// then the decode of the ensemble diagnosis, which comes after the balancing. The decodes that
// no processor took by the last render's end start then at the lowest priority, to run beside
// the balancing on the processors it leaves idle. A stem measured as it was written has its
// measure now, the reading being all but done.
void TPoolRender::AnticipaSuProcessoriLiberi(const std::string& stem) {
    const auto inCorso = [] { return MisureLoudnessAnticipateInCorso() + DecodificheAnticipateInCorso(); };
    const bool seguita = !stem.empty() && MisuraLoudnessSeguita(stem);
    if (seguita) AnticipaMisuraLoudness(stem);
    for (const std::string& s : misure_.RenderFinito(BilanciaAttiva() && !seguita ? stem : "", inCorso()))
        AnticipaMisuraLoudness(s);
    for (const std::string& s : decodifiche_.RenderFinito(stem, inCorso())) AnticipaDecodificaInsiemeBrano(s);
    if (finite_ < n_) return;
    for (const std::string& s : decodifiche_.Rimaste()) AnticipaDecodificaInsiemeBrano(s, true);
}

// The command that made the stem, for the cymbal and part re-renders of the balancing.
void TPoolRender::RegistraPerBilanciamento(const TRenderCanale& r) {
    if (r.Canale == kCanaleBatteria) {
        RegistraRenderPiatti(r.Eseguibile, r.Argomenti, r.Midi, r.Stem);
        // The class renders need only this render's MIDI and command: they run beside the
        // channels still rendering.
        AnticipaRenderClassiPiatti(l_.Midi);
    }
    const bool sfizz = std::find(r.Argomenti.begin(), r.Argomenti.end(), "--sfz") != r.Argomenti.end();
    RegistraRenderParte(r.Eseguibile, r.Argomenti, r.Midi, r.Stem, r.Canale,
                        sfizz ? GuadagnoDaTesto(r.TestoGuadagno) : 1.0, false);
}

void TPoolRender::Avanzamento() {
    const std::string fatti = std::to_string(finite_) + "/" + std::to_string(n_);
    if (p_) {
        StatoPreascolto("Preascolto: " + fatti + " canali completati");
        CedeUI();
        return;
    }
    if (l_.Finestra->Stato)
        l_.Finestra->Stato(l_.Motore == 2 ? "Rendering sfz: " + fatti + " canali"
                                          : "Rendering: " + fatti + " canali completati");
    AvanzamentoCreaFile(l_, 20 + static_cast<int32_t>(finite_ * 60 / n_));
    CedeUI();
}

}  // namespace

// GM ensembles (strings, choir, synth strings) and pads hold their notes long after the note-off.
static bool RilascioLungo(int32_t programma) {
    return (programma >= 48 && programma <= 55) || (programma >= 88 && programma <= 95);
}

// Per channel of the list, how long the voices of its notes sound in its SoundFont (what its
// render grows with); empty when that is not known for every channel.
static std::vector<double> SecondiVociCanali(const TLavoroCreaFile& l) {
    TNoteTenuteCanali note;
    if (!LeggiNoteTenute(l.Midi, note)) return {};
    std::vector<double> secondi;
    for (const TCanalePreparato& p : l.Canali) {
        const auto c = static_cast<size_t>(p.Canale);
        const bool batteria = p.Canale == kCanaleBatteria;
        const double s = EstensioneMinuscola(p.Banco) == ".sf2"
                             ? SecondiVociSF2(p.Banco, batteria ? 128 : 0, std::max(l.Fatti.Info[c].Programma, 0), note[c])
                             : -1.0;
        if (s < 0.0) return {};
        secondi.push_back(s);
    }
    return secondi;
}

std::vector<size_t> OrdineAvvioCanali(const TLavoroCreaFile& l) {
    std::vector<size_t> ordine(l.Canali.size());
    for (size_t k = 0; k < ordine.size(); ++k) ordine[k] = k;
    const std::vector<double> voci = SecondiVociCanali(l);
    if (!voci.empty()) {
        std::stable_sort(ordine.begin(), ordine.end(), [&voci](size_t a, size_t b) { return voci[a] > voci[b]; });
        return ordine;
    }
    const auto peso = [&l](size_t k) {
        const auto c = static_cast<size_t>(l.Canali[k].Canale);
        const bool lungo = l.Canali[k].Canale != kCanaleBatteria && RilascioLungo(l.Fatti.Info[c].Programma);
        return std::make_pair(lungo, l.Fatti.Polifonia[c]);
    };
    std::stable_sort(ordine.begin(), ordine.end(), [&peso](size_t a, size_t b) { return peso(a) > peso(b); });
    return ordine;
}

int32_t SlotRenderCanali(int32_t core, int32_t canali) { return std::min(std::max(core, 1), canali); }

std::string TestoGuadagnoRender(double guadagno) { return platform::FormatFloat("0.0###", guadagno * 0.4); }

std::vector<std::string> ArgomentiFluidsynthCanale(const std::string& stem, const std::string& testoGuadagno,
                                                   bool riverbero, const std::string& opzioneChorus,
                                                   const std::string& banco, const std::string& midi) {
    return {"-F", stem, "-n", "-i", "-r", kFrequenza, "-z", "1024", "-c", "2", "-g", testoGuadagno,
            "-o", "synth.dynamic-sample-loading=no", "-o", "synth.cpu-cores=1", "-o", "synth.polyphony=512",
            "-o", riverbero ? "synth.reverb.active=yes" : "synth.reverb.active=no", "-o", opzioneChorus,
            banco, midi};
}

std::vector<std::string> ArgomentiSfizzCanale(const std::string& banco, const std::string& midi,
                                              const std::string& stem) {
    return {"--sfz", banco, "--midi", midi, "--wav", stem, "--samplerate", kFrequenza, "--use-eot"};
}

std::string TestoRenderPreascolto(int32_t fatti, int32_t totale, const std::vector<int32_t>& canaliInCorso,
                                  bool inglese) {
    const std::string inizio = (inglese ? "Preview: " : "Preascolto: ") + std::to_string(fatti) + "/" +
                               std::to_string(totale);
    if (canaliInCorso.empty()) return inizio + (inglese ? " channels completed" : " canali completati");
    std::string elenco;
    for (size_t i = 0; i < canaliInCorso.size() && i < 3; ++i)
        elenco += (i > 0 ? ", " : "") + std::to_string(canaliInCorso[i]);
    if (canaliInCorso.size() > 3) elenco += " +" + std::to_string(canaliInCorso.size() - 3);
    return inizio + (inglese ? " completed, rendering channels " : " completati, rendering canali ") + elenco;
}

int32_t CanaliPrevistiNelMix(const TLavoroCreaFile& l) {
    // A muted drum channel is never expected in the mix, whether or not its render succeeded.
    const bool riferimento = BatteriaSoloRiferimento(l) &&
                             std::any_of(l.Canali.begin(), l.Canali.end(),
                                         [](const TCanalePreparato& p) { return p.Canale == kCanaleBatteria; });
    return static_cast<int32_t>(l.Canali.size()) + l.CanaliFalliti - (riferimento ? 1 : 0);
}

TEsitoCreaFile RenderCanaliParallelo(TLavoroCreaFile& l, TModoPreascoltoCanali* preascolto) {
    const TFineDecodificheAnticipate decodifiche;
    const TFineMisureLoudnessAnticipate misure;
    TPoolRender pool(l, preascolto);
    pool.Esegui();
    pool.FermaTutti();
    // The stems arrive as their renders finish; in channel order the balancing and the mix
    // see the same list, and so give the same result, on every run.
    std::stable_sort(l.Stem.begin(), l.Stem.end(),
                     [](const std::string& a, const std::string& b) { return CanaleDaStem(a) < CanaleDaStem(b); });
    l.FineRenderMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    if (preascolto) return l.Stato->RichiestaAnnullo ? TEsitoCreaFile::Annullato : TEsitoCreaFile::Completato;
    AvanzamentoCreaFile(l, 82);
    if (!l.Stato->RichiestaAnnullo) {
        l.BilanciamentoNonCompletato = !BilanciaCanaliProtetto(l.Stem, l.Midi, ControlliBilanciamento(l));
    }
    // A diagnosis only: the mix does not wait for it.
    l.Insieme = AvviaIntonazioneInsiemeBrano(l.Stem);
    EscludiBatteriaDalMix(l.Stem, l.Muto1, l.Muto2, &l.Griglia);
    l.CanaliPrevisti = CanaliPrevistiNelMix(l);
    if (!l.Stato->RichiestaAnnullo) return TEsitoCreaFile::Completato;
    ConcludiIntonazioneInsiemeBrano(l.Insieme);
    for (size_t k = 0; k < l.Canali.size(); ++k) {
        platform::Elimina(l.Canali[k].Midi);
        if (!pool.Accettato(k)) platform::Elimina(l.Canali[k].Stem);
    }
    StatoCreaFile(l, "Conversione annullata.");
    return TEsitoCreaFile::Annullato;
}
