#include "pipeline/esporta_midi.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "analysis/eco_raddoppi.h"
#include "analysis/isola_canale.h"
#include "analysis/midi_modificato.h"
#include "analysis/midi_protetto.h"
#include "analysis/respiro.h"
#include "analysis/rumori_corde_aggiungi.h"
#include "analysis/stato_eco.h"
#include "analysis/stato_midi_processor.h"
#include "analysis/stato_proteggi_canto.h"
#include "analysis/umanizza.h"
#include "balance/curve_midi.h"
#include "balance/regole_volume.h"
#include "lyrics/ripristina_mlive.h"
#include "midi/correttore.h"
#include "midi/nome_temp.h"
#include "midi/passo_midi.h"
#include "midi/stato_midi.h"
#include "midi/traccia_midi.h"
#include "pipeline/griglia_canali.h"
#include "pipeline/preparazione_canale.h"
#include "platform/arrotonda.h"
#include "platform/cede_ui.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/nomi_percorso.h"
#include "platform/sostituzione_sicura.h"
#include "platform/testo_ascii.h"
#include "services/log_diagnosi.h"

namespace {

constexpr uint16_t kDivisioneIniziale = 480;
constexpr uint8_t kVolume = 7;

// Every temporary file the export makes, deleted when the export ends however it ends.
struct TFileTemporanei {
    std::vector<std::string> Elenco;
    void Aggiungi(const std::string& nome) { Elenco.push_back(nome); }
    ~TFileTemporanei() {
        for (const std::string& nome : Elenco) platform::Elimina(nome);
    }
};

// The per-channel answers of the echo and doubling detector, neutral until it runs.
struct TEcoCanali {
    std::array<int32_t, 16> Pan;
    std::array<double, 16> Guadagno;
    std::array<int32_t, 16> Sorgente;
    TEcoCanali() {
        Pan.fill(-999);
        Guadagno.fill(1.0);
        Sorgente.fill(-1);
    }
};

// A grid cell of a channel's row, only when the grid has more than `colonna` columns and the
// row exists.
const std::string* CellaCanale(const TTestiGriglia* griglia, int32_t colonna, int32_t canale) {
    const int32_t riga = canale + 2;
    if (griglia == nullptr || griglia->Colonne <= colonna || riga >= static_cast<int32_t>(griglia->Righe.size()))
        return nullptr;
    return &griglia->Cella(colonna, riga);
}

bool Mutato(const TIngressiEsportaMidi& in, int32_t canale) {
    if (canale == in.Muto1 - 1 || canale == in.Muto2 - 1) return true;
    const std::string* muto = CellaCanale(in.Griglia, kColonnaMuto, canale);
    return muto != nullptr && *muto == "Si";
}

int32_t OttavaGriglia(const TIngressiEsportaMidi& in, int32_t canale) {
    const std::string* cella = CellaCanale(in.Griglia, kColonnaOttava, canale);
    return cella ? InteroCella(*cella, 0) : 0;
}

int32_t VolumeGriglia(const TIngressiEsportaMidi& in, int32_t canale) {
    const std::string* cella = CellaCanale(in.Griglia, kColonnaVolume, canale);
    return cella ? InteroCella(*cella, 100) : 100;
}

bool BancoSfz(const TIngressiEsportaMidi& in, int32_t canale) {
    if (!in.Scelta.ImpostazioniForm || in.Motore != 2) return false;
    const std::string* cella = CellaCanale(in.Griglia, kColonnaBanco, canale);
    return cella != nullptr && EstensioneMinuscola(Rifilato(*cella)) == ".sfz";
}

uint8_t Limita127(double valore) {
    return static_cast<uint8_t>(std::clamp<int64_t>(platform::Arrotonda(valore), 1, 127));
}

// A pass that hands its new file back: the working name moves on, the file is listed.
template <typename F>
void Passo(std::string& lavoro, TFileTemporanei& temporanei, F passo) {
    std::string nuovo;
    if (!passo(lavoro, nuovo) || nuovo.empty() || nuovo == lavoro) return;
    temporanei.Aggiungi(nuovo);
    lavoro = nuovo;
}

class TEsportazione {
public:
    explicit TEsportazione(const TIngressiEsportaMidi& in) : in_(in) {}
    TEsitoEsportaMidi Esegui();

private:
    void RilevaEco(TCanaliInfoArray& lavoro);
    bool CanaleEscluso(int32_t canale) const;
    std::string FileCanale(int32_t canale);
    void UmanizzaCanale(std::string& lavoro, int32_t canale);
    void AggiungiCanale(int32_t canale, const std::string& file);
    void ScalaVolumi(TArrayEventi& eventi, int32_t canale) const;
    void BilanciaRuoli();
    void Scrivi();
    void RumoriCorde(const std::string& scritto, std::string& finale);

