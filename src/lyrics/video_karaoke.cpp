#include "lyrics/video_karaoke.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "analysis/umanizza.h"
#include "lyrics/cue_video.h"
#include "lyrics/file_video.h"
#include "lyrics/parole_ass.h"
#include "lyrics/testo_base.h"
#include "platform/arrotonda.h"
#include "platform/cartella_temp.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/processo.h"
#include "platform/testo_ascii.h"
#include "services/aiuto.h"
#include "services/archivio.h"
#include "services/distribuzione.h"
#include "services/lingua.h"
#include "services/percorsi_programmi.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFiltroBase =
    "scale=1280:720:force_original_aspect_ratio=decrease,pad=1280:720:(ow-iw)/2:(oh-ih)/2";
constexpr const char* kAss = "zor_testi.ass";
constexpr const char* kCrediti = "zor_crediti.txt";
constexpr const char* kFiltri = "zor_filtri.txt";
// Linux refuses a single argument of 128 KiB or more; the drawtext filter of a long song (one
// drawtext per cue) grows past that, so a filter this long goes to ffmpeg as a script file.
constexpr size_t kMassimoFiltroInRiga = 120000;

std::string Testo(const char* italiano, const char* inglese) { return GetLanguage() == langEN ? inglese : italiano; }

std::string Formato2(double x) { return platform::FormatFloat("0.00", x); }

std::string Estensione(const std::string& percorso) { return fs::path(percorso).extension().string(); }

std::string SenzaBarra(std::string cartella) {
    if (cartella.size() > 1 && cartella.back() == '/') cartella.pop_back();
    return cartella;
}

// The run folder, new in the private temporary folder: local time to the millisecond, a
// counter when two runs fall in the same millisecond.
bool CreaCartellaCorsa(std::string& cartella) {
    const TOraLocale o = OraLocale();
    const std::tm& l = o.Ora;
    char nome[48];
    std::snprintf(nome, sizeof nome, "tobrisa_%04d%02d%02d%02d%02d%02d%03d", l.tm_year + 1900, l.tm_mon + 1,
                  l.tm_mday, l.tm_hour, l.tm_min, l.tm_sec, o.Millesimi);
    try {
        const std::string base = platform::CartellaTemporanea() + nome;
        for (int n = 0; n < 100; ++n) {
            cartella = base + (n == 0 ? "" : "_" + std::to_string(n)) + "/";
            std::error_code ec;
            if (fs::create_directory(cartella, ec)) return true;
            if (ec) return false;
        }
    } catch (const std::exception&) {
    }
    return false;
}

// A copy of an input into the run folder; any failure is a plain false.
bool CopiaIngresso(const std::string& sorgente, const std::string& destinazione) {
    try {
        return CopiaFile(sorgente, destinazione);
    } catch (const std::exception&) {
        return false;
    }
}

class CorsaVideo {
public:
    CorsaVideo(bool& inCorso, const TControlliVideo& c, const TFinestraVideo& f) : inCorso_(inCorso), c_(c), f_(f) {}

    TEsitoVideo Esegui();

private:
    void Log(const std::string& m) const { LogRiga(log_, m); }
    void Stato(const std::string& t) const {
        if (f_.Stato) f_.Stato(t);
    }
    void Avanza(int32_t p) const {
        if (f_.Avanzamento) f_.Avanzamento(p);
    }
    static void Errore(const std::string& t) { platform::MostraMessaggio(t, platform::TipoMessaggio::tmErrore); }

    bool Prepara();
    bool CaricaCue();
    void ApplicaRevisione();
    bool ProvaAss();
    bool LayoutDrawtext();
    bool Crediti();
    TEsitoVideo Codifica();
    void LeggiProgresso(const std::string& riga);
    TEsitoVideo Consegna(int codice);
    TEsitoVideo Fine(TEsitoVideo esito);

    bool& inCorso_;
    const TControlliVideo& c_;
    const TFinestraVideo& f_;
    std::string log_, uscita_, d_, filtro_, crediti_;
    double l_ = 0, t_ = 0, c0_ = 0;
    int32_t k_ = 0;
    TFontVideo font_;
    TSpecificaFont specifica_;
    TArrayCueSrt cue_;
    bool modoAss_ = false;
    std::chrono::steady_clock::time_point avvio_;
    std::string resto_;
};

