/*
 * Computes the contextual gain curves of all stems by running the volume rules in a fixed order
 * over one shared context. CalcolaGuadagniRuoli prepares the role map, measures the drums, lets
 * RegolaBaseRuoli write the first curves and hands them to Catena, whose rules are switched by
 * letter and by the balance and levelling settings. The curves and the report text travel in the
 * context from rule to rule, so moving a call can change the result.
 */
#include <cmath>
#include <filesystem>
#include <mutex>

#include "analysis/bilancia_livelli.h"
#include "balance/curve_ruoli.h"
#include "balance/regole_contesto.h"
#include "balance/regole_volume.h"
#include "midi/evento_midi.h"

namespace {

// The guide counts as rendered only if a stem of its channel was also measured; a measurement list
// shorter than the stems counts as not measured.
bool GuidaRenderizzata(const std::vector<int32_t>& canali, const std::vector<bool>& misurati, int32_t guida) {
    if (guida < 0 || guida > 15) return false;
    for (size_t i = 0; i < canali.size(); ++i) {
        if (canali[i] == guida && i < misurati.size() && misurati[i]) return true;
    }
    return false;
}

// The recorded source wins while it still exists on disk. With the error_code form, a failing
// check gives false and the given MIDI file is used instead of an exception.
std::string FileDellaMappa(const std::string& fileMidi) {
    std::error_code errore;
    const std::string& sorgente = StatoMappaRuoli.SorgenteRuoli;
    return !sorgente.empty() && std::filesystem::exists(sorgente, errore) ? sorgente : fileMidi;
}

// The drum stems' audible windows in seconds where the drums play, with their static gain.
double MedianaBatteria(const TContestoRuoli& x) {
    TProfiloLoudness livelli;
    for (int32_t i = 0; i < NumeroStem(x); ++i) {
        if (x.Canali[static_cast<size_t>(i)] != kCanaleBatteria || static_cast<size_t>(i) >= x.Profili.size()) continue;
        const int32_t finestre = static_cast<int32_t>(x.Profili[static_cast<size_t>(i)].size());
        for (int32_t w = 0; w < finestre; ++w) {
            double livello = 0.0;
            const TRuoloLocale* r = SecondoCanale(x, 9, w);
            if (LivelloStem(x, i, w, livello) && r != nullptr && r->Attivo) {
                livelli.push_back(livello + GuadagnoStaticoOZero(x, i));
            }
        }
    }
    // NaN marks drums without a usable window. It has to be tested with isnan, since any
    // comparison with NaN would just be false.
    return livelli.empty() ? std::nan("") : MedianaInviluppo(livelli);
}

void RigaRegole(TContestoRuoli& x, bool guidaRenderizzata) {
    const std::string& lettere = StatoRegoleVolume.RegoleVolumeAttive;
    // This assigns the report instead of appending, so it has to run before any rule adds its
    // text.
    x.Rapporto = lettere.empty() ? "regole volume attive=nessuna; " : "regole volume attive=" + lettere + "; ";
    if (!guidaRenderizzata) x.Rapporto += "guida muta/non renderizzata: esclusa dalla classificazione temporale dei ruoli; ";
}

void Catena(TContestoRuoli& x) {
    const bool bilancia = BilanciaAttiva();
    const bool livella = x.Livellamento;
    const bool bilanciaOLivella = bilancia || StatoRegoleVolume.LivellaStrumentiAttivo;
    const bool batteria = !std::isnan(x.MedianaBatteria);
    // The calls keep this order whatever the order of the active letters. Nearly all need
    // levelling as well as their letter; C needs only the balance.
    if (RegolaVolumeAttiva('D') && bilancia && livella) RegolaScartoPrimoPiano(x);
    if (RegolaVolumeAttiva('S') && bilancia && livella) RegolaMinimoAccompagnamento(x);
    if (RegolaVolumeAttiva('H') && livella && bilanciaOLivella) RegolaBuchiBrevi(x.Inviluppi, x.Rapporto);
    if (RegolaVolumeAttiva('F') && livella && bilanciaOLivella) RegolaFasciaAccompagnamento(x);
    if (RegolaVolumeAttiva('A') && livella && bilancia) RegolaArmonicoIsolato(x);
    if (RegolaVolumeAttiva('P') && livella && bilancia) RegolaArchiSottoBatteria(x);
    if (RegolaVolumeAttiva('M') && bilancia && livella) RegolaRiferimentoVolume(x);
    if (RegolaVolumeAttiva('T') && livella && bilanciaOLivella) RegolaPendenza(x);
    if (RegolaVolumeAttiva('E') && livella) RegolaEco(x);
    // This step and the closing CandidatiLunghiAZero depend on no letter and no setting.
    MascheraSoli(x);
    // Clearing inside the solos needs only the letter G; the correction that follows also needs
    // balance, levelling and a drum median.
    if (RegolaVolumeAttiva('G')) AzzeraDentroSoli(x);
    if (RegolaVolumeAttiva('G') && bilancia && livella) {
        if (batteria) {
            GuadagniFrasiSoliste(x);
        } else {
            x.Rapporto += " frasi solistiche non corrette: mediana audio della batteria non disponibile;";
        }
    }
    if (RegolaVolumeAttiva('I') && bilancia && livella && batteria) RegolaCandidatiIncerti(x);
    if (RegolaVolumeAttiva('C') && bilancia) RegolaChitarre(x);
    CandidatiLunghiAZero(x);
}

void RigheFinali(TContestoRuoli& x) {
    if (x.CambiChitarraIgnorati > 0) {
        x.Rapporto += "cambi solistici isolati chitarra ignorati: " + std::to_string(x.CambiChitarraIgnorati) + "; ";
    }
    if (x.FrasiMiste > 0) {
        x.Rapporto += "frasi MIDI miste solo/accompagnamento escluse dalla correzione G: " + std::to_string(x.FrasiMiste) + "; ";
    }
    x.Rapporto += std::to_string(x.Classificate) + " finestre classificate, " + std::to_string(x.Incerte) +
                  " incerte; un solo inviluppo contestuale per parte";
}

}  // namespace

