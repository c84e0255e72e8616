#include "pipeline/preparazione_canale.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "analysis/midi_protetto.h"
#include "analysis/stato_proteggi_canto.h"
#include "soundfonts/sf2_preset.h"
#include "balance/ruoli_mappa.h"
#include "midi/evento_midi.h"
#include "midi/guadagni_griglia.h"
#include "midi/stato_midi.h"
#include "pipeline/griglia_canali.h"
#include "platform/casuale.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/nomi_percorso.h"
#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kRigaPrimoCanale = 2;

// The signature of the last SFZ-engine warning shown in this run.
std::string UltimoAvvisoSfzSf2;

// The extension of the file-name part compared without regard to case (".sfz", ".sf2").
bool HaEstensione(const std::string& percorso, const char* estensione) {
    return MinuscoleAscii(EstensioneInPercorso(percorso)) == estensione;
}

// Another spelling of the same file, or a link to it, is the same bank.
bool StessoBanco(const std::string& a, const std::string& b) {
    std::error_code ec;
    return a == b || fs::equivalent(a, b, ec);
}

bool MutoInGriglia(const TTestiGriglia& griglia, int32_t riga) {
    return griglia.Colonne > kColonnaMuto && griglia.Cella(kColonnaMuto, riga) == "Si";
}

// The grid's active, unmuted channels (1-based, joined by ", ") whose bank is an .sfz.
std::string CanaliSfzAttivi(const TTestiGriglia& griglia) {
    std::string elenco;
    const int32_t ultima = std::min<int32_t>(kRigaPrimoCanale + 15, static_cast<int32_t>(griglia.Righe.size()) - 1);
    for (int32_t riga = kRigaPrimoCanale; riga <= ultima; ++riga) {
        if (!HaEstensione(Rifilato(griglia.Cella(kColonnaBanco, riga)), ".sfz")) continue;
        if (griglia.Cella(kColonnaStato, riga).rfind("Attivo", 0) != 0 || MutoInGriglia(griglia, riga)) continue;
        if (!elenco.empty()) elenco += ", ";
        elenco += std::to_string(riga - 1);
    }
    return elenco;
}

// 31-bit hash of the file-name part, so the same song renders alike from any folder.
uint32_t HashNomeFile(const std::string& midi) {
    uint32_t h = 17;
    for (const unsigned char b : NomeInPercorso(midi)) h = (h * 31U + b) & 0x7FFFFFFFU;
    return h;
}

// An SFZ drum kit played by sfizz_render needs a firmer kick than the SoundFont kits.
double RinforzoCassa(const TFinestraCanali* finestra) {
    if (finestra == nullptr || !finestra->Motore || finestra->Griglia == nullptr) return 1.0;
    const TTestiGriglia& griglia = *finestra->Griglia;
    const int32_t rigaBatteria = kRigaPrimoCanale + kCanaleBatteria;
    if (*finestra->Motore != 2 || static_cast<int32_t>(griglia.Righe.size()) <= rigaBatteria) return 1.0;
    return HaEstensione(Rifilato(griglia.Cella(kColonnaBanco, rigaBatteria)), ".sfz") ? 1.35 : 1.0;
}

}  // namespace

bool CanaleMutato(int32_t canale, int32_t muto1, int32_t muto2, const TTestiGriglia* griglia) {
    if ((muto1 > 0 && muto1 == canale + 1) || (muto2 > 0 && muto2 == canale + 1)) return true;
    return griglia != nullptr && MutoInGriglia(*griglia, canale + kRigaPrimoCanale);
}

int32_t EscludiBatteriaDalMix(std::vector<std::string>& stem, int32_t muto1, int32_t muto2,
                              const TTestiGriglia* griglia) {
    if (!CanaleMutato(kCanaleBatteria, muto1, muto2, griglia)) return 0;
    int32_t tolti = 0;
    for (size_t i = stem.size(); i-- > 0;) {
        if (MinuscoleAscii(NomeInPercorso(stem[i])).find("_ch10.wav") == std::string::npos) continue;
        std::error_code ec;
        fs::remove(stem[i], ec);
        stem.erase(stem.begin() + static_cast<std::ptrdiff_t>(i));
        ++tolti;
        LogDiagnosi("batteria esclusa dal mix: resa solo come ancora di misura (100% per Q e regole di volume), "
                    "tolta prima del mixaggio");
    }
    return tolti;
}

