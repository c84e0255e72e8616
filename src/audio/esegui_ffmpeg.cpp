/*
 * Runs ffmpeg as child processes and reduces each outcome to a code and a text: the program's own
 * status, -2 for a cancel, -1 for a failed start or an exception. EseguiFFmpeg runs one program;
 * EseguiFFmpegInCatena runs a writer with its readers, and AttendiGruppo polls them and picks the
 * process whose result counts. Both take the cancel flag from the shared StatoAudioMixer. The
 * other functions judge a finished run, build input arguments, and find the program and the
 * impulse responses on disk.
 */
#include "audio/esegui_ffmpeg.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "services/percorsi_programmi.h"
#include "platform/byte_le.h"
#include "audio/stato_mixer.h"
#include "platform/blocchi_wav.h"
#include "platform/cartelle_sistema.h"
#include "platform/cede_ui.h"
#include "platform/processo.h"

namespace fs = std::filesystem;

int32_t EseguiFFmpeg(const std::string& Eseguibile, const std::vector<std::string>& Parametri,
                     std::string& TestoUscita) {
    TestoUscita.clear();
    try {
        platform::OpzioniAttesa attesa;
        // The pointer to the flag is handed over, not its value, so a cancel raised during the
        // wait can be seen.
        attesa.annulla = StatoAudioMixer.Agganci.MixerAnnullaFlag;
        attesa.pausaMs = 20;
        const platform::RisultatoProgramma esito = platform::EseguiProgramma(Eseguibile, Parametri, {}, attesa);
        if (!esito.avviato) {
            TestoUscita = "Eccezione: " + esito.errore;
            return -1;
        }
        if (esito.esito == platform::EsitoAttesa::Annullato) {
            TestoUscita = kInterrottoUtente;
            return -2;
        }
        TestoUscita = esito.uscita;
        return esito.codiceUscita;
    } catch (const std::exception& e) {
        TestoUscita = std::string("Eccezione: ") + e.what();
        return -1;
    }
}

namespace {

// The exit code is read only once the process has ended; the order of the two tests matters.
bool FinitoMale(platform::Processo& processo) { return !processo.InEsecuzione() && processo.CodiceUscita() != 0; }

void FermaTutti(platform::Processo& scrive, std::vector<platform::Processo>& leggono) {
    scrive.Ferma();
    for (platform::Processo& p : leggono) p.Ferma();
}

bool QualcunoInEsecuzione(platform::Processo& scrive, std::vector<platform::Processo>& leggono) {
    bool inEsecuzione = scrive.InEsecuzione();
    // The call stands left of ||, so each process is asked on every turn; the other way round, the
    // first one found running would skip the rest.
    for (platform::Processo& p : leggono) inEsecuzione = p.InEsecuzione() || inEsecuzione;
    return inEsecuzione;
}

// The first of them that ended with a failure, or null.
const platform::Processo* PrimoFallito(platform::Processo& scrive, std::vector<platform::Processo>& leggono) {
    // The writer is looked at first, so its output is the one reported when a reader has failed by
    // the same turn.
    if (FinitoMale(scrive)) return &scrive;
    for (platform::Processo& p : leggono)
        if (FinitoMale(p)) return &p;
    return nullptr;
}

// Polls them all until all have ended. The first one to fail stops the others, which would
// wait on their FIFOs forever, and is the answer; a cancel stops them all (the answer null).
// On success the answer is the writer.
const platform::Processo* AttendiGruppo(platform::Processo& scrive, std::vector<platform::Processo>& leggono) {
    const std::atomic<bool>* annulla = StatoAudioMixer.Agganci.MixerAnnullaFlag;
    while (QualcunoInEsecuzione(scrive, leggono)) {
        // The cancel is tested before the failures, so a cancel that coincides with one is still
        // reported as a cancel. A null flag means that there is nothing to look at.
        if (annulla != nullptr && annulla->load()) {
            FermaTutti(scrive, leggono);
            return nullptr;
        }
        if (const platform::Processo* fallito = PrimoFallito(scrive, leggono)) {
            FermaTutti(scrive, leggono);
            return fallito;
        }
        CedeUI();
        // front() needs at least one reader; EseguiFFmpegInCatena returns early when there is
        // none.
        leggono.front().LeggiUscita(20);
    }
    // The last processes may end between two turns, and the loop then stops without having looked
    // at their exit codes.
    if (const platform::Processo* fallito = PrimoFallito(scrive, leggono)) return fallito;
    return &scrive;
}

}  // namespace

