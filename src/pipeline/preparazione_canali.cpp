#include "pipeline/preparazione_canali.h"

#include <algorithm>
#include <filesystem>

#include "analysis/bilancia_livelli.h"
#include "analysis/eco_raddoppi.h"
#include "analysis/gm_strumenti.h"
#include "analysis/isola_canale.h"
#include "analysis/midi_modificato.h"
#include "analysis/stato_eco.h"
#include "analysis/stato_proteggi_canto.h"
#include "midi/evento_midi.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "soundfonts/opcode_sfz.h"
#include "pipeline/preparazione_canale.h"
#include "analysis/tracce_render.h"
#include "audio/verifica_render.h"
#include "pipeline/griglia_canali.h"
#include "pipeline/lavoro_crea_file.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "soundfonts/note_senza_suono.h"
#include "soundfonts/percorsi_banchi.h"
#include "soundfonts/registro_sfz.h"
#include "platform/testo_ascii.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kColonnaBanco = 1;
constexpr int32_t kColonnaVolume = 3;
constexpr int32_t kColonnaOttava = 5;

bool EstensioneSfz(const std::string& percorso) { return EstensioneMinuscola(percorso) == ".sfz"; }
bool EstensioneSf2(const std::string& percorso) { return EstensioneMinuscola(percorso) == ".sf2"; }

std::string SenzaSpazi(const std::string& testo) {
    const auto inizio = testo.find_first_not_of(" \t\r\n");
    if (inizio == std::string::npos) return {};
    return testo.substr(inizio, testo.find_last_not_of(" \t\r\n") - inizio + 1);
}

int32_t Riga(int32_t canale) { return canale + 2; }

std::string CellaCanale(const TTestiGriglia& g, int32_t colonna, int32_t canale) {
    return g.Cella(colonna, Riga(canale));
}

TFinestraCanali FinestraCanali(const TLavoroCreaFile& l) {
    TFinestraCanali f;
    f.Motore = l.Motore;
    f.Griglia = &l.Griglia;
    f.KitBatteria = l.Controlli->KitBatteria;
    // The window's drum-reverb box writes the voice-protection switch itself.
    f.BatteriaSenzaRiverbero = StatoProteggiCanto().BatteriaSenzaRiverbero;
    return f;
}

bool LeggiFattiBrano(TLavoroCreaFile& l) {
    TFattiBrano& f = l.Fatti;
    if (!AnalizzaMidiCanali(l.MidiLavoro, f.Info)) return false;
    TCanaliInfoArray senzaMuti = f.Info;
    for (const int32_t c : l.Muti) senzaMuti[static_cast<size_t>(c)].Usato = false;
    RilevaEcoStrumentiRaddoppiati(l.MidiLavoro, senzaMuti, f.Pan, f.GuadagnoEco, f.ProgrammaEco, 480);
    const std::string rapporto = PrendiUltimoEcoSfasato();
    if (!rapporto.empty()) LogDiagnosi(rapporto);
    CalcolaPolifoniaMediaCanali(l.MidiLavoro, f.Polifonia);
    return true;
}

// Engine 2: moved banks found again, then the global SoundFont some channel may need.
bool ControlliBanchiMotore2(TLavoroCreaFile& l) {
    CorreggiPercorsiBanchi(l.Griglia, l.Sf2, l.PercorsoIni);
    const auto stato = [&l](const std::string& testo) { StatoCreaFile(l, testo); };
    return !ControllaSoundFontGlobale(l.Fatti.Info, &l.Griglia, l.Sf2, stato);
}

// Why a channel could not be prepared, for the log; a channel the mix expects is named in
// the end warning rather than silently missing from the MP3.
void CanaleNonPreparato(TLavoroCreaFile& l, int32_t c, const std::string& motivo) {
    LogDiagnosi("crea file ch" + std::to_string(c + 1) + ": non preparato (" + motivo + "), escluso dal mix");
    if (c == kCanaleBatteria && BatteriaSoloRiferimento(l)) return;
    AggiungiCanaleAElenco(l.CanaliMancanti, c);
    ++l.CanaliFalliti;
}

// What the bank questions of one channel settle.
struct TBancoCanale {
    std::string Banco;    // the bank the channel plays (before any register copy)
    std::string Render;   // the file handed to the renderer: the bank or its register copy
    int32_t Semitoni = 0; // transposition written into the channel's MIDI
};

// Steps on the grid bank for engine 2: another SFZ for a missing bank, the bank's own
// transposition and the register copy of the octave shift.
void BancoSfzMotore2(TLavoroCreaFile& l, int32_t c, int32_t ottava, TBancoCanale& b) {
    const int32_t programma = l.Fatti.Info[static_cast<size_t>(c)].Programma;
    if (!platform::FileEsiste(b.Banco)) {
        const std::string alternativo = TrovaSfzAlternativo(l.PercorsoIni, "", programma);
        if (!alternativo.empty()) {
            b.Banco = alternativo;
            l.StatoCanali[static_cast<size_t>(c)].StatoAlternativo = 1;
            LogDiagnosi("recupero SFZ ch" + std::to_string(c + 1) + ": banco trovato " +
                        fs::path(alternativo).filename().string());
        }
    }
    if (!platform::FileEsiste(b.Banco) || !EstensioneSfz(b.Banco)) return;
    b.Semitoni -= TrasposizioneSfz(b.Banco);
    if (ottava == 0) return;
    std::string variante;
    std::string rapporto;
    if (PreparaRegistroSfz(b.Banco, ottava * 12, variante, rapporto)) {
        b.Semitoni -= ottava * 12;
        b.Render = variante;
        LogDiagnosi("SFZ: " + rapporto);
    } else {
        LogDiagnosi("SFZ registro: " + rapporto);
    }
}

