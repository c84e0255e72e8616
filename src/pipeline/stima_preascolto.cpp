#include "pipeline/stima_preascolto.h"

#include <exception>

#include "analysis/midi_taglio.h"
#include "platform/arrotonda.h"
#include "platform/file_ini.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "services/cartelle.h"
#include "services/lingua.h"

namespace {

constexpr const char* kSezione = "Preascolto";
constexpr uint32_t kRossoPuro = 0xFF0000;
// Songs shorter than this never change the stored rate.
constexpr double kDurataMinimaApprendimento = 20.0;

TStatoStimaPreascolto& Stato() {
    static TStatoStimaPreascolto stato;
    return stato;
}

std::string Chiave(int32_t motore) { return "MsPerSec_" + std::to_string(motore); }

// The stored milliseconds per second of song of the engine; 0 when none can be read.
double RitmoSalvato(const platform::FileIni& ini, int32_t motore) {
    double ritmo = 0.0;
    if (!platform::LeggiReale(ini.ReadString(kSezione, Chiave(motore), ""), ritmo)) return 0.0;
    return ritmo;
}

}  // namespace

TStatoStimaPreascolto& StatoStimaPreascolto() { return Stato(); }

void ReimpostaStatoStimaPreascolto() { Stato() = TStatoStimaPreascolto{}; }

std::string PercorsoStimaPreascolto() { return CartellaDatiZor() + "tobrisa_stima_preascolto.ini"; }

void AvviaStimaPreascolto(const std::string& percorso, int32_t motore, const std::string& midi,
                          uint64_t tickAvvio) {
    TStatoStimaPreascolto& s = Stato();
    s.StimaTickAvvio = tickAvvio;
    s.StimaDurataMidiSec = 0.0;
    s.StimaMsPrevisti = 0;
    try {
        s.StimaDurataMidiSec = DurataMidiSecondi(midi);
        if (s.StimaDurataMidiSec <= 0.0 || !platform::FileEsiste(percorso)) return;
        const double ritmo = RitmoSalvato(platform::FileIni(percorso), motore);
        if (ritmo > 0.0) s.StimaMsPrevisti = platform::Arrotonda(ritmo * s.StimaDurataMidiSec);
    } catch (const std::exception&) {
        s.StimaMsPrevisti = 0;
    }
}

void SalvaStimaPreascolto(const std::string& percorso, int32_t motore, int64_t msTrascorsi) {
    const TStatoStimaPreascolto& s = Stato();
    if (s.StimaDurataMidiSec < kDurataMinimaApprendimento || msTrascorsi <= 0 || percorso.empty()) return;
    try {
        double ritmo = static_cast<double>(msTrascorsi) / s.StimaDurataMidiSec;
        platform::FileIni ini(percorso);
        const double salvato = RitmoSalvato(ini, motore);
        if (salvato > 0.0) ritmo = (salvato + ritmo) * 0.5;
        ini.WriteString(kSezione, Chiave(motore), platform::FormatFloat("0.0", ritmo));
        ini.UpdateFile();
    } catch (const std::exception&) {
        // A rate that cannot be stored only costs the next preview its estimate.
    }
}

std::string TestoTempoResiduo(uint64_t adesso) {
    const TStatoStimaPreascolto& s = Stato();
    if (s.StimaMsPrevisti <= 0 || s.StimaTickAvvio == 0) return "";
    const int64_t rimasti = s.StimaMsPrevisti - static_cast<int64_t>(adesso - s.StimaTickAvvio);
    int64_t secondi = platform::Arrotonda(static_cast<double>(rimasti) / 1000.0);
    if (secondi >= 20) secondi = ((secondi + 2) / 5) * 5;
    const bool inglese = GetLanguage() == langEN;
    if (secondi <= 3) return inglese ? " - almost ready" : " - quasi pronto";
    return inglese ? " - about " + std::to_string(secondi) + " s left"
                   : " - ancora circa " + std::to_string(secondi) + " s";
}

std::string TestoAvanzamentoPreascolto(const TColoreStato* etichetta, uint64_t adesso) {
    std::string testo = TestoTempoResiduo(adesso);
    if (etichetta == nullptr) return testo;
    TStatoStimaPreascolto& s = Stato();
    if (!s.SoundFontMancantiPreascolto.empty()) {
        if (!s.ColoreStatoSalvato && etichetta->Leggi) {
            s.ColoreStatoOriginale = etichetta->Leggi();
            s.ColoreStatoSalvato = true;
        }
        if (etichetta->Imposta) etichetta->Imposta(kRossoPuro);
        testo += GetLanguage() == langEN ? " - WARNING: SoundFont not found: "
                                         : " - ATTENZIONE: SoundFont non trovato: ";
        testo += s.SoundFontMancantiPreascolto;
    } else if (s.ColoreStatoSalvato && etichetta->Imposta) {
        etichetta->Imposta(s.ColoreStatoOriginale);
    }
    return testo;
}
