#include "audio/mix_finale.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <future>
#include <optional>
#include <system_error>

#include "analysis/stato_proteggi_canto.h"
#include "audio/catena_loudness.h"
#include "audio/codifica_lavf.h"
#include "audio/esegui_ffmpeg.h"
#include "audio/filtri_mix.h"
#include "audio/finale_morbido.h"
#include "audio/mix_a_stadi.h"
#include "audio/misure_loudness.h"
#include "audio/passo_misura_interno.h"
#include "audio/picco_vero.h"
#include "audio/riferimento_mix.h"
#include "audio/stato_mixer.h"
#include "audio/stereo_compensato.h"
#include "audio/wav.h"
#include "midi/nome_temp.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/nomi_percorso.h"
#include "platform/sostituzione_sicura.h"
#include "platform/tempo.h"
#include "platform/testo_ascii.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kInterrotto = kInterrottoUtente;
constexpr int32_t kAnnullato = -2;

std::string NomeFileMinuscolo(const std::string& percorso) {
    return MinuscoleAscii(fs::path(percorso).filename().string());
}

bool UscitaWav(const std::string& fileUscita) { return NomeFileMinuscolo(fileUscita).ends_with(".wav"); }

std::string Ultimi500(const std::string& testo) { return testo.size() > 500 ? testo.substr(testo.size() - 500) : testo; }

