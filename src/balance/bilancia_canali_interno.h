#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "balance/controlli_bilanciamento.h"
#include "balance/profilo_loudness.h"
#include "balance/ruoli_mappa.h"
#include "balance/stem_bilancio.h"
#include "services/log_diagnosi.h"

// What one run of the channel level balancing knows about its stems, one record per stem in
// the caller's order.
struct TLavoroBilancio {
    std::vector<TStemBilancio> Stem;
    double Mediana = 0.0;
};

// The stem's lower-cased file name holds "_ch" + canale + ".wav" (canale 1..16).
bool NomeHaCanale(const std::string& nome, int32_t canale);

// "0.0" style text with one or two decimals, "." whatever the locale.
std::string Dec1(double valore);
std::string Dec2(double valore);

// Step of the role curves: the analysis, the effect channels and the command scripts.
// True when at least one stem got a script; fills the store's curves of those channels.
bool CurveRuoliBilancio(TLavoroBilancio& lavoro, const std::string& midi, int32_t canaleGuida,
                        const TTestiGriglia* griglia);

// Applies every static gain and script at once, one ffmpeg per stem that needs one, then
// puts the processed copies in place in list order. A cancel seen while they run stops them
// all and leaves every stem as it was: false. Throws "Avvio bilanciamento per ruolo non
// riuscito" / "Avvio applicazione guadagno non riuscito" when one cannot start and passes on
// the errors of the swap; the processes not yet waited for are stopped either way. `accanto`,
// when given, runs on this thread once every process has started and before they are waited
// for: work on other files than theirs; what it throws stops them too.
bool ApplicaGuadagniBilancio(const TLavoroBilancio& lavoro, const std::atomic<bool>* annulla,
                             const std::function<void()>& accanto = {});

// Step of the drums and cymbals, when a counted stem is the drum stem.
void PiattiBilancio(TLavoroBilancio& lavoro, const TControlliBilanciamento& controlli, const std::string& midi);

// True when the drum step has a drum stem to check and that stem takes no gain and no script,
// so that nothing else writes the files it reads.
bool PiattiSenzaGuadagni(const TLavoroBilancio& lavoro);

// Deletes every command script of the run when it goes out of scope.
struct TPuliziaScript {
    const std::vector<TStemBilancio>& Stem;
    ~TPuliziaScript();
};