// The bank the channel renders with after the engine's rules; "" when it has none it may use.
std::string BancoUsabile(TLavoroCreaFile& l, int32_t c, std::string banco, std::string& motivo) {
    const int32_t programma = l.Fatti.Info[static_cast<size_t>(c)].Programma;
    if (l.Motore == 2) {
        if (!platform::FileEsiste(banco)) banco = platform::FileEsiste(l.Sf2) ? l.Sf2 : "";
        if (!platform::FileEsiste(banco)) {
            motivo = "nessun banco";
            return {};
        }
        if (EstensioneSf2(banco) && !platform::FileEsiste(l.Fluidsynth)) {
            l.Sf2SenzaFluidsynth = true;
            motivo = "banco .sf2 senza FluidSynth";
            return {};
        }
    } else {
        if (EstensioneSfz(banco)) banco.clear();
        if (!platform::FileEsiste(banco)) banco = l.Sf2;
    }
    return Sf2CanaleSuonabile(banco, l.Sf2, c, programma);
}

// The channel's own MIDI: isolated from the (voice-protected) song, then muted notes silenced
// and transposed. "" when a step failed.
std::string MidiCanale(TLavoroCreaFile& l, int32_t c, int32_t semitoni, const TFinestraCanali& finestra) {
    const std::string sorgente =
        PreparaProteggiCantoCanale(l.MidiLavoro, l.Impostazioni.ProteggiCanto, BilanciaGuida(), &finestra);
    std::string isolato;
    if (!IsolaCanaleMidi(sorgente, c, isolato)) return {};
    std::vector<int32_t> muti = l.Muti;
    // A muted drum channel keeps its notes: its stem is the balancing's level reference.
    if (c == kCanaleBatteria) muti.erase(std::remove(muti.begin(), muti.end(), kCanaleBatteria), muti.end());
    std::string modificato;
    const bool fatto = CreaMidiModificato(isolato, muti, semitoni, modificato, l.Impostazioni.UsaUmanizzazione);
    platform::Elimina(isolato);
    if (!fatto) return {};
    // The isolated copy keeps every track of the song: more than a renderer reads are merged.
    std::string unito;
    if (!UnisciTracceOltreLimite(modificato, unito)) return modificato;
    platform::Elimina(modificato);
    return unito;
}

void PreparaCanale(TLavoroCreaFile& l, int32_t c, const TFinestraCanali& finestra) {
    const size_t i = static_cast<size_t>(c);
    StatoCreaFile(l, "Preparazione MIDI canale " + std::to_string(c + 1) + "...");
    const TTestiGriglia& g = l.Griglia;
    const int32_t ottava = g.Colonne > kColonnaOttava ? InteroCella(CellaCanale(g, kColonnaOttava, c), 0) : 0;
    const std::string cella = SenzaSpazi(CellaCanale(g, kColonnaBanco, c));
    l.StatoCanali[i] = TStatoCanaleRender{};

    TBancoCanale b;
    b.Banco = cella;
    b.Semitoni = ottava * 12 + l.Tonalita;
    if (l.Motore == 2 && c != kCanaleBatteria) BancoSfzMotore2(l, c, ottava, b);
    l.StatoCanali[i].TrasposizioneBanco = ottava * 12 + l.Tonalita - b.Semitoni;

    const std::string midi = MidiCanale(l, c, b.Semitoni, finestra);
    if (midi.empty()) return CanaleNonPreparato(l, c, "MIDI del canale non scritto");
    const std::string stem = StemCanale(CartellaFilesDelMidi(l.Midi), l.Midi, c);
    platform::Elimina(stem);
    std::string motivo;
    const std::string banco = BancoUsabile(l, c, b.Banco, motivo);
    if (banco.empty()) {
        platform::Elimina(midi);
        return CanaleNonPreparato(l, c, motivo);
    }

    const TCanaleInfo& info = l.Fatti.Info[i];
    const bool sfz = l.Motore == 2 && EstensioneSfz(banco);
    l.StatoCanali[i].CompensazioneSfz = sfz ? GuadagnoCompensazioneSfz(banco) : 1.0;
    const auto& intensita = l.Controlli->IntensitaBatteria;
    const double guadagno =
        GuadagnoCanale(VolumeGrigliaCanale(g, c), l.Fatti.GuadagnoEco[i], info.Programma, l.Fatti.Polifonia[i], c,
                       intensita ? &*intensita : nullptr, l.StatoCanali[i].CompensazioneSfz);
    ControllaNoteSenzaSuono(midi, banco, c, info.Programma, l.AvvisiNote);
    const bool variante = !b.Render.empty() && banco == b.Banco;
    l.Canali.push_back({c, variante ? b.Render : banco, guadagno, midi, stem});
    l.StemCanali.push_back(stem);
    LogDiagnosi("crea file ch" + std::to_string(c + 1) + ": SF usato=" + TestoCellaGriglia(banco) +
                " (cella griglia=" + TestoCellaGriglia(cella) + ")  Vol%=" + CellaCanale(g, kColonnaVolume, c) +
                "  guadagno=" + platform::FormatFloat("0.0000", guadagno * 0.4));
}