bool CorsaVideo::Prepara() {
    uscita_ = CambiaEstensione(c_.Audio, ".mp4");
    log_ = fs::path(c_.Audio).replace_extension("").string() + "_velisto_log.txt";
    Log("=== Avvio nuova conversione ===");
    Log("Audio: " + c_.Audio);
    Log("Sottotitoli: " + c_.Srt);
    Log("Immagine: " + c_.Immagine);
    Log("VideoOutput previsto: " + uscita_);
    if (!platform::FileEsiste(c_.Audio) || !platform::FileEsiste(c_.Srt) || !platform::FileEsiste(c_.Immagine)) {
        Log("ERRORE: uno o più file di input non esistono, interrotto.");
        Errore("Errore: Verificare l'esistenza di MP3, SRT e immagine di sfondo.");
        return false;
    }
    l_ = GetAudioDuration(c_.Audio, false) + 1;
    Log("Durata audio rilevata (+1s): " + Formato2(l_));
    if (l_ <= 1) {
        Log("ERRORE: durata audio non valida, interrotto.");
        Stato("Durata audio non valida.");
        return false;
    }
    font_ = FontDimensione(c_.FontNome, c_.FontSize, c_.FontHeight, c_.FontGrassetto);
    if (!c_.FontNome.empty() && c_.FontNome != "default")
        Log("Font scelto nel dialogo: Name=" + c_.FontNome + " Size=" + std::to_string(c_.FontSize) +
            " Height=" + std::to_string(c_.FontHeight) + " -> FontDimensione=" + std::to_string(font_.Punti));
    Log("FontDimensione dopo moltiplicatore (x2.5): " + font_.FontDimensione);
    return CaricaCue();
}

bool CorsaVideo::CaricaCue() {
    cue_ = CaricaCueSrt(c_.Srt);
    Log("Righe di sottotitolo caricate dal srt: " + std::to_string(cue_.size()));
    for (size_t i = 0; i < cue_.size(); ++i)
        Log("  cue[" + std::to_string(i) + "] " + SecondiFFmpeg(cue_[i].Inizio) + " -> " + SecondiFFmpeg(cue_[i].Fine) +
            ": \"" + cue_[i].Testo + "\"");
    if (cue_.empty()) {
        Log("ERRORE: nessuna riga valida trovata nel file srt.");
        Errore("Errore: il file SRT non contiene righe valide (testo + timecode).");
        return false;
    }
    ApplicaRevisione();
    std::string riga1, riga2, logTitolo;
    RigheIntestazione(c_.Riga1, c_.Riga2, c_.Audio, riga1, riga2);
    k_ = AggiungiCueTitolo(cue_, riga1, riga2, logTitolo);
    if (!logTitolo.empty()) Log(logTitolo);
    for (const TCueSrt& c : cue_) t_ = std::max(t_, c.Fine);
    c0_ = t_ + 3;
    std::string versione = Rifilato(VersioneAppInEsecuzione());
    crediti_ = TestoCrediti(versione.empty() ? "1.0.4.0" : versione, LeggiDistribuzione().SitoProduttore);
    std::string unaRiga;
    for (const char ch : crediti_) unaRiga += ch == '\n' ? std::string(" | ") : std::string(1, ch);
    Log("Crediti finali previsti da " + Formato2(c0_) + " s (3 s dopo la fine del testo a " + Formato2(t_) +
        " s): " + unaRiga);
    std::vector<std::string> righeLog;
    specifica_ = SpecificaFont(font_, righeLog);
    for (const std::string& r : righeLog) Log(r);
    return true;
}