bool Vuoto(const std::string& testo) {
    return std::all_of(testo.begin(), testo.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// The failure text of a run, with the tail of what ffmpeg printed when it printed anything.
std::string ErroreCritico(const std::string& apertura, int32_t codice, const std::string& uscita) {
    std::string messaggio = apertura + "(Exit Code: " + std::to_string(codice) + ")";
    if (!Vuoto(uscita)) messaggio += "\n" + Ultimi500(uscita);
    return messaggio;
}

std::string Secondi(uint64_t da, uint64_t a) { return platform::FormatFloat("0.0", static_cast<double>(a - da) / 1000.0); }

// What one mix reads of the mixer's shared state, taken once as it starts. A chain-only run
// takes no progress hook and nothing of the last run, since it may run on a worker thread
// beside the real mix.
struct TStatoCorsa {
    TInterruttoriMixer Interruttori;
    int32_t PreFinestraSec = 0;
    bool PreFaseCompletamento = false;
    std::string PreCatenaFissa;
    const std::atomic<bool>* Annulla = nullptr;
    TMixerAvanzamento Avanzamento;
    TUltimaCorsaMixer UltimaCorsa;
};

TStatoCorsa LeggiStatoMixer(bool soloCatena) {
    const TStatoAudioMixer& s = StatoAudioMixer;
    TStatoCorsa stato;
    stato.Interruttori = s.Interruttori;
    stato.PreFinestraSec = s.Anteprima.PreFinestraSec;
    stato.PreFaseCompletamento = s.Anteprima.PreFaseCompletamento;
    stato.PreCatenaFissa = s.Anteprima.PreCatenaFissa;
    stato.Annulla = s.Agganci.MixerAnnullaFlag;
    if (soloCatena) return stato;
    stato.Avanzamento = s.Agganci.MixerAvanzamento;
    stato.UltimaCorsa = s.UltimaCorsa;
    return stato;
}

// What one mix leaves behind for the rest of the program, written into the mixer's shared
// state once it ends: the last run's results, and the mastering chain a windowed preview
// keeps for its completion phase.
struct TEsitoCorsa {
    TUltimaCorsaMixer UltimaCorsa;
    std::optional<std::string> CatenaFissa;
};

// The working data of one CostruisciEseguiMix.
struct TCorsaMix {
    TCorsaMix(const TParametriMix& parametri, const TStatoCorsa& stato, std::string& messaggio)
        : P(parametri), Stato(stato), S(stato.Interruttori), Messaggio(messaggio), esito{stato.UltimaCorsa, {}} {}

    const TParametriMix& P;
    const TStatoCorsa& Stato;
    const TInterruttoriMixer& S;  // the switches of this run
    std::string& Messaggio;
    TEsitoCorsa esito;
    std::string ffmpeg;
    std::string M;         // the float intermediate
    std::string Mstereo;   // the widened intermediate
    std::vector<std::string> ingressi;
    std::vector<std::string> fileIngressi;  // the files behind ingressi
    TSchemaMix schema;
    bool profiloStile = false;
    double W = 1.0;
    float volume = 1.0f;
    std::string uscita;    // what the last measuring run printed
    std::string nota;      // the profile note of the timing summary
    TRiferimentoMix riferimento;  // the accompaniment's chain and curve, when the mix has one
    std::string stereo;    // the compensated-stereo filter of this run
    uint64_t t0 = 0;
    uint64_t t1 = 0;
};

// However the mix ends: deletes its temporaries and, unless the run is chain-only, writes
// what it leaves behind and, once it got as far as making temporaries, drops the progress hook.
struct TFineCorsa {
    const TCorsaMix& c;
    std::vector<std::string> file;
    bool azzeraAvanzamento = false;
    ~TFineCorsa() {
        for (const std::string& f : file) platform::Elimina(f);
        if (c.P.SoloCatena) return;
        TStatoAudioMixer& s = StatoAudioMixer;
        s.UltimaCorsa = c.esito.UltimaCorsa;
        if (c.esito.CatenaFissa) s.Anteprima.PreCatenaFissa = *c.esito.CatenaFissa;
        if (azzeraAvanzamento) s.Agganci.MixerAvanzamento = nullptr;
    }
};

void Avanzamento(const TCorsaMix& c, int32_t percento) {
    if (c.Stato.Avanzamento) c.Stato.Avanzamento(percento);
}

bool Annullato(const TCorsaMix& c) { return c.Stato.Annulla != nullptr && c.Stato.Annulla->load(); }

bool Fallisci(TCorsaMix& c, const std::string& messaggio) {
    c.Messaggio = messaggio;
    return false;
}

// A stereo filter that stopped because of a cancel says so, not why it could not finish.
bool FallisciStereo(TCorsaMix& c, const std::string& apertura, const std::string& errore) {
    return Fallisci(c, Annullato(c) ? kInterrotto : apertura + errore);
}

void PreparaIngressi(TCorsaMix& c, const std::string& mandata) {
    const TInterruttoriMixer& s = c.S;
    c.ingressi = {"-nostats", "-nostdin"};
    c.fileIngressi = c.P.ElencoStem;
    for (const std::string& stem : c.P.ElencoStem) AggiungiIngressoFFmpeg(c.ingressi, stem);
    TSchemaMix& m = c.schema;
    m.N = static_cast<int32_t>(c.P.ElencoStem.size());
    m.K = IndiceStemBatteria(c.P.ElencoStem);
    int32_t prossimo = m.N;
    if (!mandata.empty()) {
        AggiungiIngressoFFmpeg(c.ingressi, mandata);
        c.fileIngressi.push_back(mandata);
        m.D = prossimo++;
    }
    const std::string ir = c.P.UsaIR && !c.P.NomeIR.empty() ? TrovaIR(c.P.NomeIR) : std::string();
    if (!ir.empty()) {
        AggiungiIngressoFFmpeg(c.ingressi, ir);
        c.fileIngressi.push_back(ir);
        m.R = prossimo;
    }
    m.Eco = c.P.EcoAlgoritmico;
    m.BatteriaSenzaRiverbero = StatoProteggiCanto().BatteriaSenzaRiverbero;
    m.Bassi = c.P.Bassi;
    m.GuadagnoBassi = c.P.GuadagnoBassi;
    m.Alti = c.P.Alti;
    m.GuadagnoAlti = c.P.GuadagnoAlti;
    if (!s.MixStileProfilo) m.StileEq = s.MixStileEq;
    m.Presenza = s.MixUsaPresenza;
    m.Mastering = c.P.Mastering;
    m.Larghezza = c.W;
    m.StileRiverbero = s.MixStileRiverbero;
}

void AggiungiUsciteMisura(std::vector<std::string>& argomenti, const std::string& wav, bool profilo) {
    argomenti.insert(argomenti.end(),
                     {"-map", "[wav]", "-c:a", "pcm_f32le", "-y", FileFFmpeg(wav), "-map", "[misout]", "-f", "null", "-"});
    if (profilo) AggiungiMappeProfilo(argomenti);
}

// How the first pass runs: mixing and measuring in one ffmpeg; only mixing, when the
// accompaniment's run brings the chain; or, for a chain-only run whose intermediate nothing
// reads afterwards, mixing in one ffmpeg and measuring the stream in a second one beside it
// (one ffmpeg filters on a single thread, and the true-peak meter costs about as much as the
// mix). The meter sees the same samples whichever way, so the figures are the same.
enum class TPrimoPasso { MixMisura, SoloMix, MisuraAccanto };

TPrimoPasso PrimoPasso(const TCorsaMix& c) {
    if (c.profiloStile) return TPrimoPasso::MixMisura;
    if (c.P.CatenaDalRiferimento && !c.P.SoloCatena) return TPrimoPasso::SoloMix;
    const TInterruttoriMixer& s = c.S;
    const bool intermedioLetto = std::abs(c.W - 1.0) > 0.00001 || s.MixUsaColla || !s.MixStileCompressore.empty();
    return c.P.SoloCatena && !intermedioLetto ? TPrimoPasso::MisuraAccanto : TPrimoPasso::MixMisura;
}

bool WavStereo(const std::string& file) {
    std::error_code errore;
    if (!fs::is_regular_file(file, errore)) return false;
    try {
        return TWav(file).Canali() == 2;
    } catch (const std::exception&) {
        return false;
    }
}

// Every input a stereo WAV file and no impulse response: the mix is stereo. A pipe is never
// opened here, since its reader must get all of it.
bool MixStereo(const TCorsaMix& c) {
    return !UsaRispostaImpulso(c.schema) && std::all_of(c.fileIngressi.begin(), c.fileIngressi.end(), WavStereo);
}

std::vector<std::string> LeggeMisura(const std::string& fifo, const char* filtro) {
    return {"-nostats", "-nostdin", "-loglevel", "info", "-f", "nut", "-i", FileFFmpeg(fifo), "-af", filtro, "-f", "null", "-"};
}

void MappaInFifo(std::vector<std::string>& argomenti, const std::string& etichetta, const std::string& fifo) {
    argomenti.insert(argomenti.end(), {"-map", etichetta, "-c:a", "pcm_f32le", "-f", "nut", "-y", FileFFmpeg(fifo)});
}

// FIFOs of their own, deleted with this.
struct TFifoMisura {
    std::vector<std::string> Percorsi;
    bool Crea(size_t quante) {
        for (size_t i = 0; i < quante; ++i) {
            Percorsi.push_back(NomeFileTempUnico("zor_misura_mix_", ".nut"));
            if (!platform::CreaFifo(Percorsi.back())) return false;
        }
        return true;
    }
    ~TFifoMisura() {
        for (const std::string& f : Percorsi) platform::Elimina(f);
    }
};

// The true peak of the stream that the mixer writes into a FIFO, read on a thread of its own.
// However the mixer's run ends, the reading is told that its writer has gone before it is
// waited for, so that it never waits for a writer that is not coming.
class TLetturaPicco {
public:
    explicit TLetturaPicco(const std::string& fifo)
        : fifo_(fifo), valore_(std::async(std::launch::async, [this]() -> std::optional<double> {
              double picco = 0.0;
              std::string errore;
              try {
                  if (MisuraPiccoVeroFifo(fifo_, finito_, picco, errore)) return picco;
              } catch (const std::exception&) {
              }
              return std::nullopt;
          })) {}
    ~TLetturaPicco() {
        finito_ = true;
        if (valore_.valid()) valore_.wait();
    }
    TLetturaPicco(const TLetturaPicco&) = delete;
    TLetturaPicco& operator=(const TLetturaPicco&) = delete;

    // Opened before the writer starts, which would otherwise wait for its reader for ever.
    bool Aperta() const { return fifo_.Aperta(); }
    // Once the writer has ended: the peak, or none when it could not be measured.
    std::optional<double> Valore() {
        finito_ = true;
        return valore_.get();
    }

private:
    std::atomic<bool> finito_{false};
    platform::TFifoLettura fifo_;
    std::future<std::optional<double>> valore_;
};

// A stereo mix measured beside the mixer: its loudness by ffmpeg's meter on the whole stream,
// its true peak in this process (TPiccoVero, which gives the figure that meter prints, with
// the work spread over the processors, while one meter would take about twice as long as the
// mix). The loudness meter's summary then gets that peak as the one meter prints it. The
// writer runs its arguments with the graph, whose output pad is [wav], and also writes the
// stream into the file named, when one is; the processes given run ahead of it, as the
// stages that sum the stems. -1 when the FIFOs cannot be made or the peak cannot be measured.
int32_t MisuraInParallelo(TCorsaMix& c, std::vector<std::string> scrive, const std::string& grafo,
                        const std::string& file, const std::vector<std::vector<std::string>>& aMonte = {}) {
    TFifoMisura fifo;
    if (!fifo.Crea(2)) return -1;
    const std::string diramazione = file.empty() ? ";[wav]asplit=2[tutto][picco]" : ";[wav]asplit=3[file][tutto][picco]";
    scrive.insert(scrive.end(), {"-filter_complex", grafo + diramazione});
    if (!file.empty()) scrive.insert(scrive.end(), {"-map", "[file]", "-c:a", "pcm_f32le", "-y", FileFFmpeg(file)});
    MappaInFifo(scrive, "[tutto]", fifo.Percorsi[0]);
    scrive.insert(scrive.end(), {"-map", "[picco]", "-c:a", "pcm_f32le", "-f", "wav", "-y", FileFFmpeg(fifo.Percorsi[1])});
    TLetturaPicco picco(fifo.Percorsi[1]);
    if (!picco.Aperta()) return -1;
    std::vector<std::string> uscite;
    std::vector<std::vector<std::string>> altri = {LeggeMisura(fifo.Percorsi[0], "ebur128")};
    altri.insert(altri.end(), aMonte.begin(), aMonte.end());
    int32_t codice = EseguiFFmpegInCatena(c.ffmpeg, scrive, altri, uscite);
    const std::optional<double> valore = picco.Valore();
    c.uscita = uscite.front();
    if (codice == 0 && !valore) codice = -1;
    if (codice == 0) c.uscita += RighePiccoVero(*valore);
    return codice;
}

// The measuring pass in this process when its input is one float file (the stems' sum
// made here, a mix of one file, or the intermediate); else, or should that fail for any
// reason but a cancel, by ffmpeg processes, which read it with the arguments given.
int32_t PassoMisura(TCorsaMix& c, const std::string& ingresso, std::vector<std::string> scrive, const std::string& grafo,
                    const std::string& file, const std::vector<std::vector<std::string>>& aMonte = {}) {
    if (!ingresso.empty()) {
        const int32_t codice = PassoMisuraInterno(ingresso, grafo, file, c.Stato.Annulla, c.uscita);
        if (codice == 0 || codice == kAnnullato) return codice;
    }
    return MisuraInParallelo(c, std::move(scrive), grafo, file, aMonte);
}

// The mix chain alone, into [wav].
std::string GrafoSoloMixCorsa(const TCorsaMix& c) { return GrafoSoloMix(CatenaMix(c.schema), UsaRispostaImpulso(c.schema)); }

std::vector<std::string> ArgomentiMix(const TCorsaMix& c) {
    std::vector<std::string> argomenti = {"-nostats", "-loglevel", "info"};
    argomenti.insert(argomenti.end(), c.ingressi.begin(), c.ingressi.end());
    return argomenti;
}

std::vector<std::string> ArgomentiMix(const TCorsaMix& c, const std::string& grafo) {
    std::vector<std::string> argomenti = ArgomentiMix(c);
    argomenti.insert(argomenti.end(), {"-filter_complex", grafo});
    return argomenti;
}

// The plain mix's run: the arguments before its graph, the graph, and the processes that sum
// the stems ahead of it, when the mix splits into stages; with the stems summed in this
// process first, the run reads that sum and no stage runs.
struct TSommaMix {
    std::vector<std::string> Argomenti;
    std::string Grafo;
    TMixAStadi Stadi;
};

// False when the mix runs as one ffmpeg.
bool PreparaSomma(const TCorsaMix& c, TSommaMix& somma) {
    somma.Grafo = GrafoSoloMixCorsa(c);
    if (!SommaMixQui(c.fileIngressi, somma.Grafo, somma.Stadi, c.Stato.Annulla) &&
        !DividiMix(c.fileIngressi, somma.Grafo, somma.Stadi)) {
        somma.Stadi.Stadi.clear();
        somma.Argomenti = ArgomentiMix(c);
        return false;
    }
    somma.Argomenti = {"-nostats", "-loglevel", "info", "-nostdin"};
    somma.Argomenti.insert(somma.Argomenti.end(), somma.Stadi.Ingressi.begin(), somma.Stadi.Ingressi.end());
    somma.Grafo = somma.Stadi.Grafo;
    return true;
}

// The one file that a pass in this process may read: the stems' sum made here, else a mix
// of one file alone (its chain then starts from that file, as ffmpeg's does); none for any
// other mix.
std::string IngressoUnico(const TCorsaMix& c, const TSommaMix& somma) {
    if (!somma.Stadi.Somma.empty()) return somma.Stadi.Somma;
    return somma.Stadi.Stadi.empty() && c.fileIngressi.size() == 1 ? c.fileIngressi.front() : std::string();
}

// The last process of the plain mix with the stages ahead of it, when there are any.
int32_t EseguiSomma(TCorsaMix& c, const TSommaMix& somma, const std::vector<std::string>& argomenti) {
    if (somma.Stadi.Stadi.empty()) return EseguiFFmpeg(c.ffmpeg, argomenti, c.uscita);
    std::vector<std::string> uscite;
    const int32_t codice = EseguiFFmpegInCatena(c.ffmpeg, argomenti, somma.Stadi.Stadi, uscite);
    c.uscita = uscite.front();
    return codice;
}

// The pass in this process over the stems' sum as it is made, when the mix is their plain sum
// (no file of the sum between): true when it ran or was cancelled.
bool PassoSullaSomma(TCorsaMix& c, const std::string& file, int32_t& codice) {
    const std::string coda = CodaDopoSomma(c.fileIngressi, GrafoSoloMixCorsa(c));
    if (coda.empty()) return false;
    codice = PassoMisuraSomma(c.fileIngressi, coda, file, c.Stato.Annulla, c.uscita);
    return codice == 0 || codice == kAnnullato;
}

// The mix measured without an intermediate: a stereo mix over its stems' sum as it is made
// (PassoSullaSomma), else as PassoMisura measures it; else, or should that fail for any
// reason but a cancel, the mix into a FIFO of its own as float NUT (it carries the rate and
// channel layout), read by the single meter. False when no FIFO can
// be made, and the pass runs as one ffmpeg instead.
bool MisuraAccanto(TCorsaMix& c, int32_t& codice) {
    const std::string grafo = GrafoSoloMixCorsa(c);
    if (MixStereo(c)) {
        if (PassoSullaSomma(c, "", codice)) return true;
        TSommaMix somma;
        PreparaSomma(c, somma);
        codice = PassoMisura(c, IngressoUnico(c, somma), somma.Argomenti, somma.Grafo, "", somma.Stadi.Stadi);
        if (codice == 0 || codice == kAnnullato) return true;
    }
    TFifoMisura fifo;
    if (!fifo.Crea(1)) return false;
    std::vector<std::string> scrive = ArgomentiMix(c, grafo);
    MappaInFifo(scrive, "[wav]", fifo.Percorsi[0]);
    std::vector<std::string> uscite;
    codice = EseguiFFmpegInCatena(c.ffmpeg, scrive, {LeggeMisura(fifo.Percorsi[0], "ebur128=peak=true")}, uscite);
    c.uscita = uscite.front();
    return true;
}

// The mix and measure pass of a stereo mix without the style profile, over its stems' sum as
// it is made (PassoSullaSomma), else as PassoMisura runs it: the intermediate is written and
// measured at once, since in one ffmpeg the true-peak meter would cost about twice as much as
// the mix. The intermediate and the figures are those of
// the single run, which runs instead should this fail for any reason but a cancel.
bool MixMisuraInParallelo(TCorsaMix& c, int32_t& codice) {
    if (c.profiloStile || !MixStereo(c)) return false;
    if (PassoSullaSomma(c, c.M, codice)) return true;
    TSommaMix somma;
    PreparaSomma(c, somma);
    codice = PassoMisura(c, IngressoUnico(c, somma), somma.Argomenti, somma.Grafo, c.M, somma.Stadi.Stadi);
    return codice == 0 || codice == kAnnullato;
}

// The mix alone into the intermediate: from the sum made here or from a mix's one file,
// through the chain in this process (PassoInterno), else by ffmpeg, from the sum made here or
// in stages when it splits; else, or should that fail for any reason but a cancel, as one
// ffmpeg.
int32_t SoloMix(TCorsaMix& c) {
    const std::vector<std::string> uscitaFile = {"-map", "[wav]", "-c:a", "pcm_f32le", "-y", FileFFmpeg(c.M)};
    TSommaMix somma;
    const bool sommata = PreparaSomma(c, somma);
    const std::string ingresso = IngressoUnico(c, somma);
    if (!ingresso.empty()) {
        const int32_t codice = PassoInterno(ingresso, somma.Grafo, c.M, c.Stato.Annulla);
        if (codice == 0 || codice == kAnnullato) return codice;
    }
    if (sommata) {
        std::vector<std::string> argomenti = somma.Argomenti;
        argomenti.insert(argomenti.end(), {"-filter_complex", somma.Grafo});
        argomenti.insert(argomenti.end(), uscitaFile.begin(), uscitaFile.end());
        const int32_t codice = EseguiSomma(c, somma, argomenti);
        if (codice == 0 || codice == kAnnullato) return codice;
    }
    std::vector<std::string> argomenti = ArgomentiMix(c, GrafoSoloMixCorsa(c));
    argomenti.insert(argomenti.end(), uscitaFile.begin(), uscitaFile.end());
    return EseguiFFmpeg(c.ffmpeg, argomenti, c.uscita);
}

int32_t EseguiPrimoPasso(TCorsaMix& c, TPrimoPasso passo) {
    int32_t codice = 0;
    if (passo == TPrimoPasso::MisuraAccanto && MisuraAccanto(c, codice)) return codice;
    if (passo == TPrimoPasso::SoloMix) return SoloMix(c);
    if (MixMisuraInParallelo(c, codice)) return codice;
    std::vector<std::string> argomenti = ArgomentiMix(c, GrafoMixMisura(CatenaMix(c.schema), UsaRispostaImpulso(c.schema), c.profiloStile));
    AggiungiUsciteMisura(argomenti, c.M, c.profiloStile);
    return EseguiFFmpeg(c.ffmpeg, argomenti, c.uscita);
}

bool CorsaMixMisura(TCorsaMix& c) {
    const TPrimoPasso passo = PrimoPasso(c);
    const int32_t codice = EseguiPrimoPasso(c, passo);
    c.t1 = platform::TickCountMs();
    Avanzamento(c, 55);
    if (codice == 0 && (passo == TPrimoPasso::MisuraAccanto || platform::Esiste(c.M))) return true;
    if (codice == kAnnullato) return Fallisci(c, kInterrotto);
    return Fallisci(c, ErroreCritico("FFmpeg Errore critico nel mixaggio ", codice, c.uscita));
}

bool CorsaStereo(TCorsaMix& c) {
    std::string filtro;
    std::string errore;
    if (!FiltroStereoCompensato(c.M, filtro, errore, ContinuaMixer, c.riferimento.Stereo, c.W)) {
        return FallisciStereo(c, "Compensazione stereo: ", errore);
    }
    c.stereo = filtro;
    if (!c.P.SoloCatena) c.esito.UltimaCorsa.MixerUltimoStereo = filtro;
    std::vector<std::string> argomenti = {"-nostdin", "-nostats", "-loglevel", "info"};
    AggiungiIngressoFFmpeg(argomenti, c.M);
    int32_t codice = -1;
    if (!c.profiloStile && WavStereo(c.M)) codice = PassoMisura(c, c.M, argomenti, GrafoSoloStereo(filtro), c.Mstereo);
    if (codice != 0 && codice != kAnnullato) {
        argomenti.insert(argomenti.end(), {"-filter_complex", GrafoStereoMisura(filtro, c.profiloStile)});
        AggiungiUsciteMisura(argomenti, c.Mstereo, c.profiloStile);
        codice = EseguiFFmpeg(c.ffmpeg, argomenti, c.uscita);
    }
    if (codice == kAnnullato) return Fallisci(c, kInterrotto);
    if (codice != 0 || !platform::Esiste(c.Mstereo)) return Fallisci(c, "Compensazione stereo: " + Ultimi500(c.uscita));
    // Both files are the run's own intermediates in one folder: the compensated mix simply
    // takes the other's name.
    std::error_code spostamento;
    fs::rename(c.Mstereo, c.M, spostamento);
    if (spostamento) return Fallisci(c, "Copia mix stereo compensato fallita");
    c.t1 = platform::TickCountMs();
    return true;
}

// The EQ part of a profile pass: the corrective EQ, the profile's width when it differs
// from 1, and the comma that joins the rest.
bool ParteEqProfilo(TCorsaMix& c, const TProfiloMix& profilo, std::string& parte) {
    parte = CatenaEqCorrettiva(profilo.G);
    if (std::abs(profilo.Wp - 1.0) > 0.02) {
        std::string filtro;
        std::string errore;
        if (!FiltroStereoCompensato(c.M, filtro, errore, ContinuaMixer, "", profilo.Wp)) {
            return FallisciStereo(c, "Stereo del profilo: ", errore);
        }
        parte += "," + filtro;
    }
    parte += ",";
    return true;
}

// Runs the intermediate through C2 and measures it; -2 on a cancel.
int32_t MisuraAttraverso(TCorsaMix& c, const std::string& c2, bool profilo, std::string& uscita) {
    std::vector<std::string> argomenti = {"-nostats", "-nostdin", "-loglevel", "info"};
    AggiungiIngressoFFmpeg(argomenti, c.M);
    if (profilo) {
        argomenti.insert(argomenti.end(), {"-filter_complex",
                                           "[0:a]" + c2 + ",asplit=2[cx][cp];[cx]ebur128=peak=true[cxo];" +
                                               FiltroProfiloStile("[cp]"),
                                           "-map", "[cxo]", "-f", "null", "-"});
        AggiungiMappeProfilo(argomenti);
    } else {
        argomenti.insert(argomenti.end(), {"-af", c2 + ",ebur128=peak=true", "-f", "null", "-"});
    }
    return EseguiFFmpeg(c.ffmpeg, argomenti, uscita);
}

// A first pass that only mixed, when the accompaniment brought no chain: the mix is measured
// now, as the first pass would have measured it.
bool MisuraSeManca(TCorsaMix& c) {
    if (PrimoPasso(c) != TPrimoPasso::SoloMix || !c.riferimento.Catena.empty()) return true;
    const int32_t codice = MisuraAttraverso(c, "anull", false, c.uscita);
    if (codice == 0) return true;
    if (codice == kAnnullato) return Fallisci(c, kInterrotto);
    return Fallisci(c, ErroreCritico("FFmpeg Errore critico nel mixaggio ", codice, c.uscita));
}

// The glue, style compressor and profile passes (at most two); K keeps the last chain that
// measured well.
bool PassiCompressore(TCorsaMix& c, const TMisuraMix& misura, bool profilo, TProfiloMix& p, std::string& K) {
    const double g1 = std::clamp(-16.0 - NumeroOppure(misura.TestoI, -16.0), -20.0, 20.0);
    for (int passo = 0; passo < 2; ++passo) {
        std::string parte;
        if (profilo && !ParteEqProfilo(c, p, parte)) return false;
        const std::string c2 = CatenaCompressore(parte, g1, p, profilo, c.S);
        std::string uscita;
        const int32_t codice = MisuraAttraverso(c, c2, profilo, uscita);
        if (codice == kAnnullato) return Fallisci(c, kInterrotto);
        const TMisuraMix seconda = LeggiMisuraMix(uscita);
        if (codice != 0 || !seconda.Ok || (seconda.TestoI + seconda.TestoP).find("inf") != std::string::npos) {
            return true;
        }
        K = CatenaDopoMisura(c2, seconda.TestoI, seconda.TestoP);
        std::array<double, 7> b2{};
        double s2 = 0.0;
        double l2 = 0.0;
        if (!profilo || passo > 0 || c.S.MixerUnSoloGiro || !MisuraProfiloStile(uscita, b2, s2) ||
            !LeggiLRA(uscita, l2)) {
            return true;
        }
        if (!CorreggiProfilo(p, b2, s2, l2, c.nota)) return true;
    }
    return true;
}

bool CatenaLoudness(TCorsaMix& c, std::string& K) {
    const TInterruttoriMixer& s = c.S;
    const TMisuraMix misura = LeggiMisuraMix(c.uscita);
    std::array<double, 7> bande{};
    double lati = 0.0;
    double range = 0.0;
    const bool profilo = s.MixStileProfilo && misura.Ok && !misura.Silenzio &&
                         MisuraProfiloStile(c.uscita, bande, lati) && LeggiLRA(c.uscita, range);
    TProfiloMix p;
    if (profilo) p = ObiettiviProfilo(bande, lati, range, s);

    const std::string& riferimento = c.riferimento.Catena;
    if (!riferimento.empty()) {
        K = riferimento;
        if (K.find(",atrim=") == std::string::npos) return true;
        std::string filtro;
        std::string errore;
        if (!FiltroStereoCompensato(c.M, filtro, errore, ContinuaMixer, K, 1.0)) {
            return FallisciStereo(c, "Durata stereo della guida: ", errore);
        }
        K = filtro;
        return true;
    }
    if (misura.Silenzio) {
        K = "anull";
        return true;
    }
    if (!misura.Ok) {
        K = "loudnorm=I=-16:TP=-1:LRA=11:linear=true";
        return true;
    }
    K = CatenaGuadagno(misura.TestoI, misura.TestoP);
    if (!s.MixUsaColla && s.MixStileCompressore.empty() && !profilo) return true;
    return PassiCompressore(c, misura, profilo, p, K);
}

// The preview's kept chain, the fade and the output stage. A chain-only run stops at the
// kept chain and leaves the preview's state to the real mix, which keeps its own chain.
std::string CatenaFinale(TCorsaMix& c, std::string K) {
    const TStatoCorsa& s = c.Stato;
    if (s.PreFaseCompletamento && !s.PreCatenaFissa.empty()) {
        K = s.PreCatenaFissa;
    } else if (s.PreFinestraSec > 0 && !c.P.SoloCatena) {
        c.esito.CatenaFissa = K;
    }
    if (c.P.SoloCatena) return K;
    c.esito.UltimaCorsa.MixerUltimaCatena = K;
    if (s.PreFinestraSec == 0) {
        if (c.S.MixStileSfumata > 0.0) {
            std::error_code errore;
            const uintmax_t byte = fs::file_size(c.M, errore);
            if (!errore) K += SfumaturaFissa(static_cast<int64_t>(byte), c.S.MixStileSfumata);
        } else {
            double inizio = 0.0;
            double durata = 0.0;
            if (PianificaFinaleMorbido(c.M, inizio, durata)) K += SfumaturaMorbida(inizio, durata);
        }
    }
    return K + CodaUscita(c.volume);
}

void RiepilogoTempi(TCorsaMix& c, uint64_t t2) {
    const TInterruttoriMixer& s = c.S;
    const uint64_t adesso = platform::TickCountMs();
    std::string tempi = "mix+effetti+misura " + Secondi(c.t0, c.t1) + " s";
    if (s.MixUsaColla || !s.MixStileCompressore.empty() || s.MixStileProfilo) {
        tempi += ", misura colla/stile " + Secondi(c.t1, t2) + " s";
    }
    if (!c.stereo.empty()) tempi += ", stereo compensato";
    if (!c.nota.empty()) tempi += ", " + c.nota;
    tempi += ", MP3 " + Secondi(t2, adesso) + " s (totale " + Secondi(c.t0, adesso) + " s)";
    c.esito.UltimaCorsa.MixerUltimiTempi = tempi;
}

// The encode by ffmpeg, which prints its errors into Uscita.
int32_t CodificaFFmpeg(const TCorsaMix& c, const std::string& K, const std::string& parte, std::string& uscita) {
    std::vector<std::string> argomenti = {"-nostats", "-nostdin", "-loglevel", "error"};
    AggiungiIngressoFFmpeg(argomenti, c.M);
    argomenti.insert(argomenti.end(), {"-af", K});
    if (UscitaWav(c.P.FileUscita)) {
        argomenti.insert(argomenti.end(), {"-codec:a", "pcm_s16le", "-f", "wav"});
    } else {
        argomenti.insert(argomenti.end(), {"-codec:a", "libmp3lame", "-b:a", "320k", "-f", "mp3"});
    }
    argomenti.insert(argomenti.end(), {"-y", FileFFmpeg(parte)});
    return EseguiFFmpeg(c.ffmpeg, argomenti, uscita);
}

// Encodes into a part file beside the output and moves it into place only when the encode
// succeeded, so a failed or cancelled encode leaves the earlier output as it was. The encode
// runs in this process (CodificaInterna, the same file); should that not be possible, by
// ffmpeg.
bool Codifica(TCorsaMix& c, const std::string& K) {
    const uint64_t t2 = platform::TickCountMs();
    Avanzamento(c, 70);
    const std::string parte = c.P.FileUscita + ".zor-part";
    std::string uscita;
    int32_t codice = CodificaInterna(c.M, K, UscitaWav(c.P.FileUscita), parte, c.Stato.Annulla);
    if (codice != 0 && codice != kAnnullato) codice = CodificaFFmpeg(c, K, parte, uscita);
    RiepilogoTempi(c, t2);
    // A cut file must not replace the earlier output even when ffmpeg ends with 0.
    if (!FFmpegRiuscito(codice, uscita)) {
        platform::Elimina(parte);
        if (codice == kAnnullato) return Fallisci(c, kInterrotto);
        return Fallisci(c, ErroreCritico("FFmpeg Errore critico ", codice, uscita));
    }
    std::string errore;
    if (!platform::SostituisciFileConFile(c.P.FileUscita, parte, errore)) {
        platform::Elimina(parte);
        return Fallisci(c, errore);
    }
    return true;
}

}  // namespace

std::string BaseUscitaMix(const std::string& FileUscita) { return std::string(PercorsoSenzaEstensione(FileUscita)); }

int32_t IndiceStemBatteria(const std::vector<std::string>& ElencoStem) {
    int32_t indice = -1;
    for (size_t i = 0; i < ElencoStem.size(); ++i) {
        if (NomeFileMinuscolo(ElencoStem[i]).find("_ch10.wav") != std::string::npos) indice = static_cast<int32_t>(i);
    }
    return indice;
}

bool CostruisciEseguiMix(const TParametriMix& Parametri, std::string& Messaggio,
                         const std::string& MandataSenzaBatteria) {
    const bool soloCatena = Parametri.SoloCatena != nullptr;
    const TStatoCorsa stato = LeggiStatoMixer(soloCatena);
    const TInterruttoriMixer& s = stato.Interruttori;
    Messaggio.clear();
    TCorsaMix c(Parametri, stato, Messaggio);
    TFineCorsa fine{c, {}};
    c.esito.UltimaCorsa.MixerUltimoStereo.clear();
    c.W = Parametri.Allarga ? Parametri.Larghezza : 1.0;
    if (!s.MixStileProfilo) c.W *= s.MixStileStereoWiden;
    if (Parametri.ElencoStem.empty()) return Fallisci(c, "Nessun file WAV da mixare.");
    c.ffmpeg = TrovaFFmpeg();
    if (c.ffmpeg.empty()) return Fallisci(c, "FFmpeg non trovato nel sistema.");

    const std::string base = BaseUscitaMix(Parametri.FileUscita);
    c.M = base + "_mixtmp.wav";
    c.Mstereo = c.M + "_stereo.wav";
    fine.file = {c.M, c.Mstereo};
    fine.azzeraAvanzamento = true;
    c.esito.UltimaCorsa.MixerUltimiTempi.clear();
    c.t0 = platform::TickCountMs();
    PreparaIngressi(c, MandataSenzaBatteria);
    c.volume = VolumeUscita(Parametri.VolumePercento);
    c.profiloStile = s.MixStileProfilo;
    platform::Elimina(c.M);

    if (!CorsaMixMisura(c)) return false;
    // Everything from here on may follow the accompaniment's chain and curve.
    if (!soloCatena && !AttendiRiferimentoMix(c.riferimento, c.Messaggio)) return false;
    if (!MisuraSeManca(c)) return false;
    if (std::abs(c.W - 1.0) > 0.00001 && !CorsaStereo(c)) return false;
    std::string K;
    if (!CatenaLoudness(c, K)) return false;
    const std::string finale = CatenaFinale(c, K);
    if (!soloCatena) return Codifica(c, finale);
    *Parametri.SoloCatena = {finale, c.stereo};
    return true;
}