int32_t EseguiFFmpegInCatena(const std::string& Eseguibile, const std::vector<std::string>& Scrive,
                             const std::vector<std::vector<std::string>>& Leggono,
                             std::vector<std::string>& TestiUscita) {
    // One empty text is put in place so that the error branches can write to front(). Three
    // readers leave three texts on success, one on failure.
    TestiUscita.assign(1, std::string());
    if (Leggono.empty()) {
        TestiUscita.front() = "Eccezione: nessun lettore";
        return -1;
    }
    try {
        // The vector gets its full size here and must not grow later: AttendiGruppo's answer may
        // point to one of its elements.
        std::vector<platform::Processo> leggono(Leggono.size());
        platform::Processo scrive;
        for (size_t i = 0; i < Leggono.size(); ++i) {
            if (!leggono[i].Avvia(Eseguibile, Leggono[i])) {
                TestiUscita.front() = "Eccezione: " + leggono[i].Errore();
                return -1;  // the readers started are stopped with their objects
            }
        }
        if (!scrive.Avvia(Eseguibile, Scrive)) {
            TestiUscita.front() = "Eccezione: " + scrive.Errore();
            return -1;
        }
        const platform::Processo* risposta = AttendiGruppo(scrive, leggono);
        if (risposta == nullptr) {
            TestiUscita.front() = kInterrottoUtente;
            return -2;
        }
        // AttendiGruppo returns the writer both when all went well and when the writer itself
        // failed, so its exit code must be looked at too.
        if (risposta != &scrive || scrive.CodiceUscita() != 0) {
            TestiUscita.front() = risposta->Uscita();
            return risposta->CodiceUscita();
        }
        TestiUscita.clear();
        for (const platform::Processo& p : leggono) TestiUscita.push_back(p.Uscita());
        return 0;
    } catch (const std::exception& e) {
        // assign makes the slot anew, because the exception may come after the clear() above, when
        // front() would have no element.
        TestiUscita.assign(1, std::string("Eccezione: ") + e.what());
        return -1;
    }
}

bool FFmpegRiuscito(int32_t Codice, const std::string& TestoUscita) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and accented
    // text would pass for blank.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    return Codice == 0 && std::all_of(TestoUscita.begin(), TestoUscita.end(), blank);
}

std::string FileFFmpeg(const std::string& Percorso) {
    // lexically_normal works on the text alone, so the file need not exist yet: "/a/b/../c.wav"
    // becomes "file:/a/c.wav".
    return "file:" + fs::absolute(Percorso).lexically_normal().string();
}

namespace {

constexpr int64_t kFramePacchetto = 8192;
// The range ffmpeg's WAV reader accepts for its packet size.
constexpr int64_t kPacchettoMinimo = 1024;
constexpr int64_t kPacchettoMassimo = 4194304;

// The bytes of one sample frame from the format chunk of a RIFF or RF64 WAVE file, looked
// for among the chunks of its first 4 KB; 0 for anything else. Only a regular file is
// opened: reading a pipe would take bytes that ffmpeg must get.
int64_t ByteFrameWave(const std::string& percorso) {
    std::error_code errore;
    if (!fs::is_regular_file(percorso, errore)) return 0;
    uint8_t testa[4096] = {};
    std::ifstream file(percorso, std::ios::binary);
    file.read(reinterpret_cast<char*>(testa), sizeof testa);
    // Only the bytes that arrived are walked, so a file shorter than 4 KB is not read past its
    // end.
    platform::TBlocchiWav blocchi(std::span(testa, static_cast<size_t>(file.gcount())));
    if (blocchi.Forma() == platform::TFormaWav::Altro) return 0;
    platform::TBloccoWav blocco;
    while (blocchi.Prossimo(blocco)) {
        if (blocco.Id != "fmt ") continue;
        uint8_t fmt[14];
        if (blocco.Dimensione < 16 || blocchi.Leggi(blocco, fmt, sizeof fmt) < sizeof fmt) return 0;
        // Offset 12 of the format chunk holds the block align, the bytes of one frame over all
        // channels: 4 for 16-bit stereo, 8 for float stereo. This is why 14 bytes are enough.
        return LeU16(fmt + 12);
    }
    return 0;
}

}  // namespace

void AggiungiIngressoFFmpeg(std::vector<std::string>& Argomenti, const std::string& Percorso) {
    const int64_t byteFrame = ByteFrameWave(Percorso);
    if (byteFrame > 0) {
        // Float stereo gives 8 * 8192 = 65536. The upper bound takes effect for frames of more
        // than 512 bytes.
        const int64_t pacchetto = std::clamp(byteFrame * kFramePacchetto, kPacchettoMinimo, kPacchettoMassimo);
        // ffmpeg applies an input option to the next "-i", so this pair must come before it.
        Argomenti.insert(Argomenti.end(), {"-max_size", std::to_string(pacchetto)});
    }
    Argomenti.insert(Argomenti.end(), {"-i", FileFFmpeg(Percorso)});
}

std::string TrovaFFmpeg() {
    const std::string ffmpeg = RisolviPercorsoEseguibile("", "ffmpeg");
    std::error_code errore;
    // The error_code form makes a path that cannot be examined count as not found instead of
    // throwing.
    return !ffmpeg.empty() && fs::is_regular_file(ffmpeg, errore) ? ffmpeg : std::string();
}

std::string TrovaIR(const std::string& NomeIR) {
    std::error_code errore;
    const fs::path cartella = fs::path(platform::CartellaRisorse()) / "ir";
    if (!NomeIR.empty() && fs::is_directory(cartella, errore)) {
        // When NomeIR is an absolute path, operator/ drops the folder and keeps NomeIR, so a full
        // path is already found here.
        const fs::path file = cartella / NomeIR;
        if (fs::is_regular_file(file, errore)) return file.string();
    }
    if (!NomeIR.empty() && fs::is_regular_file(NomeIR, errore)) return NomeIR;
    return {};
}
