#include <filesystem>
#include <memory>
#include <stdexcept>

#include "balance/bilancia_canali_interno.h"
#include "balance/curve_ruoli.h"
#include "balance/guadagno_stem.h"
#include "platform/pool_processi.h"

namespace {

constexpr uint64_t kAttesaFermaMs = 3000;

bool Annullato(const std::atomic<bool>* annulla) { return annulla != nullptr && annulla->load(); }

// Processes not handed to AttendiGuadagnoWav when the step ends: stopped, and their copies
// deleted so that the stem stays the only version of its part.
struct TProcessiGuadagno {
    const TLavoroBilancio& Lavoro;
    std::vector<std::unique_ptr<platform::Processo>> Processi;
    ~TProcessiGuadagno() {
        for (size_t i = 0; i < Processi.size(); ++i) {
            if (!Processi[i]) continue;
            Processi[i]->Ferma(kAttesaFermaMs);
            Processi[i].reset();
            std::error_code errore;
            std::filesystem::remove(PercorsoStemElaborato(Lavoro.Stem[i].Percorso), errore);
        }
    }
};

std::unique_ptr<platform::Processo> AvviaStem(const TStemBilancio& stem) {
    if (!stem.Script.empty()) {
        const std::string cartella = std::filesystem::path(stem.Script).parent_path().string();
        auto processo = AvviaGuadagnoWav(stem.Percorso, FiltroComandiRuoli(stem.Script), cartella, 0.0);
        if (!processo) throw std::runtime_error("Avvio bilanciamento per ruolo non riuscito");
        return processo;
    }
    if (stem.Guadagno == 0.0) return nullptr;
    auto processo = AvviaGuadagnoWav(stem.Percorso, "", "", stem.Guadagno);
    if (!processo) throw std::runtime_error("Avvio applicazione guadagno non riuscito");
    return processo;
}

}  // namespace

bool ApplicaGuadagniBilancio(const TLavoroBilancio& lavoro, const std::atomic<bool>* annulla,
                             const std::function<void()>& accanto) {
    TProcessiGuadagno gruppo{lavoro, {}};
    const size_t n = lavoro.Stem.size();
    gruppo.Processi.resize(n);
    // Every copy starts before a cancel is looked at: a start that fails is an error even then.
    for (size_t i = 0; i < n; ++i) gruppo.Processi[i] = AvviaStem(lavoro.Stem[i]);
    if (accanto) accanto();
    platform::OpzioniPool opzioni;
    opzioni.slot = n;
    opzioni.pausaMs = 10;
    opzioni.attesaFermaMs = kAttesaFermaMs;
    opzioni.annullato = [&] { return Annullato(annulla); };
    platform::TPoolProcessi pool(
        n, opzioni, [&](size_t i) { return gruppo.Processi[i].get(); },
        [](size_t, platform::Processo&, platform::EsitoAttesa) -> platform::Processo* { return nullptr; });
    // Nothing is put in place before every copy is ready, so a cancel in the meantime leaves
    // the whole song as it was rendered.
    if (!pool.Esegui() || Annullato(annulla)) return false;
    for (size_t i = 0; i < n; ++i) {
        if (gruppo.Processi[i]) AttendiGuadagnoWav(std::move(gruppo.Processi[i]), lavoro.Stem[i].Percorso);
    }
    return true;
}

TPuliziaScript::~TPuliziaScript() {
    for (const TStemBilancio& stem : Stem) {
        if (stem.Script.empty()) continue;
        std::error_code errore;
        std::filesystem::remove(stem.Script, errore);
    }
}
