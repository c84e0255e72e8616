#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The "Regole audio" dialog without its widgets: which boxes are ticked and usable, the
// remembered volume-rule letters, and what the dialog hands back on OK. The dialog copies
// its boxes in before every handler and shows the result afterwards.

inline constexpr std::string_view kLettereFamiglie = "FAVMBCPRGYKXZ";
inline constexpr std::string_view kLettereRegole = "BDSHFAPMTEGICRWYQ";
// The family rules that work only on a humanised MIDI (all but Y and K).
inline constexpr std::string_view kFamiglieUmanizzate = "FAVMBCPRGXZ";

// The values the dialog edits, in the order of its callers' arguments.
struct TValoriRegoleAudio {
    std::string CorrezioniFamiglia;  // "-" none
    int32_t EcoFiati = 0;            // 0 keep, 1 attenuate, 2 remove
    int32_t EcoSfasato = 0;
    bool RaddoppiSimultanei = false;
    bool LivelloPianoforti = false;
    bool BilanciaVolumi = false;
    bool LivellaStrumenti = false;
    bool Umanizzazione = false;
    std::string RegoleVolume;  // "*" every rule but Q, "-" none

    friend bool operator==(const TValoriRegoleAudio&, const TValoriRegoleAudio&) = default;
};

struct TRegoleAudio {
    bool Umanizzazione = false;
    std::array<bool, kLettereFamiglie.size()> Famiglie{};  // in the order of kLettereFamiglie
    int32_t Eco = 0;                                       // the chosen echo mode
    bool RaddoppiSimultanei = false;
    bool LivelloPianoforti = false;
    bool BilanciaVolumi = false;  // the balance master
    bool LivellaStrumenti = false;  // the level master
    std::array<bool, kLettereRegole.size()> Regole{};          // ticked, in the order of kLettereRegole
    std::array<bool, kLettereRegole.size()> RegoleAbilitate{};  // usable
    std::string RegoleMemorizzate;  // the user's rule choice, kept while a rule is not usable
};

// The boxes as the dialog opens on the values (availability included).
TRegoleAudio AperturaRegoleAudio(const TValoriRegoleAudio& valori);

// The usable rule boxes' states into the remembered letters; the others' letters stay.
void MemorizzaRegoleVisibili(TRegoleAudio& r);
// Which rule boxes are usable now, each ticked when usable and remembered.
void AggiornaDisponibilitaRegole(TRegoleAudio& r);

// The handlers, run after the clicked box has changed.
void RegolaChange(TRegoleAudio& r);
void MasterChange(TRegoleAudio& r, bool bilancia);  // bilancia: the balance master was clicked
void FamClick(TRegoleAudio& r, size_t famiglia);
void UmanClick(TRegoleAudio& r);
void SelezionaTutto(TRegoleAudio& r);
void DeselezionaTutto(TRegoleAudio& r);

// The values OK hands back (the remembered letters updated first).
TValoriRegoleAudio RisultatoRegoleAudio(TRegoleAudio& r);
