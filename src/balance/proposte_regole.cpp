/*
 * Reads a song's MIDI once and derives from it which volume rules to propose and why. The events
 * are first reduced to a note count, a program and a first entry time per channel; the channels
 * are then grouped into instrument families by program, and each family found adds its explanation
 * lines and, where still absent, its letters. The guitar count is also left in the shared
 * StatoRegoleVolume.
 */
#include "balance/proposte_regole.h"

#include <algorithm>
#include <array>

#include "balance/regole_volume.h"
#include "midi/mappa_tempo.h"
#include "midi/traccia_midi.h"
#include "platform/formato_numeri.h"

namespace {

constexpr int32_t kNoteMinimeCanale = 10;
constexpr int32_t kNoteMinimeBatteria = 20;
// Stands for "never enters". It is far beyond any real time in seconds, so std::min replaces it
// with the first entry found.
constexpr double kNessunIngresso = 1e9;

struct TCanaleProposta {
    int32_t Note = 0;
    int32_t Programma = -1;  // first program change, -1 until one is met
    double PrimaNota = kNessunIngresso;
};

// One family of channels counted for the proposal, with its earliest entry.
struct TFamigliaProposta {
    int32_t Canali = 0;
    double PrimoIngresso = kNessunIngresso;

    // PrimoIngresso becomes the earliest entry of the family: channels entering at 12 s and 4 s
    // give 4.
    void Aggiungi(const TCanaleProposta& c) {
        ++Canali;
        PrimoIngresso = std::min(PrimoIngresso, c.PrimaNota);
    }
};

bool Tra(int32_t valore, int32_t minimo, int32_t massimo) { return valore >= minimo && valore <= massimo; }

const char* Canali(int32_t n) { return n == 1 ? "canale" : "canali"; }

std::string Secondi(double s) { return platform::FormatFloat("0", s); }

}  // namespace

bool ProponiRegoleVolumeMidi(const std::string& nomeFile, std::string& lettere, std::vector<std::string>* righe,
                             uint16_t mascheraMuti) {
    // The letters and the guitar count are reset before the first return, so a failed call leaves
    // no result of an earlier song behind. The lines are handed over only on success.
    lettere.clear();
    StatoRegoleVolume.UltimoNumChitarre = 0;
    if (nomeFile.empty()) return false;
    uint16_t divisione = 480;
    TArrayEventi eventi;
    if (!LeggiTutteTracceMidiOrdinate(nomeFile, divisione, eventi) || eventi.empty()) return false;

    TMappaTempo mappa;
    AggiungiTempi(mappa, eventi, TPayloadTempo::ptAlmenoTre);
    // Entry times are needed in seconds, so the tempo map has to be complete before the notes are
    // scanned.
    const TSecondiTempo tempi =
        SecondiTempo(mappa, divisione, TTempoNullo::tnScritto, TOrdineDivisioni::odDivisionePoiMilione);

    std::array<TCanaleProposta, 16> canali{};
    for (const TEventoMidi& e : eventi) {
        if (!e.EMessaggioCanale()) continue;
        TCanaleProposta& c = canali[e.Canale];
        // Only the first program change counts; a channel that switches instrument later keeps its
        // first family.
        if (e.Tipo == 0xC0 && c.Programma < 0) c.Programma = e.Dato1;
        if (e.ENotaOn()) {
            ++c.Note;
            c.PrimaNota = std::min(c.PrimaNota, SecondiAlTick(tempi, e.Tick));
        }
    }

    const TCanaleProposta& batteria = canali[kCanaleBatteria];
    // Drums with fewer than 20 notes are treated as absent, so a few stray hits do not count as
    // the drum entry.
    const double ingressoBatteria = batteria.Note >= kNoteMinimeBatteria ? batteria.PrimaNota : kNessunIngresso;
    int32_t melodici = 0;
    TFamigliaProposta archi, pianoforti, fiati, chitarre, bassi;
    for (int32_t n = 0; n < 16; ++n) {
        const TCanaleProposta& c = canali[n];
        // A mask of 0x0005 leaves out channels 0 and 2. The mask is tested only here, so muting
        // the drum channel does not change ingressoBatteria.
        if (n == kCanaleBatteria || c.Note < kNoteMinimeCanale || ((mascheraMuti >> n) & 1u) != 0) continue;
        ++melodici;
        // A channel without a program change is taken as program 0 and joins the pianos. The
        // ranges below do not overlap, so a channel joins at most one family; program 10 joins
        // none but still counts as melodic.
        const int32_t programma = std::max(c.Programma, 0);
        if (Tra(programma, 40, 55) || Tra(programma, 88, 95)) archi.Aggiungi(c);
        if (Tra(programma, 0, 7)) pianoforti.Aggiungi(c);
        if (Tra(programma, 56, 87)) fiati.Aggiungi(c);
        if (Tra(programma, 24, 31)) chitarre.Aggiungi(c);
        if (Tra(programma, 32, 39)) bassi.Aggiungi(c);
    }
    StatoRegoleVolume.UltimoNumChitarre = chitarre.Canali;
    if (melodici == 0) return false;

    std::vector<std::string> testo;
    lettere = "RQWYSHTBPFGC";
    testo.push_back(
        "Base (sempre consigliate): R0, Q0, W0, Y0, S0, H0, T0, B0, P0, F0, G0, C0 - bilanciamento iniziale, picchi, "
        "cali audio, piatti, accompagnamenti, ruoli, solisti e chitarre; Livella Strumenti attiva");
    testo.emplace_back();
    testo.emplace_back("Specifiche per questo brano:");
    const auto proponi = [&](char lettera, const std::string& spiegazione) {
        if (lettere.find(lettera) == std::string::npos) lettere += lettera;
        testo.push_back(std::string(1, lettera) + "0: " + spiegazione);
    };
    if (bassi.Canali > 0) proponi('B', "basso presente: decisione di base per ruolo");
    if (archi.Canali > 0)
        proponi('P', "archi/pad su " + std::to_string(archi.Canali) + " " + Canali(archi.Canali) + " (il primo a " +
                         Secondi(archi.PrimoIngresso) + " s): restano sotto la batteria");
    // A piano entering at 2 s with drums at 12 s is 10 s ahead and brings A and D; with drums at 9
    // s the lead is 7 s and brings neither. Without usable drums the condition holds for every
    // piano.
    if (pianoforti.Canali > 0 &&
        (ingressoBatteria - pianoforti.PrimoIngresso > 8.0 || ingressoBatteria > 1e8)) {
        proponi('A', "pianoforte che apre a " + Secondi(pianoforti.PrimoIngresso) +
                         " s prima della batteria: sostiene la parte armonica isolata");
        proponi('D', "riduce lo scarto del primo piano");
    }
    if (fiati.Canali > 0) {
        proponi('G', std::to_string(fiati.Canali) + " " + Canali(fiati.Canali) +
                         " di fiati/synth solisti: correzione della frase solista");
        proponi('I', "solisti lunghi incerti: tetto sul volume");
        proponi('F', "fascia accompagnamento/incerto per i solisti");
    }
    if (chitarre.Canali > 0)
        proponi('C', std::to_string(chitarre.Canali) + " " + Canali(chitarre.Canali) +
                         " di chitarra: offset stabile per frase");
    // This works only after all the proposals: if the heading is still the last line, no family
    // added anything.
    if (testo.back() == "Specifiche per questo brano:")
        testo.emplace_back("(nessuna regola particolare: bastano quelle di base)");
    // The lines are moved out, so testo must not be used after this point; a null righe means the
    // caller wants only the letters.
    if (righe != nullptr) *righe = std::move(testo);
    return true;
}