// The channel list is empty with engine 2: say why and end the job.
void NessunCanaleMotore2(const TLavoroCreaFile& l) {
    if (l.Sf2SenzaFluidsynth) {
        ErroreCreaFile(
            "Uno o piu' canali hanno un file .sf2 assegnato (di canale o globale), ma il motore FluidSynth "
            "necessario per riprodurlo insieme a \"HigherQuality sfz\" non e' stato trovato.\nVerifica il percorso "
            "di FluidSynth nelle Opzioni, oppure assegna un file .sfz nativo a quei canali (letto direttamente da "
            "sfizz, senza bisogno di FluidSynth).");
    } else {
        ErroreCreaFile(
            "Nessun canale ha un file .sf2/.sfz assegnato ne' esiste un SF2 globale di default.\nSeleziona un "
            "SoundFont (.sf2) nel campo principale, oppure apri \"Configura canali\"\ne assegna un file (.sf2 o "
            ".sfz) ai canali da renderizzare (puoi anche mischiarli).");
    }
}

void EliminaCanali(TLavoroCreaFile& l) {
    for (const TCanalePreparato& p : l.Canali) {
        platform::Elimina(p.Midi);
        platform::Elimina(p.Stem);
    }
    l.Canali.clear();
}

}  // namespace

bool BatteriaSoloRiferimento(const TLavoroCreaFile& l) { return CanaleMutato(kCanaleBatteria, l.Muto1, l.Muto2, &l.Griglia); }

std::string StemCanale(const std::string& cartellaBrano, const std::string& midi, int32_t canale) {
    return cartellaBrano + BaseNomeMidi(midi) + "_ch" + std::to_string(canale + 1) + ".wav";
}

double VolumeGrigliaCanale(const TTestiGriglia& griglia, int32_t canale) {
    const int32_t percento = griglia.Colonne > kColonnaVolume ? InteroCella(CellaCanale(griglia, kColonnaVolume, canale), 100)
                                                              : 100;
    return std::max(percento / 100.0, 0.01);
}

double GuadagnoCanale(double volume, double guadagnoEco, int32_t programma, double polifonia, int32_t canale,
                      const int32_t* intensitaBatteria, double compensazioneSfz) {
    double guadagno = volume * guadagnoEco;
    const bool senzaPolifonia = (programma >= 56 && programma <= 80) || (programma >= 16 && programma <= 23);
    if (!senzaPolifonia) guadagno *= GainDaPolifonia(polifonia);
    if (canale == kCanaleBatteria && intensitaBatteria) guadagno = guadagno * *intensitaBatteria / 90.0;
    return guadagno * compensazioneSfz;
}

TEsitoCreaFile PreparaCanaliMotore(TLavoroCreaFile& l) {
    if (l.Motore == 2) l.Fluidsynth = RisolviPercorsoEseguibile(PathFluidsynth, "fluidsynth");
    StatoCreaFile(l, "Analisi canali attivi...");
    if (!LeggiFattiBrano(l)) {
        ErroreCreaFile("Errore analisi MIDI");
        return TEsitoCreaFile::Errore;
    }
    if (l.Motore != 2) {
        l.Fluidsynth = RisolviPercorsoEseguibile(PathFluidsynth, "fluidsynth");
        if (!platform::FileEsiste(l.Fluidsynth)) {
            ErroreCreaFile("Errore critico: motore FluidSynth non trovato!");
            return TEsitoCreaFile::Errore;
        }
    }
    if (l.Motore == 2 && !ControlliBanchiMotore2(l)) return TEsitoCreaFile::Errore;

    const TFinestraCanali finestra = FinestraCanali(l);
    for (int32_t c = 0; c < 16 && !l.Stato->RichiestaAnnullo; ++c) {
        if (!l.Fatti.Info[static_cast<size_t>(c)].Usato) continue;
        if (c != kCanaleBatteria && CanaleMutato(c, l.Muto1, l.Muto2, &l.Griglia)) continue;
        PreparaCanale(l, c, finestra);
    }
    if (l.Stato->RichiestaAnnullo) {
        EliminaCanali(l);
        StatoCreaFile(l, "Conversione annullata.");
        return TEsitoCreaFile::Annullato;
    }
    AvvisaNoteSenzaSuono(l.AvvisiNote);
    if (l.Motore == 2 && l.Canali.empty()) {
        NessunCanaleMotore2(l);
        return TEsitoCreaFile::Errore;
    }
    return TEsitoCreaFile::Completato;
}
