#include "transcription/impostazioni_audio_midi.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "lyrics/testo_base.h"
#include "platform/cartelle_sistema.h"
#include "platform/file_ini.h"
#include "platform/file_semplici.h"
#include "platform/md5.h"
#include "platform/testo_ascii.h"
#include "services/lingua_avvio.h"

namespace {

constexpr const char* kGenerale = "Generale";
constexpr const char* kDestinazioni = "DestinazioniAudio";
constexpr const char* kStima = "StimaNotarel";
constexpr const char* kVelocita = "SecondiPerSecondoAudio";

constexpr std::array<const char*, kNumCorrezioniMidi> kChiaviCorrezioni = {
    "CorrezioneMidiPulizia",    "CorrezioneMidiFamiglie",     "CorrezioneMidiGroove",
    "CorrezioneMidiBatteria",   "CorrezioneMidiSmussaCC",     "CorrezioneMidiPiano",
    "CorrezioneMidiRespiroFiati", "CorrezioneMidiRaddoppio", "CorrezioneMidiCoriArchi"};

int32_t Limita(int32_t valore, int32_t voci) { return std::clamp(valore, 0, std::max(voci, 1) - 1); }

// `predefinite` gives the values of missing keys; the indexes are clamped to the lists.
void LeggiVarianti(const platform::FileIni& ini, const std::string& sezione, const TOpzioniVarianti& predefinite,
                   const TVociVarianti& voci, TOpzioniVarianti& varianti) {
    varianti.UsaStileVarianteMidi = ini.ReadBool(sezione, "UsaStileVarianteMidi", predefinite.UsaStileVarianteMidi);
    varianti.UsaMandataRiverberoMidi =
        ini.ReadBool(sezione, "UsaMandataRiverberoMidi", predefinite.UsaMandataRiverberoMidi);
    varianti.UsaKitBatteriaMidi = ini.ReadBool(sezione, "UsaKitBatteriaMidi", predefinite.UsaKitBatteriaMidi);
    varianti.StileVarianteMidi =
        Limita(ini.ReadInteger(sezione, "StileVarianteMidi", predefinite.StileVarianteMidi), voci.Stili);
    varianti.MandataRiverberoMidi =
        Limita(ini.ReadInteger(sezione, "MandataRiverberoMidi", predefinite.MandataRiverberoMidi), voci.Mandate);
    varianti.KitBatteriaMidi = Limita(ini.ReadInteger(sezione, "KitBatteriaMidi", predefinite.KitBatteriaMidi), voci.Kit);
    for (size_t i = 0; i < kNumCorrezioniMidi; ++i) {
        varianti.Correzioni[i] = ini.ReadBool(sezione, kChiaviCorrezioni[i], predefinite.Correzioni[i]);
    }
}

void ScriviVarianti(platform::FileIni& ini, const std::string& sezione, const TOpzioniVarianti& varianti) {
    ini.WriteBool(sezione, "UsaStileVarianteMidi", varianti.UsaStileVarianteMidi);
    ini.WriteBool(sezione, "UsaMandataRiverberoMidi", varianti.UsaMandataRiverberoMidi);
    ini.WriteBool(sezione, "UsaKitBatteriaMidi", varianti.UsaKitBatteriaMidi);
    ini.WriteInteger(sezione, "StileVarianteMidi", varianti.StileVarianteMidi);
    ini.WriteInteger(sezione, "MandataRiverberoMidi", varianti.MandataRiverberoMidi);
    ini.WriteInteger(sezione, "KitBatteriaMidi", varianti.KitBatteriaMidi);
    for (size_t i = 0; i < kNumCorrezioniMidi; ++i) ini.WriteBool(sezione, kChiaviCorrezioni[i], varianti.Correzioni[i]);
}

void LeggiSePresente(const platform::FileIni& ini, const std::string& sezione, const char* chiave, bool& valore) {
    if (ini.ValueExists(sezione, chiave)) valore = ini.ReadBool(sezione, chiave, valore);
}

// Loads, lets `scrivi` change and saves the file, its folder made first. False, with the
// reason, on any failure.
template <typename Scrivi>
bool AggiornaIni(const std::string& percorsoIni, Scrivi scrivi, std::string& messaggio) {
    try {
        std::error_code ec;
        const std::filesystem::path cartella = std::filesystem::path(percorsoIni).parent_path();
        if (!cartella.empty()) std::filesystem::create_directories(cartella, ec);
        platform::FileIni ini(percorsoIni);
        scrivi(ini);
        return ini.UpdateFile(messaggio);
    } catch (const std::exception& e) {
        messaggio = e.what();
        return false;
    }
}

bool CaricaIni(const std::string& percorsoIni, platform::FileIni& ini) {
    if (!platform::FileEsiste(percorsoIni)) return false;
    try {
        ini = platform::FileIni(percorsoIni);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string N(int32_t canale) { return std::to_string(canale); }

}  // namespace

std::string PercorsoIniAudioMidi() { return platform::CartellaHome() + "/tobrisa_audio_midi.ini"; }

std::string ChiaveBrano(const std::string& percorso) {
    return "Audio_" + platform::Md5DiTesto(platform::PercorsoCompleto(percorso));
}

std::string SezioneBrano(const std::string& percorso) {
    return "Brano_" + platform::Md5DiTesto(platform::PercorsoCompleto(percorso));
}

std::string LeggiDestinazioneMidi(const std::string& percorsoIni, const std::string& percorsoAudio) {
    platform::FileIni ini;
    if (percorsoIni.empty() || percorsoAudio.empty() || !CaricaIni(percorsoIni, ini)) return "";
    const std::string valore = Rifilato(ini.ReadString(kDestinazioni, ChiaveBrano(percorsoAudio), ""));
    if (valore.empty() || EstensioneMinuscola(valore) != ".mid") return "";
    return platform::PercorsoCompleto(valore);
}

void ScriviDestinazioneMidi(const std::string& percorsoIni, const std::string& percorsoAudio,
                            const std::string& percorsoMidi) {
    if (percorsoIni.empty() || percorsoAudio.empty() || percorsoMidi.empty()) return;
    std::string ignorato;
    AggiornaIni(
        percorsoIni,
        [&](platform::FileIni& ini) {
            ini.WriteString(kDestinazioni, ChiaveBrano(percorsoAudio), platform::PercorsoCompleto(percorsoMidi));
        },
        ignorato);
}

double LeggiVelocitaNotarel(const std::string& percorsoIni) {
    platform::FileIni ini;
    if (percorsoIni.empty() || !CaricaIni(percorsoIni, ini)) return 0;
    const double velocita = ini.ReadFloat(kStima, kVelocita, 0);
    return velocita > 0 ? velocita : 0;
}

void ScriviVelocitaNotarel(const std::string& percorsoIni, double velocita) {
    if (percorsoIni.empty() || !(velocita > 0)) return;
    std::string ignorato;
    AggiornaIni(percorsoIni, [&](platform::FileIni& ini) { ini.WriteFloat(kStima, kVelocita, velocita); }, ignorato);
}

bool CaricaImpostazioniGenerali(const std::string& percorsoIni, TImpostazioniGenerali& impostazioni,
                                const TVociVarianti& voci) {
    platform::FileIni ini;
    if (!CaricaIni(percorsoIni, ini)) return false;
    if (ini.ValueExists(kGenerale, "SoundFontPath")) impostazioni.SoundFontPath = ini.ReadString(kGenerale, "SoundFontPath", "");
    LeggiSePresente(ini, kGenerale, "UsaSoundFont", impostazioni.UsaSoundFont);
    TOpzioniVarianti predefinite = impostazioni.Varianti;  // the indexes keep their current value
    predefinite.UsaStileVarianteMidi = predefinite.UsaMandataRiverberoMidi = predefinite.UsaKitBatteriaMidi = true;
    predefinite.Correzioni.fill(true);
    LeggiVarianti(ini, kGenerale, predefinite, voci, impostazioni.Varianti);
    return true;
}

bool SalvaImpostazioniGenerali(const std::string& percorsoIni, const TImpostazioniGenerali& impostazioni,
                               std::string& stato) {
    if (percorsoIni.empty()) return true;
    std::string messaggio;
    const bool ok = AggiornaIni(
        percorsoIni,
        [&](platform::FileIni& ini) {
            ini.WriteString(kGenerale, "SoundFontPath", Rifilato(impostazioni.SoundFontPath));
            ini.WriteBool(kGenerale, "UsaSoundFont", impostazioni.UsaSoundFont);
            ScriviVarianti(ini, kGenerale, impostazioni.Varianti);
        },
        messaggio);
    if (!ok) {
        stato = TestoLingua("Non è stato possibile salvare le impostazioni generali: ",
                            "Could not save general settings: ") + messaggio;
    }
    return ok;
}

bool CaricaImpostazioniBrano(const std::string& percorsoIni, const std::string& percorsoMidi,
                             TImpostazioniBrano& impostazioni, const TVociVarianti& voci) {
    platform::FileIni ini;
    if (percorsoMidi.empty() || !CaricaIni(percorsoIni, ini)) return false;
    const std::string sezione = SezioneBrano(percorsoMidi);
    LeggiSePresente(ini, sezione, "EscludiCanali", impostazioni.EscludiCanali);
    LeggiSePresente(ini, sezione, "VolumeMidi", impostazioni.VolumeMidi);
    LeggiSePresente(ini, sezione, "TonalitaMidi", impostazioni.TonalitaMidi);
    LeggiSePresente(ini, sezione, "ProgrammaGM", impostazioni.ProgrammaGM);
    const TOpzioniVarianti attuali = impostazioni.Varianti;
    LeggiVarianti(ini, sezione, attuali, voci, impostazioni.Varianti);
    for (TCanaleBrano& c : impostazioni.Canali) {
        c.Incluso = ini.ReadBool(sezione, "Canale_" + N(c.Canale), true);
        c.Volume = ini.ReadInteger(sezione, "VolumeCanale_" + N(c.Canale), c.Volume);
        c.Trasposizione = std::clamp(ini.ReadInteger(sezione, "TrasposizioneCanale_" + N(c.Canale), c.Trasposizione), -12, 12);
        c.Programma = ini.ReadInteger(sezione, "ProgrammaCanale_" + N(c.Canale), c.Programma);
    }
    return true;
}

bool SalvaImpostazioniBrano(const std::string& percorsoIni, const std::string& percorsoMidi,
                            const TImpostazioniBrano& impostazioni, std::string& stato) {
    const std::string midi = Rifilato(percorsoMidi);
    if (midi.empty() || percorsoIni.empty()) return true;
    std::string messaggio;
    const bool ok = AggiornaIni(
        percorsoIni,
        [&](platform::FileIni& ini) {
            const std::string sezione = SezioneBrano(midi);
            ini.WriteString(sezione, "PercorsoMidi", platform::PercorsoCompleto(midi));
            ini.WriteBool(sezione, "EscludiCanali", impostazioni.EscludiCanali);
            ini.WriteBool(sezione, "VolumeMidi", impostazioni.VolumeMidi);
            ini.WriteBool(sezione, "TonalitaMidi", impostazioni.TonalitaMidi);
            ini.WriteBool(sezione, "ProgrammaGM", impostazioni.ProgrammaGM);
            ScriviVarianti(ini, sezione, impostazioni.Varianti);
            for (const TCanaleBrano& c : impostazioni.Canali) {
                ini.WriteBool(sezione, "Canale_" + N(c.Canale), c.Incluso);
                ini.WriteInteger(sezione, "VolumeCanale_" + N(c.Canale), c.Volume);
                ini.WriteInteger(sezione, "TrasposizioneCanale_" + N(c.Canale), c.Trasposizione);
                ini.WriteInteger(sezione, "ProgrammaCanale_" + N(c.Canale), c.Programma);
            }
        },
        messaggio);
    if (!ok) {
        stato = TestoLingua("Non è stato possibile salvare le impostazioni del brano: ", "Could not save song settings: ") +
                messaggio;
    }
    return ok;
}