bool CalcolaGuadagniRuoli(const TIngressiRuoli& Ingressi, const std::string& FileMidi, TInviluppiRuoli& Inviluppi,
                          std::string& Rapporto) {
    // The lock is held to the end because the role map and phrases that the rules read are shared
    // state.
    std::lock_guard<std::recursive_mutex> blocco(StatoMappaRuoli.Blocco);
    StatoMappaRuoli.ProgrammiStemRuoli = Ingressi.Programmi;
    // One empty curve per stem is set up first, so after a false return the caller still has a
    // list of matching length, with an empty report.
    Inviluppi.assign(Ingressi.Stem.size(), TProfiloLoudness{});
    Rapporto.clear();
    TContestoRuoli x =
        ContestoRuoli(Ingressi, Inviluppi, Rapporto, StatoMappaRuoli.MappaRuoli, StatoMappaRuoli.FrasiRuoli);
    // The context is built before this because the check needs its channel list, and PreparaRuoli
    // in turn needs the outcome.
    const bool guida = GuidaRenderizzata(x.Canali, Ingressi.Misurati, Ingressi.CanaleGuida);
    x.FileMidi = FileDellaMappa(FileMidi);
    if (!PreparaRuoli(x.FileMidi, Ingressi.CanaleGuida, guida)) return false;
    RigaRegole(x, guida);
    // The drum median reads the role map, so it has to follow PreparaRuoli, and Catena needs it in
    // turn.
    x.MedianaBatteria = MedianaBatteria(x);
    RegolaBaseRuoli(x);
    Catena(x);
    RigheFinali(x);
    return true;
}