void AvvisaSfzConMotoreSf2(const TTestiGriglia* griglia, int32_t motore, const std::string& chiaveBrano) {
    if (motore == 2 || griglia == nullptr || griglia->Colonne <= 3) return;
    const std::string elenco = CanaliSfzAttivi(*griglia);
    if (elenco.empty()) return;
    const std::string firma = chiaveBrano + "|" + std::to_string(motore) + "|" + elenco;
    if (firma == UltimoAvvisoSfzSf2) return;
    UltimoAvvisoSfzSf2 = firma;
    platform::MostraMessaggio("Canali " + elenco +
                              ": hanno un file .sfz nella griglia, ma il motore scelto legge solo SoundFont .sf2.\n"
                              "Questi canali suoneranno con il SoundFont globale (.sf2).\n"
                              "Per usare i file .sfz scegli il motore \"HigherQuality sfz\".");
}

void ImpostaSemeCanale(const std::string& midi, int32_t canale, const TFinestraCanali* finestra) {
    platform::ImpostaSeme(static_cast<uint32_t>(canale) * 7919U + HashNomeFile(midi));
    if (canale == kCanaleBatteria) StatoMidiCorrector.RinforzoCassaSfz = RinforzoCassa(finestra);
}

std::string Sf2CanaleSuonabile(const std::string& bancoCella, const std::string& sf2Globale, int32_t canale,
                               int32_t programma) {
    if (canale == kCanaleBatteria || programma < 0 || programma > 127) return bancoCella;
    if (!HaEstensione(bancoCella, ".sf2") || !platform::FileEsiste(bancoCella) || !platform::FileEsiste(sf2Globale)) return bancoCella;
    if (StessoBanco(bancoCella, sf2Globale)) return bancoCella;
    // An unreadable cell bank (-1) keeps the cell: the render will say what is wrong with it.
    if (Sf2HaPreset(bancoCella, 0, programma) == 0 && Sf2HaPreset(bancoCella, 0, 0) == 0) return sf2Globale;
    return bancoCella;
}

void ForzaPresetSf2Canale(std::string& midiTemp, const std::string& banco, int32_t canale) {
    if (canale == kCanaleBatteria || !HaEstensione(banco, ".sf2") || !platform::FileEsiste(midiTemp)) return;
    int32_t bancoPreset = 0;
    int32_t programma = 0;
    if (!Sf2PresetUnico(banco, bancoPreset, programma)) return;
    std::string forzato;
    if (!ForzaProgrammaCanale(midiTemp, canale, bancoPreset, programma, forzato)) return;
    std::error_code ec;
    fs::remove(midiTemp, ec);
    midiTemp = forzato;
}

void ApplicaSceltaBatteria(std::optional<int32_t> kit, std::optional<bool> secca) {
    if (kit) StatoProteggiCanto().KitBatteriaGlobale = *kit;
    if (secca) StatoProteggiCanto().BatteriaSenzaRiverbero = *secca;
}

std::string PreparaProteggiCantoCanale(const std::string& midi, bool proteggi, int32_t guida,
                                       const TFinestraCanali* finestra) {
    ImpostaSorgenteRuoli(midi);
    if (finestra != nullptr) ApplicaSceltaBatteria(finestra->KitBatteria, finestra->BatteriaSenzaRiverbero);
    std::string messaggio;
    std::string sorgente = MidiProtettoPerCanali(midi, proteggi, guida, messaggio);
    if (!messaggio.empty()) LogDiagnosi("proteggi il canto (canali separati): " + messaggio);
    return sorgente;
}