void CorsaVideo::ApplicaRevisione() {
    std::vector<std::string> testi;
    for (const TCueSrt& c : cue_) testi.push_back(c.Testo);
    const std::string firma = FirmaRevisione(c_.Audio, c_.Srt);
    const TRigheVideo righe =
        !firma.empty() && firma == c_.FirmaRevisioneSalvata ? c_.RigheRevisione : PreparaRigheVideo(testi);
    FiltraRigheVideo(righe, testi, static_cast<int32_t>(cue_.size()));
    TArrayCueSrt tenute;
    for (size_t i = 0; i < cue_.size(); ++i) {
        if (Rifilato(testi[i]).empty()) continue;
        tenute.push_back({cue_[i].Inizio, cue_[i].Fine, testi[i]});
    }
    Log("Revisione testi: " + std::to_string(tenute.size()) + " intervalli conservati su " +
        std::to_string(cue_.size()));
    cue_ = std::move(tenute);
}

TArrayRigaAss RigheDaCue(const TArrayCueSrt& cue, size_t da, int32_t titoli) {
    TArrayRigaAss righe;
    for (size_t i = da; i < cue.size(); ++i)
        righe.push_back({cue[i].Inizio, cue[i].Fine, cue[i].Testo, static_cast<int32_t>(i) < titoli, {}});
    return righe;
}

bool CorsaVideo::ProvaAss() {
    TArrayRigaAss righe = RigheDaCue(cue_, 0, k_);
    TArrayRigaAss liriche(righe.begin() + k_, righe.end());
    TArrayRigaAss gruppi;
    CaricaParoleSidecar(CambiaEstensione(c_.Srt, ".parole"), gruppi);
    int32_t stimate = 0;
    if (CostruisciParole(liriche, gruppi, stimate)) {
        righe.resize(static_cast<size_t>(k_));
        righe.insert(righe.end(), liriche.begin(), liriche.end());
        if (c_.StileParole)
            Log(stimate > 0 ? "Tempi delle parole: " + std::to_string(stimate) +
                                  " righe ricostruite dall'.srt (testo corretto a mano o .parole mancante)"
                            : "Tempi delle parole letti da " + NomeFileDi(CambiaEstensione(c_.Srt, ".parole")));
    } else if (c_.StileParole) {
        Log("Tempi delle parole assenti o diversi dal .srt: ripiego su \"riga per riga\".");
    }
    LimitaParolePerFrase(righe);
    std::string nota;
    long long corpo = 80;
    if (!LeggiIntero(font_.FontDimensione, corpo)) corpo = 80;
    if (!ScriviAss(d_ + kAss, righe, c_.StileParole ? mtParole3 : mtRiga, font_.Nome, static_cast<int32_t>(corpo),
                   nota)) {
        Log("ASS: scrittura di zor_testi.ass fallita, uso drawtext.");
        Errore(Testo("Non e' stato possibile scrivere il file dei testi del video: verra' usato il testo semplice "
                     "\"riga per riga\", senza evidenziazione.",
                     "The lyrics file for the video could not be written: the video will use plain \"line by "
                     "line\" text without highlighting."));
        return true;
    }
    modoAss_ = true;
    if (!nota.empty()) Log("ASS: " + nota);
    if (!nota.empty() && c_.StileParole && nota.rfind("tempi delle parole", 0) == 0) {
        const platform::RispostaMessaggio r = platform::DialoghiAttivi().Messaggio(
            "Tobrisa",
            Testo("L'evidenziazione delle parole non e' disponibile per questo brano: non e' stato possibile "
                  "ricavare i tempi dei testi dai file .srt/.parole.\nSi = crea comunque il video in stile \"riga "
                  "per riga\". No = annulla, per controllare i file.",
                  "The word highlighting is not available for this song: the lyrics timing could not be built "
                  "from the .srt/.parole files.\nYes = create the video anyway, \"line by line\" style. No = "
                  "cancel, to check the files."),
            platform::TipoMessaggio::tmAvviso, platform::PulsantiMessaggio::pmSiNo);
        if (r != platform::RispostaMessaggio::rmSi) {
            Log("Creazione annullata dall'utente: tempi delle parole non disponibili.");
            RimuoviCartellaTemp(d_);
            return false;
        }
    }
    filtro_ += std::string(",ass=") + kAss + OpzioneFontsdir(specifica_.File);
    Log(std::string("Testi con filtro ass, stile ") + (c_.StileParole ? "parole" : "riga") + ", font " + font_.Nome);
    return true;
}