    const TIngressiEsportaMidi& in_;
    TFileTemporanei temporanei_;
    TEcoCanali eco_;
    TArrayEventi eventi_;
    uint16_t divisione_ = kDivisioneIniziale;
    int32_t esportati_ = 0;
};

void TEsportazione::RilevaEco(TCanaliInfoArray& lavoro) {
    if (in_.Scelta.EscludiMuti)
        for (int32_t c = 0; c < 16; ++c)
            if (Mutato(in_, c)) lavoro[static_cast<size_t>(c)].Usato = false;
    if (in_.Scelta.ImpostazioniForm)
        RilevaEcoStrumentiRaddoppiati(in_.Midi, lavoro, eco_.Pan, eco_.Guadagno, eco_.Sorgente, kDivisioneIniziale);
    else
        AzzeraEcoSfasato();
    const std::string rapporto = PrendiUltimoEcoSfasato();
    if (!rapporto.empty()) LogDiagnosi(rapporto);
}

bool TEsportazione::CanaleEscluso(int32_t canale) const {
    if (in_.Scelta.EscludiMuti && Mutato(in_, canale)) return true;
    // A NaN gain is no verdict of duplication: that channel stays.
    return in_.Scelta.ImpostazioniForm && eco_.Guadagno[static_cast<size_t>(canale)] <= 0.0;
}

void TEsportazione::UmanizzaCanale(std::string& lavoro, int32_t c) {
    const size_t i = static_cast<size_t>(c);
    const TImpostazioniGlobali& imp = in_.Impostazioni;
    if (in_.Scelta.Umanizzazione) {
        ImpostaSemeCanale(in_.Midi, c, nullptr);
        StatoMidiCorrector.RinforzoCassaSfz = 1.0;
        const bool sfz = BancoSfz(in_, c);
        Passo(lavoro, temporanei_, [&](const std::string& da, std::string& a) {
            return ApplicaUmanizzazioneMidi(da, a, c, c == kCanaleBatteria, in_.Canali[i].Programma, eco_.Pan[i],
                                            eco_.Sorgente[i], true, imp.UsaAntiMollaPiano, imp.SogliaAntiMollaPiano,
                                            sfz);
        });
    } else if (in_.Scelta.CorrezioniFamiglia && c != kCanaleBatteria) {
        Passo(lavoro, temporanei_,
              [](const std::string& da, std::string& a) { return CorreggiEspressioneFiati(da, a, false); });
    }
    if (!in_.Scelta.ImpostazioniForm) return;
    if (c == kCanaleBatteria) {
        StatoProteggiCanto().BatteriaSenzaRiverbero = in_.BatteriaSenzaRiverbero;
        if (in_.KitBatteria >= 0 || in_.BatteriaSenzaRiverbero) {
            std::string kit = lavoro;
            if (ApplicaKitBatteriaSuTemp(kit, in_.KitBatteria)) {
                temporanei_.Aggiungi(kit);
                lavoro = kit;
                LogDiagnosi("export MIDI, batteria: kit " + std::to_string(in_.KitBatteria) +
                            ", senza riverbero: " + (in_.BatteriaSenzaRiverbero ? "si" : "no"));
            }
        }
    } else if (imp.RespiroFiati) {
        const std::string seme = in_.Midi + std::to_string(c);
        Passo(lavoro, temporanei_,
              [&seme](const std::string& da, std::string& a) { return RespiroFiatiMidi(da, seme, a); });
    }
}

// The channel's file after its whole chain; "" when a step it cannot do without failed.
std::string TEsportazione::FileCanale(int32_t c) {
    std::string isolato;
    const bool isolata = IsolaCanaleMidi(in_.Midi, c, isolato);
    if (!isolato.empty()) temporanei_.Aggiungi(isolato);
    if (!isolata) return {};
    const int32_t trasposizione = in_.Scelta.ImpostazioniForm ? in_.Tonalita + 12 * OttavaGriglia(in_, c) : 0;
    std::string lavoro;
    const bool modificato = CreaMidiModificato(isolato, {}, trasposizione, lavoro, in_.Scelta.Umanizzazione);
    if (!lavoro.empty()) temporanei_.Aggiungi(lavoro);
    if (!modificato) return {};
    UmanizzaCanale(lavoro, c);
    return lavoro;
}

void TEsportazione::ScalaVolumi(TArrayEventi& eventi, int32_t c) const {
    const double g = eco_.Guadagno[static_cast<size_t>(c)] * VolumeGriglia(in_, c) / 100.0;
    // A gain of 0.99 or 1.01 keeps the values: 101 / 100.0 lies a hair beyond 1.01 in binary.
    if (!(std::abs(g - 1.0) > 0.01 + 1e-9)) return;
    bool trovato = false;
    for (TEventoMidi& e : eventi) {
        if (!e.DelCanale(c) || !e.EControllo(kVolume)) continue;
        e.Dato2 = Limita127(e.Dato2 * g);
        trovato = true;
    }
    if (trovato) return;
    eventi.push_back(EventoControllo(0, static_cast<uint8_t>(c), kVolume, Limita127(100.0 * g), -1));
}

void TEsportazione::AggiungiCanale(int32_t c, const std::string& file) {
    uint16_t divisione = 0;
    TArrayEventi letti;
    if (!LeggiTutteTracceMidi(file, divisione, letti)) return;
    if (esportati_ == 0) divisione_ = divisione != 0 ? divisione : kDivisioneIniziale;
    else if (divisione != divisione_) RiscalaTickEventi(letti, divisione, divisione_);
    // The song's tempo map, lyrics, markers and SysEx come from the first channel's file.
    const bool primo = esportati_ == 0;
    TArrayEventi tenuti;
    tenuti.reserve(letti.size());
    for (TEventoMidi& e : letti)
        if (!EFineTraccia(e) && (primo || e.EMessaggioCanale())) tenuti.push_back(std::move(e));
    if (in_.Scelta.ImpostazioniForm) ScalaVolumi(tenuti, c);
    eventi_ = primo ? std::move(tenuti) : FondiEventiMidi(eventi_, tenuti);
    ++esportati_;
}

void TEsportazione::BilanciaRuoli() {
    const TBilanciamentoEsporta& b = *in_.Bilanciamento;
    ApplicaBilanciamentoRuoliMidi(eventi_, divisione_, b.Curve, b.Mediane);
    LogDiagnosi("export MIDI: bilanciamento contestuale nel tempo scritto in CC7, approssimazione dipendente dal banco");
    for (int32_t c = 0; c < 16; ++c) {
        const double mediana = b.Mediane[static_cast<size_t>(c)];
        if (!(std::abs(mediana) > 0.01)) continue;
        char riga[160];
        std::snprintf(riga, sizeof riga, "export MIDI ch%d: mediana bilanciamento %.1f dB (curva per ruolo se disponibile)",
                      c + 1, mediana);
        LogDiagnosi(riga);
    }
}

void TEsportazione::RumoriCorde(const std::string& scritto, std::string& finale) {
    const std::string copia = NomeFileTempUnico("zor_export_corde_", ".mid");
    temporanei_.Aggiungi(copia);
    int32_t canale = -1;
    int32_t gesti = 0;
    std::string testo;
    const int32_t esito = AggiungiRumoriCorde(scritto, copia, canale, gesti, testo, false, 0);
    if (esito == 1 && platform::FileEsiste(copia)) {
        finale = copia;
        LogDiagnosi("export rumori corde: canale " + std::to_string(canale + 1) + ", " + std::to_string(gesti) +
                    " gesti");
    } else {
        LogDiagnosi("export rumori corde: " + testo);
    }
}

void TEsportazione::Scrivi() {
    TEventoMidi fine = EventoFineTraccia(0, INT32_MAX);
    for (const TEventoMidi& e : eventi_) fine.Tick = std::max(fine.Tick, e.Tick);
    eventi_.push_back(std::move(fine));
    const std::vector<uint8_t> byte = FileMidiFormatoZero(eventi_, divisione_);

    // The whole file first goes to the temporary folder; only a complete one replaces the
    // output, so a failed export leaves an earlier corrected MIDI as it was.
    const std::string scritto = NomeFileTempUnico("zor_export_", ".mid");
    temporanei_.Aggiungi(scritto);
    if (!ScriviUscitaPasso(scritto, byte)) throw std::runtime_error("Errore salvataggio MIDI corretto: " + scritto);

    std::string finale = scritto;
    if (in_.Scelta.Umanizzazione && StatoMidiCorrector.GruppiCorrezione.find('C') != std::string::npos)
        RumoriCorde(scritto, finale);
    std::string messaggio;
    if (!platform::SostituisciFileConFile(in_.Uscita, finale, messaggio))
        throw std::runtime_error(finale == scritto ? "Errore salvataggio MIDI corretto: " + messaggio
                                                   : "Errore salvataggio MIDI con rumori corde");
}

TEsitoEsportaMidi TEsportazione::Esegui() {
    TCanaliInfoArray lavoro = in_.Canali;
    RilevaEco(lavoro);
    for (int32_t c = 0; c < 16; ++c) {
        if (!in_.Canali[static_cast<size_t>(c)].Usato || CanaleEscluso(c)) continue;
        if (in_.Stato) in_.Stato("Esportazione MIDI: canale " + std::to_string(c + 1) + "...");
        CedeUI();
        const std::string file = FileCanale(c);
        if (!file.empty()) AggiungiCanale(c, file);
    }
    if (esportati_ == 0) {
        platform::MostraMessaggio("Nessun canale da esportare.");
        return TEsitoEsportaMidi::NessunCanale;
    }
    const int32_t mlive = RipristinaClockMLive(in_.Midi, divisione_, eventi_);
    if (mlive > 0)
        LogDiagnosi("export MIDI: conservati " + std::to_string(mlive) + " controller karaoke M-Live del canale dati");
    const std::string cori = StatoMidiProcessor.RecuperoCoriRapporto.Prendi();
    if (!cori.empty()) LogDiagnosi(cori);
    if (in_.Bilanciamento) BilanciaRuoli();
    Scrivi();
    if (in_.Stato) in_.Stato("MIDI corretto esportato.");
    platform::MostraMessaggio("MIDI corretto salvato:\n" + in_.Uscita);
    return TEsitoEsportaMidi::Scritto;
}

void ScriviIntero(std::vector<uint8_t>& uscita, uint32_t valore, int byte) {
    for (int i = byte - 1; i >= 0; --i) uscita.push_back(static_cast<uint8_t>(valore >> (8 * i)));
}

}  // namespace

