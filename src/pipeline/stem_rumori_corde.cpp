/*
 * Adds a separate stem of guitar string noises to a song's channel stems. The constructor of the
 * stem object writes a temporary MIDI holding the noises and starts fluidsynth on it, so that
 * render runs while the caller does other work. Completa then waits for it, sets its level against
 * the guitar stems in the list and appends it, so it has to be called once those stems exist. The
 * destructor removes the temporary files, and the stem too unless it reached the list. The two
 * free functions at the end do the whole sequence in one call, the last one mixing the result into
 * a finished preview WAV.
 */
#include "pipeline/stem_rumori_corde.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/limita_punte.h"
#include "analysis/midi_taglio.h"
#include "analysis/rumori_corde_aggiungi.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "soundfonts/sf2_preset.h"
#include "audio/misure_loudness.h"
#include "audio/motore_sfizz.h"
#include "audio/picchi_wav.h"
#include "audio/stato_mixer.h"
#include "balance/recupero_cali.h"
#include "midi/nome_temp.h"
#include "pipeline/griglia_canali.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/processo.h"
#include "platform/testo_ascii.h"
#include "platform/unita.h"
#include "services/ambiente_render.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kProgrammaRumori = 120;
constexpr double kObiettivoDb = 6.0;

std::string Decimale(double valore) { return platform::FormatFloat("0.0", valore); }

std::string NomeFile(const std::string& percorso) { return fs::path(percorso).filename().string(); }

// In the song folder with the song's other products, never beside the song itself.
std::string StemCorde(const std::string& midi) { return CartellaFilesDelMidi(midi) + BaseNomeMidi(midi) + "_corde.wav"; }

bool EstensioneSf2(const std::string& percorso) {
    return EstensioneMinuscola(percorso) == ".sf2";
}

// The song's SoundFont when it has the fret-noise preset, else the GM bank shipped beside the
// program; "" (with the log line) when neither has it.
std::string BancoRumori(const std::string& globale) {
    // The fret-noise program is looked up in bank 0 by its zero-based number. Any answer other
    // than 1 counts as not having it, and the search moves on to the next bank.
    if (EstensioneSf2(globale) && platform::Esiste(globale) && Sf2HaPreset(globale, 0, kProgrammaRumori) == 1) return globale;
    const std::string riserva = CartelleDipendenze().Eseguibile + "FluidR3 GM.sf2";
    if (platform::Esiste(riserva) && Sf2HaPreset(riserva, 0, kProgrammaRumori) == 1) return riserva;
    LogDiagnosi("rumori corde: nessun banco con preset120 disponibile");
    return "";
}

// A null Annulla means the job can't be cancelled.
bool Annullato(const TFinestraRumoriCorde& finestra) {
    return finestra.Annulla != nullptr && finestra.Annulla->load();
}

// The loudest stem of an acoustic or clean guitar (programs 24-28) in LUFS; -999 when none.
double RiferimentoChitarre(const std::vector<std::string>& stem, const std::string& ffmpeg,
                           const TTestiGriglia* griglia) {
    double riferimento = -999.0;
    for (const std::string& wav : stem) {
        const int32_t programma = ProgrammaStemGriglia(wav, griglia);
        if (programma < 24 || programma > 28) continue;
        double lufs = 0.0;
        // A stem that can't be measured is passed over, as is one no louder than the best so far,
        // so the log shows the successive maxima rather than every guitar.
        if (!MisuraLoudnessSegmento(ffmpeg, wav, 0, 0, lufs) || lufs <= riferimento) continue;
        riferimento = lufs;
        LogDiagnosi("rumori corde: chitarra " + NomeFile(wav) + " " + Decimale(lufs) + " LUFS");
    }
    return riferimento;
}

// Puts the noise stem 6 dB under the loudest guitar, its peak never above 0.9.
void LivellaRumori(const std::string& stem, const std::vector<std::string>& altri, const TTestiGriglia* griglia) {
    const std::string ffmpeg = RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg");
    const double riferimento = RiferimentoChitarre(altri, ffmpeg, griglia);
    const double picco = MisuraPiccoWav(stem);
    double lufs = 0.0;
    // The -900 test catches the -999 returned when no guitar was measured. A nearly silent noise
    // stem, or one whose loudness can't be read, also ends here with its rendered level.
    if (riferimento <= -900.0 || picco <= 0.0005 || !MisuraLoudnessSegmento(ffmpeg, stem, 0, 0, lufs)) {
        LogDiagnosi("rumori corde: nessuna chitarra di riferimento nella lista, livello invariato");
        return;
    }
    // With the guitar at -20 LUFS and the noises at -40 the gain is -20 - 6 + 40 = 14 dB, about 5
    // times. If the stem's peak is 0.3 that would reach 1.5, so the gain drops to 0.9 / 0.3 = 3
    // times, about 9.5 dB.
    double guadagnoDb = std::clamp(riferimento - kObiettivoDb - lufs, -20.0, 30.0);
    if (platform::GuadagnoDaDb(guadagnoDb) * picco > 0.9) guadagnoDb = platform::DbDaGuadagno(0.9 / picco);
    ApplicaGuadagnoWav(stem, platform::GuadagnoDaDb(guadagnoDb), ffmpeg, 0.0, false);
    LogDiagnosi("rumori corde: " + Decimale(lufs) + " LUFS, riferimento chitarra " + Decimale(riferimento) +
                " LUFS, obiettivo -" + Decimale(kObiettivoDb) + " dB, guadagno " + Decimale(guadagnoDb) + " dB");
}

}  // namespace

