// "Pre-Ascolta" with engine 1 on the four-minute 16-channel song, side by side with engine 1
// "Crea File Audio" of the same song in every iteration:
//   - the export, from an empty song folder;
//   - the cold preview, from an empty song folder again (no preview cache, no measured levels);
//   - the warm re-render: the key moved by a semitone, so the signature differs and the song
//     renders again, with the levels and caches the cold preview left;
//   - the cache hit: the same click once more, which replays the stored WAV.
// fluidsynth runs through a small wrapper that counts its starts, so the cache hit can show
// that it started no renderer. Nothing is played: the player's start only takes the WAV.
// Counters: seconds of each road, cold/export, hit/cold, and the renderer starts of each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "analysis/midi_taglio.h"
#include "pipeline/cache_preascolto.h"
#include "pipeline/crea_file_audio.h"
#include "pipeline/preascolto.h"
#include "platform/file_binario.h"
#include "services/cartelle.h"
#include "services/sidecar.h"
#include "services/percorsi_programmi.h"
#include "support/dialoghi_finti.h"

#include "strada_semplice.h"

namespace {

namespace fs = std::filesystem;
using namespace strada_semplice;

// A fluidsynth that appends a line to conta for each start, then runs the real one.
std::string FluidsynthContato(const fs::path& casa, const std::string& conta) {
    const std::string script = (casa / "fluidsynth").string();
    std::ofstream(script) << "#!/bin/sh\necho run >> \"" << conta << "\"\nexec /usr/bin/fluidsynth \"$@\"\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

size_t Righe(const std::string& file) {
    std::ifstream f(file);
    size_t n = 0;
    for (std::string riga; std::getline(f, riga);) ++n;
    return n;
}

struct TStrada {
    double Secondi = 0;
    size_t Avvii = 0;  // fluidsynth starts
};

class TBanco {
public:
    TBanco(const fs::path& casa, const std::string& midi) : midi_(midi), conta_((casa / "avvii.txt").string()) {
        PathFluidsynth = FluidsynthContato(casa, conta_);
        controlli_.TestoMidi = midi;
        controlli_.TestoSf2 = kSoundFont;
        controlli_.Motore = 1;
        controlli_.Tonalita = 0;
        export_.PercorsoIni = PercorsoIniPrincipale();
        export_.FineExport = [](const std::string&, const std::string&, const std::string&) {};
        clic_.Studio.PercorsoIni = PercorsoIniPrincipale();
        clic_.Studio.ApriCartella = [](const std::string&) {};
        // The player's start records the WAV it plays, which the cache then names.
        clic_.Studio.AvviaRiproduzione = [this](const std::string& wav, const std::string&) {
            job_.FilePreascolto = wav;
            return true;
        };
        clic_.RiproduciDallaCache = [this](const std::string& wav, const std::string&) {
            job_.FilePreascolto = wav;
            job_.InRiproduzione = true;
            return true;
        };
        clic_.ControlliFirma = [this] {
            TControlliFirma firma;
            firma.f_midikar = controlli_.TestoMidi;
            firma.f_sf2 = controlli_.TestoSf2;
            firma.tb_tonalita = controlli_.Tonalita;
            firma.RadioGroupMotore = controlli_.Motore;
            return firma;
        };
    }
    ~TBanco() { PathFluidsynth.clear(); }

    bool Esporta(TStrada& strada) {
        fs::remove_all(CartellaFilesDelMidi(midi_));
        return Cronometra(strada, [this] {
            return CreaFileAudio(job_, controlli_, export_) == TEsitoCreaFile::Completato &&
                   fs::exists(NomeUscitaCreaFile(midi_, 0));
        });
    }
    bool Preascolta(TStrada& strada) {
        job_.InRiproduzione = false;
        job_.FilePreascolto.clear();
        return Cronometra(strada, [this] {
            return ::Preascolta(job_, controlli_, clic_) == TEsitoCreaFile::Completato && job_.InRiproduzione;
        });
    }
    void CambiaTonalita(int32_t semitoni) { controlli_.Tonalita = semitoni; }
    void Svuota() {
        fs::remove_all(CartellaFilesDelMidi(midi_));
        AzzeraStatoCachePreascolto();
    }
    std::string Errore() const { return dialoghi_.Chiamate.empty() ? "job failed" : dialoghi_.Chiamate.back().Testo; }

private:
    template <typename F>
    bool Cronometra(TStrada& strada, F corsa) {
        const size_t prima = Righe(conta_);
        const auto inizio = std::chrono::steady_clock::now();
        const bool ok = corsa();
        strada.Secondi += Secondi(inizio);
        strada.Avvii += Righe(conta_) - prima;
        return ok;
    }

    std::string midi_, conta_;
    DialoghiFinti dialoghi_;
    TStatoJobBrevinto job_;
    TControlliCreaFile controlli_;
    TFinestraCreaFile export_;
    TFinestraClicPreascolto clic_;
};

void BM_PreascoltoControCreaFile(benchmark::State& stato) {
    if (!fs::exists(kSoundFont) || !fs::exists("/usr/bin/fluidsynth")) {
        stato.SkipWithError("SoundFont or fluidsynth missing");
        return;
    }
    const fs::path casa = CasaTemporanea("bench_preascolto");
    if (casa.empty()) {
        stato.SkipWithError("no temporary home");
        return;
    }
    ReimpostaStati();
    ImpostaPercorsoArchivio(PercorsoIniPrincipale());
    const std::string midi = (casa / "canzone.mid").string();
    platform::ScriviFileBinario(midi, Canzone());
    {
        TBanco banco(casa, midi);
        TStrada esporta, fredda, ricalcolo, cache;
        for (auto _ : stato) {
            banco.CambiaTonalita(0);
            bool ok = banco.Esporta(esporta);
            banco.Svuota();
            ok = ok && banco.Preascolta(fredda);
            banco.CambiaTonalita(1);
            ok = ok && banco.Preascolta(ricalcolo) && banco.Preascolta(cache);
            if (!ok) {
                stato.SkipWithError(banco.Errore().c_str());
                break;
            }
        }
        const double n = static_cast<double>(stato.iterations());
        if (n > 0) {
            stato.counters["export_s"] = esporta.Secondi / n;
            stato.counters["fredda_s"] = fredda.Secondi / n;
            stato.counters["ricalcolo_s"] = ricalcolo.Secondi / n;
            stato.counters["cache_s"] = cache.Secondi / n;
            stato.counters["fredda/export"] = esporta.Secondi > 0 ? fredda.Secondi / esporta.Secondi : 0;
            stato.counters["cache/fredda"] = fredda.Secondi > 0 ? cache.Secondi / fredda.Secondi : 0;
            stato.counters["avvii_export"] = static_cast<double>(esporta.Avvii) / n;
            stato.counters["avvii_fredda"] = static_cast<double>(fredda.Avvii) / n;
            stato.counters["avvii_cache"] = static_cast<double>(cache.Avvii) / n;
        }
        stato.SetLabel(std::to_string(static_cast<int>(DurataMidiSecondi(midi) + 0.5)) + " s di brano");
    }
    ReimpostaStati();
    fs::remove_all(casa);
}
BENCHMARK(BM_PreascoltoControCreaFile)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