std::string NomeMidiCorretto(const std::string& midi) {
    return std::string(PercorsoSenzaEstensione(midi)) + "_corretto.mid";
}

bool EsportaConBilanciamento(const TSceltaEsportaMidi& scelta, const TImpostazioniGlobali& impostazioni) {
    // Without the role rule the renders balance nothing, so a measuring run could never find a
    // balance to export: the song is exported as it is, as with the window settings off.
    return scelta.ImpostazioniForm && (impostazioni.BilanciaVolumi || impostazioni.LivellaStrumenti) &&
           RegolaVolumeAttiva('R');
}

std::vector<uint8_t> FileMidiFormatoZero(TArrayEventi& eventi, uint16_t divisione) {
    std::vector<uint8_t> corpo;
    ScriviTraccia(corpo, eventi);
    std::vector<uint8_t> file{'M', 'T', 'h', 'd'};
    ScriviIntero(file, 6, 4);
    ScriviIntero(file, 0, 2);
    ScriviIntero(file, 1, 2);
    ScriviIntero(file, divisione, 2);
    for (const char c : {'M', 'T', 'r', 'k'}) file.push_back(static_cast<uint8_t>(c));
    ScriviIntero(file, static_cast<uint32_t>(corpo.size()), 4);
    for (const uint8_t b : corpo) file.push_back(b);
    return file;
}

TEsitoEsportaMidi EsportaMidiCorretto(const TIngressiEsportaMidi& ingressi) {
    StatoMidiCorrector.GuidaMutata = ingressi.Muto1 - 1;
    StatoMidiCorrector.GuidaMutata2 = ingressi.Muto2 - 1;
    TEsportazione esportazione(ingressi);
    return esportazione.Esegui();
}