bool CorsaVideo::LayoutDrawtext() {
    if (static_cast<size_t>(k_) < cue_.size()) {
        TArrayRigaAss liriche = RigheDaCue(cue_, static_cast<size_t>(k_), 0);
        TArrayRigaAss gruppi;
        CaricaParoleSidecar(CambiaEstensione(c_.Srt, ".parole"), gruppi);
        int32_t stimate = 0;
        if (CostruisciParole(liriche, gruppi, stimate) && !liriche.front().Parole.empty())
            cue_[static_cast<size_t>(k_)].Inizio = std::max(0.0, liriche.front().Parole.front().Tempo - 1.0);
    }
    SpezzaCueLunghe(cue_, k_);
    Log("Chiusura vuoti testo drawtext: " + std::to_string(ChiudiVuoti(cue_)) +
        " intervalli estesi fino alla frase successiva; SRT originale invariato.");
    const std::vector<int32_t> slot = ImpilaCue(cue_);
    for (size_t i = 0; i < cue_.size(); ++i) {
        const std::string nome = "cue_" + std::to_string(i) + ".txt";
        if (!ScriviFileTesto(d_ + nome, cue_[i].Testo)) {
            Log("ERRORE: impossibile scrivere " + d_ + nome);
            return false;
        }
        filtro_ += FiltroDrawtextCue(i, cue_[i], slot[i], specifica_.Specifica, font_.FontDimensione);
    }
    return true;
}

