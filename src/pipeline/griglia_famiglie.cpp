// The family banks in the channel grid: the automatic fill of empty cells, the adaptation to
// the engine's bank type and the fill of all channels at once.
#include "pipeline/griglia_famiglie.h"

#include <exception>
#include <filesystem>

#include "midi/evento_midi.h"
#include "platform/file_semplici.h"
#include "platform/testo_ascii.h"
#include "services/log_diagnosi.h"
#include "services/sidecar.h"
#include "settings/famiglie_banchi.h"

namespace {

struct TabellaFamiglie {
    TSoundFontFamiglieArray Sfz;
    TSoundFontFamiglieArray Sf2;
};

bool LeggiTabella(const std::string& percorsoIni, TabellaFamiglie& t) {
    TFamAttivoArray attivi{};
    try {
        CaricaFamiglieSfDoppie(percorsoIni, t.Sfz, t.Sf2, attivi);
        return true;
    } catch (const std::exception& e) {
        LogDiagnosi(std::string("SoundFont di famiglia: tabella non leggibile: ") + e.what());
        return false;
    }
}

bool FileEsistente(const std::string& percorso) { return !percorso.empty() && platform::FileEsiste(percorso); }

bool Famiglia(int32_t f) { return f >= 0 && f < kNumeroFamiglieSf; }

std::string Cella(const TTestiGriglia& g, int32_t c) { return Rifilato(g.Cella(1, c + 2)); }

}  // namespace

void ApplicaSoundFontFamiglie(const std::string& midi, TTestiGriglia& g, const TCanaliInfoArray& info, int32_t motore,
                              const std::string& percorsoIni, const TMedianeMidi* mediane) {
    if (g.Righe.size() != 18 || g.Colonne < 2) return;
    if (!midi.empty()) {
        const std::string completo = platform::PercorsoCompleto(midi);
        if (mediane && !mediane->Midi.empty() && mediane->Midi == completo) ImpostaRegistroGrave(mediane->Mediane);
        else AggiornaRegistroGraveMidi(completo);
    }
    if (motore == 0) return;
    TabellaFamiglie t;
    if (!LeggiTabella(percorsoIni, t)) return;
    const bool sfz = motore == 2;
    const std::string atteso = sfz ? ".sfz" : ".sf2";
    const bool salvata = !midi.empty() && SidecarGrigliaSalvata(platform::PercorsoCompleto(midi));
    if (!midi.empty()) {
        if (PercorsoLogDiagnosi().empty()) ApriLogDiagnosi(midi);
        LogDiagnosi("ApplicaSoundFontFamiglie: motore " + std::to_string(motore) +
                    ", griglia salvata=" + (salvata ? "si" : "no"));
    }
    for (int32_t c = 0; c < 16; ++c) {
        const int32_t f = FamigliaSfDaCanale(c, info[c].Programma);
        std::string file;
        if (Famiglia(f)) {
            file = sfz ? t.Sfz[f] : t.Sf2[f];
            if (!FileEsistente(file)) file.clear();
            // The electric guitars fall back on their SF2 bank under the SFZ engine.
            if (sfz && file.empty() && (f == 20 || f == 22) && FileEsistente(t.Sf2[f])) file = t.Sf2[f];
        }
        const std::string cella = Cella(g, c);
        const std::string estensione = EstensioneMinuscola(cella);
        std::string& destinazione = g.Righe[c + 2][1];
        if (c == kCanaleBatteria && estensione == ".sfz" && !sfz) {
            LogDiagnosi("ApplicaSoundFontFamiglie ch10: " + TestoCellaGriglia(cella) +
                        " -> SoundFont globale (kit sfz non usabile col motore " + std::to_string(motore) + ")");
            destinazione.clear();
        } else if (cella.empty()) {
            if (info[c].Usato && !file.empty() && !salvata) {
                destinazione = file;
                LogDiagnosi("ApplicaSoundFontFamiglie ch" + std::to_string(c + 1) + ": cella vuota -> " +
                            TestoCellaGriglia(file) + " (famiglia; griglia non salvata)");
            }
        } else if ((estensione == ".sf2" || estensione == ".sfz") && estensione != atteso && Famiglia(f) &&
                   (cella == t.Sfz[f] || cella == t.Sf2[f])) {
            // Only the family's own bank follows the engine; a bank chosen by hand stays.
            destinazione = file;
            LogDiagnosi("ApplicaSoundFontFamiglie ch" + std::to_string(c + 1) + ": " + TestoCellaGriglia(cella) +
                        " -> " + TestoCellaGriglia(file) + " (tipo sbagliato per il motore " + std::to_string(motore) +
                        ")");
        }
    }
}

int32_t RiempiGrigliaFamiglie(TTestiGriglia& g, const TCanaliInfoArray& info, int32_t modo, bool motoreSfz,
                              const std::string& percorsoIni) {
    if (g.Righe.size() != 18 || g.Colonne < 2) return 0;
    TabellaFamiglie t;
    LeggiTabella(percorsoIni, t);
    int32_t assegnati = 0;
    for (int32_t c = 0; c < 16; ++c) {
        g.Righe[c + 2][1].clear();
        const int32_t f = FamigliaSfDaCanale(c, info[c].Programma);
        if (!info[c].Usato || !Famiglia(f)) continue;
        std::string file = modo == 2 ? t.Sf2[f] : t.Sfz[f];
        if (modo != 2 && !FileEsistente(file) && !motoreSfz) file = t.Sf2[f];
        if (!FileEsistente(file)) continue;
        g.Righe[c + 2][1] = file;
        ++assegnati;
    }
    return assegnati;
}
