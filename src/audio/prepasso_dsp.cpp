/*
 * Colours a mix in-process before the final mix is built. MixConPreDsp has ffmpeg sum the stems
 * into a temporary float WAV, passes that through ApplicaValvolaBassiWav and gives
 * CostruisciEseguiMix the coloured file as its one stem. If the drums must stay out of the reverb,
 * a second sum without them is made first from the separate stems, since they can't be taken out
 * of a finished sum. A failed sum or colouring falls back to mixing the stems as they came, while
 * a user stop or a failed drum-free sum ends the call with a message.
 */
#include "audio/prepasso_dsp.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "analysis/stato_proteggi_canto.h"
#include "audio/esegui_ffmpeg.h"
#include "audio/stato_mixer.h"
#include "audio/valvola_bassi.h"
#include "audio/wav.h"
#include "platform/blocchi_wav.h"
#include "platform/file_semplici.h"

namespace {

namespace fs = std::filesystem;

// The destructor runs on every way out of MixConPreDsp, early returns included. A final mix called
// in a return statement has already finished by then, so its input files still exist while it
// reads them.
struct TPuliziaPrepasso {
    std::vector<std::string> file;
    ~TPuliziaPrepasso() {
        for (const std::string& f : file) platform::Elimina(f);
    }
};

// Inputs are added in list order, so ffmpeg's input number i is stem i; the [i:a] labels of the
// drum-free filter rely on that.
std::vector<std::string> ArgomentiBase(const std::vector<std::string>& stem) {
    std::vector<std::string> argomenti = {"-nostats", "-nostdin", "-loglevel", "error"};
    for (const std::string& s : stem) AggiungiIngressoFFmpeg(argomenti, s);
    return argomenti;
}

// Returns the code of EseguiFFmpeg, where the caller takes 0 as success and -2 as a stop by the
// user. The text ffmpeg printed is dropped.
int32_t CorsaFloatStereo(const std::string& ffmpeg, const std::vector<std::string>& stem, const std::string& filtro,
                         const std::string& uscita) {
    std::vector<std::string> argomenti = ArgomentiBase(stem);
    argomenti.insert(argomenti.end(),
                     {"-filter_complex", filtro, "-ac", "2", "-c:a", "pcm_f32le", "-y", FileFFmpeg(uscita)});
    std::string testo;
    return EseguiFFmpeg(ffmpeg, argomenti, testo);
}

// A single stem already in 32-bit float stereo at 48 kHz: the sum would write its very
// samples again, so the colouring reads the stem itself (a 66 s mix is 25 MB written and read
// once more otherwise).
bool StemGiaSommato(const std::vector<std::string>& stem) {
    if (stem.size() != 1) return false;
    try {
        const TWav wav(stem[0]);
        // All four properties must match what CorsaFloatStereo would write; a 44100 Hz stem, for
        // example, still goes through ffmpeg to be resampled.
        return wav.Formato() == platform::kTagFloatWav && wav.BitCampione() == 32 && wav.Canali() == 2 &&
               wav.Frequenza() == 48000;
    } catch (const std::exception&) {
        return false;  // left to ffmpeg, which tells what is wrong with it
    }
}

}  // namespace

// With 3 stems and drums at index 1 the result starts "[0:a][2:a]amix=inputs=2". The count n must
// equal the number of labels written, and normalize=0 keeps amix from scaling the stems down.
std::string FiltroMandataSenzaBatteria(size_t NumeroStem, size_t Batteria) {
    std::string filtro;
    size_t n = 0;
    for (size_t i = 0; i < NumeroStem; ++i) {
        if (i == Batteria) continue;
        filtro += "[" + std::to_string(i) + ":a]";
        ++n;
    }
    if (n == 0) return "[0:a]volume=0,aresample=48000";
    return filtro + "amix=inputs=" + std::to_string(n) + ":normalize=0:duration=longest:dropout_transition=0,aresample=48000";
}

bool MixConPreDsp(const TParametriMix& Parametri, std::string& Messaggio) {
    const TInterruttoriMixer& s = StatoAudioMixer.Interruttori;
    if ((!s.MixUsaValvola && !s.MixUsaBassiMulti) || Parametri.ElencoStem.empty()) {
        return CostruisciEseguiMix(Parametri, Messaggio, "");
    }
    const std::string ffmpeg = TrovaFFmpeg();
    const std::string base = BaseUscitaMix(Parametri.FileUscita);
    const std::string premix = base + "_dsppre.wav";
    const std::string elaborato = base + "_dspout.wav";
    const std::string mandata = base + "_drysend.wav";
    // The checks with Esiste further down take a file's presence as a sign of success, so
    // leftovers of an earlier run under these names must go first.
    platform::Elimina(premix);
    platform::Elimina(elaborato);
    TPuliziaPrepasso pulizia{{premix, elaborato, mandata}};

    const std::vector<std::string>& stem = Parametri.ElencoStem;
    // Stays -1, meaning no separate send, unless the option is on and one of the two kinds of
    // reverb is in use.
    const int32_t batteria = StatoProteggiCanto().BatteriaSenzaRiverbero && (Parametri.EcoAlgoritmico || Parametri.UsaIR)
                                 ? IndiceStemBatteria(stem)
                                 : -1;
    bool conElaborato = false;
    if (!ffmpeg.empty()) {
        if (batteria >= 0) {
            const std::string filtro = FiltroMandataSenzaBatteria(stem.size(), static_cast<size_t>(batteria));
            const int32_t codice = CorsaFloatStereo(ffmpeg, stem, filtro, mandata);
            if (codice == -2) {
                Messaggio = kInterrottoUtente;
                return false;
            }
            if (codice != 0 || !platform::Esiste(mandata)) {
                Messaggio = "Impossibile preparare il riverbero senza batteria.";
                return false;
            }
        }
        const bool giaSommato = StemGiaSommato(stem);
        const std::string ingresso = giaSommato ? stem[0] : premix;
        const std::string somma = "amix=inputs=" + std::to_string(stem.size()) +
                                  ":duration=longest:dropout_transition=0:normalize=0,aresample=48000";
        // A skipped sum counts as code 0, so the tests below treat both cases alike.
        const int32_t codice = giaSommato ? 0 : CorsaFloatStereo(ffmpeg, stem, somma, premix);
        if (codice == -2) {
            Messaggio = kInterrottoUtente;
            return false;
        }
        std::string messaggioDsp;
        // The order matters: the colouring only starts once its input is known to exist, and its
        // own output is checked last.
        conElaborato = codice == 0 && platform::Esiste(ingresso) &&
                       ApplicaValvolaBassiWav(ingresso, elaborato, s.MixUsaValvola, s.MixUsaBassiMulti, messaggioDsp) &&
                       platform::Esiste(elaborato);
    }
    if (!conElaborato) return CostruisciEseguiMix(Parametri, Messaggio, "");
    // Works on a copy, so the caller's stem list is left as it was.
    TParametriMix elaborati = Parametri;
    elaborati.ElencoStem = {elaborato};
    return CostruisciEseguiMix(elaborati, Messaggio, batteria >= 0 ? mandata : std::string());
}