bool CorsaVideo::Crediti() {
    if (c0_ >= l_) {
        Log("Crediti finali non aggiunti: meno di 3 s fra fine testo e fine video.");
        return true;
    }
    bool aggiunti = modoAss_ && AggiungiCreditiAss(d_ + kAss, crediti_, c0_, l_);
    if (!aggiunti && SupportaDrawtext(RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg"), "drawtext")) {
        if (!ScriviFileTesto(d_ + kCrediti, crediti_)) {
            Log(std::string("ERRORE: impossibile scrivere ") + d_ + kCrediti);
            return false;
        }
        filtro_ += std::string(",drawtext=textfile='") + kCrediti + "':" + specifica_.Specifica +
                   ":fontsize=36:fontcolor=white:borderw=2:bordercolor=black:shadowx=2:shadowy=2:shadowcolor=black@"
                   "0.6:line_spacing=12:x=(w-text_w)/2:y=(h-text_h)/2:expansion=none:enable='gte(t," +
                   SecondiFFmpeg(c0_) + ")'";
        aggiunti = true;
    }
    Log(aggiunti ? "Crediti finali aggiunti fino alla fine del video."
                 : "AVVISO: impossibile aggiungere i crediti finali con ASS o drawtext.");
    return true;
}

void CorsaVideo::LeggiProgresso(const std::string& riga) {
    double t = 0;
    if (!TempoProgresso(riga, t) || t <= 0) return;
    Avanza(static_cast<int32_t>(std::min<int64_t>(100, platform::Arrotonda(t / l_ * 100))));
    const double e = std::chrono::duration<double>(std::chrono::steady_clock::now() - avvio_).count();
    if (e > 0)
        Stato("Tempo rimanente stimato: " + platform::FormatFloat("0", std::max(0.0, (l_ - t) * e / t)) + " secondi");
}

TEsitoVideo CorsaVideo::Codifica() {
    Avanza(0);
    if (f_.AbilitaAvvio) f_.AbilitaAvvio(false);
    inCorso_ = true;
    const std::string ffmpeg = RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg");
    Log("Eseguibile FFmpeg risolto: " + ffmpeg);
    if (!AssicuraEseguibile(ffmpeg)) {
        Log("ERRORE: eseguibile FFmpeg non trovato/non eseguibile.");
        Errore("Errore: Eseguibile FFmpeg non trovato in " + ffmpeg);
        return TEsitoVideo::Fallito;
    }
    if (!modoAss_ && !SupportaDrawtext(ffmpeg, "drawtext")) {
        Log("ERRORE: l'FFmpeg risolto non supporta il filtro drawtext: " + ffmpeg);
        Errore("Errore: la versione di FFmpeg trovata (" + ffmpeg +
               ") non supporta il filtro \"drawtext\" necessario per i sottotitoli.");
        return TEsitoVideo::Fallito;
    }
    if (filtro_.size() > kMassimoFiltroInRiga && !ScriviFileTesto(d_ + kFiltri, filtro_)) {
        Log(std::string("ERRORE: impossibile scrivere ") + d_ + kFiltri);
        Errore("Errore: impossibile scrivere i file temporanei del video.");
        return TEsitoVideo::Fallito;
    }
    platform::OpzioniProcesso opzioni;
    opzioni.cartella = SenzaBarra(d_);
    // A progress line may arrive in two reads: only whole lines are parsed.
    opzioni.suBlocco = [this](platform::Flusso, std::string_view blocco) {
        resto_ += blocco;
        for (size_t a_capo = resto_.find('\n'); a_capo != std::string::npos; a_capo = resto_.find('\n')) {
            LeggiProgresso(resto_.substr(0, a_capo));
            resto_.erase(0, a_capo + 1);
        }
    };
    platform::Processo processo;
    const bool avviato = processo.Avvia(
        ffmpeg, ArgomentiFFmpegVideo(d_, Estensione(c_.Immagine), Estensione(c_.Audio), filtro_), opzioni);
    Log("Avvio FFmpeg, CurrentDirectory=" + SenzaBarra(d_));
    avvio_ = std::chrono::steady_clock::now();
    if (!avviato) {
        Log("ECCEZIONE all'avvio di FFmpeg: " + processo.Errore());
        Errore("Errore durante l'avvio di FFmpeg:\n" + processo.Errore());
        return TEsitoVideo::Fallito;
    }
    while (processo.InEsecuzione()) {
        if (f_.CedeEventi) f_.CedeEventi();
        processo.LeggiUscita(50);
    }
    const bool esiste = platform::FileEsiste(d_ + "out.mp4");
    Log("FFmpeg terminato. ExitStatus=" + std::to_string(processo.CodiceUscita()) +
        "  TempOutput esiste=" + (esiste ? "True" : "False"));
    if (esiste) Log("Dimensione TempOutput: " + std::to_string(DimensioneFile(d_ + "out.mp4")) + " byte");
    return Consegna(processo.CodiceUscita());
}

TEsitoVideo CorsaVideo::Consegna(int codice) {
    const std::string temp = d_ + "out.mp4";
    const bool esiste = platform::FileEsiste(temp);
    const double v = codice == 0 && esiste ? GetAudioDuration(temp, true) : 0;
    Log("Durata verificata su TempOutput: " + Formato2(v) + " (attesa >= " + Formato2(l_ - 2) + ")");
    if (codice == 0 && esiste && v >= l_ - 2 && CopiaFileAtomica(temp, uscita_)) {
        RegistraMedia(c_.Audio, arVideo);
        Log("SUCCESSO: copiato in " + uscita_);
        Avanza(100);
        Stato("Elaborazione Completata!");
        platform::MostraMessaggio("Video MP4 creato con successo nella stessa cartella dell'audio!");
        return TEsitoVideo::Riuscito;
    }
    Log("FALLIMENTO: nessun mp4 valido copiato in " + uscita_);
    Stato("Errore durante la creazione del video.");
    Errore("Errore durante la creazione del video.\nCodice di uscita FFmpeg: " + std::to_string(codice) +
           "\nDurata attesa: " + platform::FormatFloat("0.0", l_) +
           " secondi\nDettagli completi salvati nel file di log.");
    return TEsitoVideo::Fallito;
}

TEsitoVideo CorsaVideo::Fine(TEsitoVideo esito) {
    inCorso_ = false;
    RimuoviCartellaTemp(d_);
    Log("=== Fine conversione ===");
    if (f_.AbilitaAvvio)
        f_.AbilitaAvvio(platform::FileEsiste(c_.Audio) && platform::FileEsiste(c_.Srt) &&
                        platform::FileEsiste(c_.Immagine));
    return esito;
}

TEsitoVideo CorsaVideo::Esegui() {
    if (!Prepara()) return TEsitoVideo::Fermato;
    if (!CreaCartellaCorsa(d_)) {
        Log("ERRORE: ForceDirectories fallita per " + d_);
        Errore("Errore: impossibile creare la cartella temporanea " + d_);
        return TEsitoVideo::Fermato;
    }
    Log("Cartella temporanea: " + d_);
    const std::string img = d_ + "in" + Estensione(c_.Immagine);
    const std::string aud = d_ + "in" + Estensione(c_.Audio);
    if (!CopiaIngresso(c_.Immagine, img) || !CopiaIngresso(c_.Audio, aud)) {
        Log("ERRORE: copia dei file di input nella cartella temporanea fallita.");
        Errore("Errore: impossibile copiare i file di input nella cartella temporanea.");
        RimuoviCartellaTemp(d_);
        return TEsitoVideo::Fermato;
    }
    Log("File copiati in temp: " + img + " | " + aud);
    filtro_ = kFiltroBase;
    Log("Font usato per drawtext: " + specifica_.Specifica + "  dimensione=" + font_.FontDimensione);
    if (SupportaDrawtext(RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg"), "ass")) {
        if (!ProvaAss()) return TEsitoVideo::Fermato;
    } else {
        Log("FFmpeg senza filtro ass: uso drawtext.");
        if (c_.StileParole)
            Errore(Testo("Questo FFmpeg non ha il filtro \"ass\": evidenziazione delle parole e riga successiva non "
                         "sono disponibili.\nIl video verra' creato con il testo semplice \"riga per riga\".",
                         "This FFmpeg has no \"ass\" filter: the word highlighting and the next-line preview are "
                         "not available.\nThe video will use plain \"line by line\" text."));
    }
    if ((!modoAss_ && !LayoutDrawtext()) || !Crediti()) return Fine(TEsitoVideo::Fallito);
    Log("FiltroVideo (-vf), lunghezza=" + std::to_string(filtro_.size()) + " caratteri:\n" + filtro_);
    return Fine(Codifica());
}

}  // namespace

std::string TestoCrediti(const std::string& versione, const std::string& sito) {
    const std::string riga = "Creato con Tobrisa versione " + versione;
    return sito.empty() ? riga : riga + "\n" + sito;
}

std::vector<std::string> ArgomentiFFmpegVideo(const std::string& cartella, const std::string& estensioneImmagine,
                                              const std::string& estensioneAudio, const std::string& filtro) {
    return {"-nostdin", "-progress", "pipe:1", "-nostats", "-loop", "1",
            "-i", "file:" + cartella + "in" + estensioneImmagine,
            "-i", "file:" + cartella + "in" + estensioneAudio,
            filtro.size() > kMassimoFiltroInRiga ? "-filter_script:v" : "-vf",
            filtro.size() > kMassimoFiltroInRiga ? std::string(kFiltri) : filtro, "-fps_mode", "cfr", "-af", "aresample=async=1", "-c:v", "libx264", "-tune", "stillimage",
            "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k", "-shortest",
            // The muxer's own shortest rule: "-shortest" alone lets the still picture run on for
            // the encoder's look-ahead, seconds past the end of the audio.
            "-fflags", "+shortest", "-max_interleave_delta", "100M", "-y", "file:" + cartella + "out.mp4"};
}

std::string OpzioneFontsdir(const std::string& fileFont) {
    if (fileFont.empty()) return "";
    std::string cartella = SenzaBarra(fs::path(fileFont).parent_path().string());
    std::string uscita;
    for (const char c : cartella) {
        if (c == '\\') uscita += '/';
        else if (c == ':') uscita += "\\:";
        else if (c != '\'') uscita += c;
    }
    return ":fontsdir='" + uscita + "'";
}

bool TempoProgresso(const std::string& riga, double& secondi) {
    const size_t p = riga.find("out_time_us=");
    if (p == std::string::npos) return false;
    double us = 0;
    if (!platform::LeggiReale(Rifilato(riga.substr(p + 12)), us)) us = 0;
    secondi = us / 1000000.0;
    return true;
}

TEsitoVideo CreaVideoKaraoke(bool& inCorso, const TControlliVideo& controlli, const TFinestraVideo& finestra) {
    if (inCorso) return TEsitoVideo::Ignorato;
    return CorsaVideo(inCorso, controlli, finestra).Esegui();
}
