#include "pipeline/versione_stile.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/file_ini.h"
#include "platform/file_semplici.h"
#include "platform/testo_ascii.h"
#include "services/sidecar.h"
#include "settings/famiglie_banchi.h"
#include "styles/timbro_adatto.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kKitSpazzole = 40;

std::string NomeFile(const std::string& percorso) { return fs::path(percorso).filename().string(); }

fs::path Canonico(const fs::path& percorso) {
    std::error_code ec;
    const fs::path canonico = fs::weakly_canonical(percorso, ec);
    return ec ? percorso.lexically_normal() : canonico;
}

// An existing MIDI or KAR file in whose song folder the song lies.
bool OrigineValida(const std::string& midi, const std::string& origine) {
    if (!platform::FileEsiste(origine)) return false;
    const std::string estensione = EstensioneMinuscola(origine);
    if (estensione != ".mid" && estensione != ".midi" && estensione != ".kar") return false;
    const fs::path cartella = Canonico(fs::path(CartellaFilesDelMidi(origine)).parent_path());
    return Canonico(fs::path(midi)).parent_path() == cartella;
}

void ScriviArrangiamento(platform::FileIni& ini, const TVersioneStile& v) {
    ini.EraseSection("StileUltimo");
    ini.EraseSection("Arrangiamento");
    if (v.RockBlues) {
        ini.WriteString("Arrangiamento", "Origine", v.Sorgente);
        ini.WriteString("Arrangiamento", "Tipo", "RockBlues");
        ini.WriteBool("Arrangiamento", "BatteriaAsciutta", v.BatteriaAsciutta);
        ini.WriteBool("Arrangiamento", "EquilibraCorpo", v.EquilibraCorpo);
        ini.WriteInteger("Canali", "GrigliaSalvata", 1);
    } else if (v.Scelta.Arrangiamento) {
        ini.WriteString("Arrangiamento", "Origine", v.Sorgente);
        ini.WriteString("Arrangiamento", "Tipo", "DiscoFunk");
        ini.WriteInteger("Arrangiamento", "EquilibraCorpo", 1);
    }
}

const char* NonAdatto(int32_t programma) {
    if (programma == 32) return " non e' un basso acustico, ";
    if (programma == 26 || programma == 27) return " non e' una chitarra elettrica pulita, ";
    return " non e' una chitarra acustica, ";
}

// The family bank of a forced program, checked for guitars and the acoustic bass; "" none.
std::string BancoFamiglia(const TVersioneStile& v, int32_t n, int32_t programma, const TSoundFontFamiglieArray& sfz,
                          const TSoundFontFamiglieArray& sf2, std::string& elenco) {
    const int32_t famiglia = FamigliaSfDaCanale(n - 1, programma);
    std::string candidato;
    if (famiglia >= 0 && famiglia < kNumeroFamiglieSf)
        candidato = v.MotoreSfz ? sfz[static_cast<size_t>(famiglia)] : sf2[static_cast<size_t>(famiglia)];
    if (!platform::FileEsiste(candidato)) candidato.clear();
    if (candidato.empty()) return {};
    const bool timbro = (programma >= 24 && programma <= 27) || programma == 32;
    std::string riga = "- Canale " + std::to_string(n) + ": " + NomeFile(candidato);
    if (timbro && !SFAdattoAlTimbro(candidato, programma)) {
        riga += NonAdatto(programma);
        if (!v.MotoreSfz && platform::FileEsiste(v.SoundFont)) {
            candidato = v.SoundFont;
            riga += "uso il SoundFont globale (" + NomeFile(candidato) + ")";
        } else {
            candidato.clear();
            riga += "canale lasciato senza SoundFont (scegline uno nella griglia)";
        }
    }
    elenco += riga + "\n";
    return candidato;
}

}  // namespace

TOrigineVersione OrigineVersione(const std::string& midi) {
    TOrigineVersione o;
    std::string origine;
    LeggiStileIni(PercorsoSidecar(midi), "Stile", o.Scelta, origine);
    if (o.Scelta.Stile >= 0 && OrigineValida(midi, origine)) {
        o.Origine = origine;
        o.DaStile = true;
        return o;
    }
    if (!SidecarEsiste(midi)) return o;
    origine = platform::FileIni(PercorsoSidecar(midi)).ReadString("Arrangiamento", "Origine", "");
    if (OrigineValida(midi, origine)) o.Origine = origine;
    return o;
}

std::string NomeVersioneStile(const std::string& sorgente, int32_t stile) {
    if (stile < 0 || stile >= kNumeroStili) return {};
    return CartellaFilesDelMidi(sorgente) + BaseNomeMidi(sorgente) + "_" + CatalogoStili[static_cast<size_t>(stile)].Tag +
           ".mid";
}

std::string ScriviImpostazioniVersione(const TVersioneStile& v) {
    const std::string file = PercorsoSidecar(v.Destinazione);
    const std::string fileSorgente = PercorsoSidecar(v.Sorgente);
    fs::create_directories(fs::path(file).parent_path());
    platform::Elimina(file);
    if (platform::FileEsiste(fileSorgente)) fs::copy_file(fileSorgente, file);

    TSoundFontFamiglieArray sfz, sf2;
    TFamAttivoArray attivi{};
    CaricaFamiglieSfDoppie(v.PercorsoIni, sfz, sf2, attivi);

    platform::FileIni ini(file);
    ScriviArrangiamento(ini, v);
    std::string elenco;
    for (int32_t n = 1; n <= 16; ++n) {
        const size_t i = static_cast<size_t>(n - 1);
        const std::string chiave = std::to_string(n);
        if (v.RockBlues && v.ProgrammiRock[i] >= 0) {
            ini.WriteString("Canali", chiave, v.SoundFontRock);
            ini.WriteInteger("Arrangiamento", "Programma" + chiave, v.ProgrammiRock[i]);
            elenco += "- Ch" + chiave + ": " + NomeFile(v.SoundFontRock) + "\n";
        } else if (n == 10 && v.Programmi[i] >= 0) {
            ini.WriteString("Canali", chiave, v.SoundFont);
            elenco += "- Canale 10: kit a spazzole di " + NomeFile(v.SoundFont) + "\n";
        } else if (v.Programmi[i] >= 0) {
            const std::string banco = BancoFamiglia(v, n, v.Programmi[i], sfz, sf2, elenco);
            if (!banco.empty()) ini.WriteString("Canali", chiave, banco);
            else ini.DeleteKey("Canali", chiave);
        }
    }
    std::string messaggio;
    if (!ini.UpdateFile(messaggio)) throw std::runtime_error(messaggio);
    ScriviStileIni(file, "Stile", v.Scelta, v.Sorgente);
    ScriviStileIni(fileSorgente, "StileUltimo", v.Scelta, "");
    return elenco;
}

bool KitSpazzoleDisponibile(const std::string& soundFont) {
    return platform::FileEsiste(soundFont) && Sf2HaPresetProprio(soundFont, 128, kKitSpazzole);
}