// Bit c set means channel c (0-based) gets no noises. A negative canaleSingolo admits all
// channels; with 2, every bit but bit 2 is set, giving at least 0xFFFB. Muto1 and Muto2 are
// 1-based, so 0 matches no channel. Channel 0 is grid row 2; without a grid only the single
// channel and the two mutes decide.
uint16_t MascheraCanaliRumoriCorde(const TFinestraRumoriCorde& finestra, int32_t canaleSingolo) {
    const TTestiGriglia* g = finestra.Griglia;
    uint16_t maschera = 0;
    for (int32_t c = 0; c < 16; ++c) {
        const int32_t riga = c + 2;
        const bool escluso =
            (canaleSingolo >= 0 && c != canaleSingolo) || c == finestra.Muto1 - 1 || c == finestra.Muto2 - 1 ||
            (g != nullptr && g->Colonne > 4 && g->Cella(4, riga) == "Si") ||
            (g != nullptr && InteroCella(g->Cella(3, riga), 100) <= 0);
        if (escluso) maschera = static_cast<uint16_t>(maschera | (1U << c));
    }
    return maschera;
}

// The window data is copied, but its Annulla and Griglia pointers are not followed, so what they
// point to must outlive Completa. When the part is off or already cancelled, the members stay
// empty and both Completa and the destructor have nothing to render or delete.
TStemRumoriCorde::TStemRumoriCorde(const std::string& midi, bool attivo, int32_t canaleSingolo,
                                   const TFinestraRumoriCorde* finestra)
    : midi_(midi) {
    if (!attivo || finestra == nullptr || Annullato(*finestra)) return;
    finestra_ = *finestra;
    midiRumori_ = NomeFileTempUnico("zor_corde_", ".mid");
    try {
        // An exception must not leave the constructor: the destructor would then not run and the
        // temporary MIDI files would remain.
        Avvia(canaleSingolo);
    } catch (const std::exception& e) {
        // The noise part is an extra: whatever went wrong, the job goes on without it.
        righeLog_.push_back(std::string("rumori corde: ") + e.what());
        render_.reset();
        wav_ = StemCorde(midi_);  // nothing half-written stays behind
    }
}

TStemRumoriCorde::~TStemRumoriCorde() {
    render_.reset();  // stops a render still running before its files go
    if (!midiRumori_.empty()) {
        platform::Elimina(midiRumori_);
        platform::Elimina(midiRumori_ + "_cut.mid");
    }
    // Once the stem is in the caller's list, its file belongs to the caller.
    if (!aggiunto_ && !wav_.empty()) platform::Elimina(wav_);
}

// Each early return leaves render_ null, which Completa reads as "no noise part".
void TStemRumoriCorde::Avvia(int32_t canaleSingolo) {
    banco_ = BancoRumori(finestra_.SoundFont);
    if (banco_.empty()) return;
    const std::string fluidsynth = RisolviPercorsoEseguibile(PathFluidsynth, "fluidsynth");
    if (!platform::Esiste(fluidsynth)) return;

    int32_t canaleRumori = -1;
    const uint16_t esclusi = MascheraCanaliRumoriCorde(finestra_, canaleSingolo);
    if (AggiungiRumoriCorde(midi_, midiRumori_, canaleRumori, rumori_, testo_, true, esclusi) != 1) {
        righeLog_.push_back("rumori corde: " + testo_);
        return;
    }
    std::string daSuonare = midiRumori_;
    const std::string tagliato = midiRumori_ + "_cut.mid";
    // A preview limited to its first seconds needs only that much noise. If the cut fails, the
    // whole noise MIDI is rendered instead.
    if (StatoAudioMixer.Anteprima.PreFinestraSec > 0 && !StatoAudioMixer.Anteprima.PreFaseCompletamento &&
        TroncaMidiAtSecondi(midiRumori_, tagliato, StatoAudioMixer.Anteprima.PreFinestraSec)) {
        daSuonare = tagliato;
    }

    // Set only now, so that the earlier returns don't make the destructor delete a stem this
    // object never began. The old file goes first, or Completa could take it for the new render's
    // output.
    wav_ = StemCorde(midi_);
    platform::Elimina(wav_);
    CreaCartellaFilesDelMidi(midi_);
    // The gain here is final only when LivellaRumori finds no guitar to measure against; -ni keeps
    // fluidsynth from waiting for MIDI input or shell commands.
    const std::vector<std::string> argomenti = {
        "-ni", "-o", "synth.reverb.active=yes", "-C", "0", "-g", finestra_.Motore == 0 ? "0.25" : "0.4",
        "-r", "48000", "-F", wav_, banco_, daSuonare};
    // Nobody reads the render's output while the channels render: it goes nowhere.
    platform::OpzioniProcesso opzioni = OpzioniRenderSuFile();
    opzioni.catturaUscita = false;
    render_ = std::make_unique<platform::Processo>();
    if (!render_->Avvia(fluidsynth, argomenti, opzioni)) render_.reset();
}

