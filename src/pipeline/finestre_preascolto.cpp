#include "pipeline/finestre_preascolto.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "analysis/midi_taglio.h"
#include "audio/stato_mixer.h"
#include "pipeline/limiti_render.h"
#include "pipeline/opzioni_brano.h"
#include "platform/arrotonda.h"
#include "platform/dialoghi.h"
#include "platform/file_ini.h"
#include "platform/file_semplici.h"
#include "services/sidecar.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFinestraSec = 60.0;
constexpr double kDurataMinimaSec = 90.0;
// A remainder at least this long gets a window of its own; a shorter one joins the last.
constexpr double kRestoMinimoSec = 20.0;

int32_t NumeroFinestre(double durata) {
    if (durata < kDurataMinimaSec) return 0;
    int32_t n = static_cast<int32_t>(durata / kFinestraSec);
    if (durata - kFinestraSec * n >= kRestoMinimoSec) ++n;
    return n;
}

void Errore(const std::string& testo) { platform::MostraMessaggio(testo, platform::TipoMessaggio::tmErrore); }

void Scrivi(const platform::FileIni& ini) {
    std::string messaggio;
    if (!ini.UpdateFile(messaggio)) throw std::runtime_error(messaggio);
}

// A song the job refuses as implausibly long gets no window preview either, with the job's
// words; the window's own preview checks the disk for what it renders.
bool DurataPlausibile(const std::string& midi) {
    TLimitiRender limiti;
    if (!LimitiRenderBrano(midi, limiti) || limiti.Secondi <= kDurataMassimaRenderSecondi) return true;
    Errore(RifiutoLimitiRender(limiti, limiti.ByteRichiesti, CartellaFilesDelMidi(midi)));
    return false;
}

}  // namespace

TFinestrePreascolto FinestrePreascolto(const std::string& midi, bool inglese, TMedianeMidi* mediane) {
    TFinestrePreascolto f;
    if (!midi.empty() && platform::FileEsiste(midi)) {
        // One read of the song gives both its length and its busiest window.
        const TDurataEFinestraMidi tempi = DurataEFinestraAutoMidi(midi, kFinestraSec, 60, mediane);
        const double durata = tempi.Durata;
        f.NumeroFinestre = NumeroFinestre(durata);
        for (int32_t i = 0; i < f.NumeroFinestre; ++i) {
            const int64_t fine = i == f.NumeroFinestre - 1 ? platform::Arrotonda(durata) : 60 * (i + 1);
            f.Voci.push_back(std::to_string(60 * i) + "-" + std::to_string(fine) + " s");
        }
        if (f.NumeroFinestre > 0) {
            const int64_t busiest = platform::Arrotonda(tempi.InizioFinestra / kFinestraSec);
            f.Predefinita = static_cast<int32_t>(std::clamp<int64_t>(busiest, 0, f.NumeroFinestre - 1));
        }
    }
    f.Voci.push_back(inglese ? "Whole song" : "Brano completo");
    return f;
}

bool FinestraPreascoltoScelta(const std::string& midi, int32_t numeroFinestre, int32_t indice, double& inizio,
                              double& durata) {
    inizio = 0;
    durata = kFinestraSec;
    if (numeroFinestre <= 0 || indice < 0 || indice >= numeroFinestre) return false;
    const double brano = DurataMidiSecondi(midi);
    if (brano <= 0) return false;
    inizio = indice * kFinestraSec;
    durata = indice == numeroFinestre - 1 ? brano - inizio : kFinestraSec;
    return durata > 1;
}

std::string PercorsoMidiFinestra(const std::string& midi, int32_t indice) {
    return CartellaFilesDelMidi(midi) + BaseNomeMidi(midi) + "_rapida" + std::to_string(indice + 1) +
           fs::path(midi).extension().string();
}

void AnteprimaRapidaFinestra(const std::string& midi, int32_t indice, double inizio, double durata,
                             const TStatoJobBrevinto& stato, const TFinestraAnteprimaRapida& finestra) {
    std::error_code ec;
    fs::create_directories(CartellaFilesDelMidi(midi), ec);
    if (ec) {
        Errore("Errore creazione cartella temporanea preascolto.");
        return;
    }
    if (!DurataPlausibile(midi)) return;
    const std::string midiFinestra = PercorsoMidiFinestra(midi, indice);
    if (!TagliaMidiFinestra(midi, midiFinestra, inizio, durata)) {
        Errore("Anteprima: ritaglio del MIDI non riuscito.");
        return;
    }
    const std::string sidecar = PercorsoSidecar(midi);
    if (platform::FileEsiste(sidecar))
        fs::copy_file(sidecar, PercorsoSidecar(midiFinestra), fs::copy_options::overwrite_existing, ec);

    // Whatever the preview does, the field shows the song again and the quick state ends;
    // a window that plays keeps its clock in song time.
    struct Ripristino {
        const std::string& midi;
        const TStatoJobBrevinto& stato;
        const TFinestraAnteprimaRapida& finestra;
        ~Ripristino() {
            if (finestra.MostraMidi) finestra.MostraMidi(midi);
            StatoAudioMixer.Anteprima.AnteprimaRapidaAttiva = false;
            StatoAudioMixer.Anteprima.AnteprimaMidiOriginale.clear();
            if (!stato.InRiproduzione) StatoAudioMixer.Anteprima.AnteprimaOffsetSec = 0.0;
        }
    } ripristino{midi, stato, finestra};
    StatoAudioMixer.Anteprima.AnteprimaRapidaAttiva = true;
    StatoAudioMixer.Anteprima.AnteprimaOffsetSec = inizio;
    StatoAudioMixer.Anteprima.AnteprimaMidiOriginale = midi;
    if (finestra.MostraMidi) finestra.MostraMidi(midiFinestra);
    if (finestra.Preascolta) finestra.Preascolta();
}

void AzzeraOpzioniSidecar(const std::string& midi) {
    const std::string sidecar = PercorsoSidecar(midi);
    if (platform::FileEsiste(sidecar)) {
        platform::FileIni ini(sidecar);
        for (const char* sezione : {"OpzioniBrano", "Proposte", "Proposte2"}) ini.EraseSection(sezione);
        Scrivi(ini);
    }
    ImpostaOpzioniBranoDefault(midi);
    platform::FileIni ini(sidecar);
    ini.WriteBool("OpzioniBrano", "CalibraLivelliSfz", true);
    ini.WriteBool("OpzioniBrano", "AttaccoSfzAccorcia", true);
    Scrivi(ini);
}