void TStemRumoriCorde::Completa(std::vector<std::string>& stem) {
    const std::string rapporto = StatoLimitaPunte.LimitaPunteRapporto.Prendi();
    if (!rapporto.empty()) LogDiagnosi(rapporto);
    for (const std::string& riga : righeLog_) LogDiagnosi(riga);
    righeLog_.clear();
    if (!render_) return;
    platform::OpzioniAttesa attesa;
    attesa.annulla = finestra_.Annulla;
    attesa.pausaMs = 10;
    bool finito = false;
    if (!Annullato(finestra_)) {
        // The exit code has to be read before render_ is released below.
        finito = platform::AttendiProcesso(*render_, attesa) == platform::EsitoAttesa::Finito &&
                 render_->CodiceUscita() == 0;
    }
    render_.reset();
    // Cancel is tested again because it may arrive after the renderer has ended.
    if (!finito || Annullato(finestra_) || !platform::Esiste(wav_)) {
        platform::Elimina(wav_);
        return;
    }
    try {
        Livella(stem);
    } catch (const std::exception& e) {
        LogDiagnosi(std::string("rumori corde: ") + e.what());
    }
}

void TStemRumoriCorde::Livella(std::vector<std::string>& stem) {
    // Levelled before it joins the list, so the stem is never compared with itself. If this
    // throws, aggiunto_ stays false and the destructor deletes the WAV.
    LivellaRumori(wav_, stem, finestra_.Griglia);
    stem.push_back(wav_);
    aggiunto_ = true;
    LogDiagnosi("rumori corde: " + std::to_string(rumori_) + " gesti (" + testo_ + "), WAV separato, " +
                NomeFile(banco_));
}

void AggiungiStemRumoriCorde(std::vector<std::string>& stem, const std::string& midi, bool attivo,
                             int32_t canaleSingolo, const TFinestraRumoriCorde* finestra) {
    TStemRumoriCorde rumori(midi, attivo, canaleSingolo, finestra);
    rumori.Completa(stem);
}

// The preview is entry 0 of the list and the noise stem, if one was made, entry 1. On any failure
// before the copy the preview stays as it was.
void MixaCordeNelBrano(const std::string& wavAnteprima, const std::string& midi, bool attivo, int32_t canale,
                       const TFinestraRumoriCorde* finestra) {
    std::vector<std::string> lista = {wavAnteprima};
    AggiungiStemRumoriCorde(lista, midi, attivo, canale, finestra);
    const std::string mix = wavAnteprima + "_mixcorde.wav";
    if (lista.size() >= 2 && finestra != nullptr && !Annullato(*finestra)) {
        const std::string ffmpeg = RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg");
        // ffmpeg can't write the file it is reading, hence the side file. normalize=0 sums both
        // inputs at their own levels, and duration=first keeps the preview's length.
        const platform::RisultatoProgramma esito = platform::EseguiProgramma(
            ffmpeg, {"-nostdin", "-loglevel", "error", "-y", "-i", wavAnteprima, "-i", lista[1], "-filter_complex",
                     "amix=inputs=2:normalize=0:duration=first:dropout_transition=0", "-c:a", "pcm_s16le", mix});
        std::error_code ec;
        if (esito.avviato && esito.esito == platform::EsitoAttesa::Finito && esito.codiceUscita == 0 && platform::Esiste(mix)) {
            fs::copy_file(mix, wavAnteprima, fs::copy_options::overwrite_existing, ec);
        }
    }
    platform::Elimina(mix);
    // The stem counted as handed over, so its destructor left it; after the mix it is no longer
    // needed.
    platform::Elimina(StemCorde(midi));
}
