#include "pipeline/preparazione_canali.h"

#include <algorithm>
#include <filesystem>

#include "analysis/bilancia_livelli.h"
#include "analysis/eco_raddoppi.h"
#include "analysis/gm_strumenti.h"
#include "analysis/isola_canale.h"
#include "analysis/midi_modificato.h"
#include "analysis/stato_eco.h"
#include "analysis/stato_midi_taglio.h"
#include "analysis/stato_proteggi_canto.h"
#include "analysis/stato_ruoli_musicali.h"
#include "midi/evento_midi.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "soundfonts/opcode_sfz.h"
#include "pipeline/preparazione_canale.h"
#include "analysis/tracce_render.h"
#include "audio/verifica_render.h"
#include "pipeline/griglia_canali.h"
#include "pipeline/lavoro_crea_file.h"
#include "pipeline/modo_preascolto.h"
#include "pipeline/intonazione_render.h"
#include "platform/cede_ui.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/tempo.h"
#include "soundfonts/note_senza_suono.h"
#include "soundfonts/percorsi_banchi.h"
#include "soundfonts/registro_sfz.h"
#include "platform/testo_ascii.h"

namespace {

namespace fs = std::filesystem;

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

// "crea file ch<n>" or, for the preview, "preascolto ch<n>": the start of a channel's lines.
std::string PrefissoLog(const TModoPreascoltoCanali* p, int32_t c) {
    return (p ? "preascolto ch" : "crea file ch") + std::to_string(c + 1);
}

// Why a channel could not be prepared, for the log; a channel the mix expects is named in
// the end warning rather than silently missing from the MP3. nomina is false where a
// message of its own names the reason (the preview's .sfz banks without the SFZ engine).
void CanaleNonPreparato(TLavoroCreaFile& l, const TModoPreascoltoCanali* p, int32_t c, const std::string& motivo,
                        bool nomina = true) {
    LogDiagnosi(PrefissoLog(p, c) + ": non preparato (" + motivo + "), escluso dal mix");
    if (!nomina || (c == kCanaleBatteria && BatteriaSoloRiferimento(l))) return;
    AggiungiCanaleAElenco(l.CanaliMancanti, c);
    ++l.CanaliFalliti;
}

// What the bank questions of one channel settle.
struct TBancoCanale {
    std::string Banco;    // the bank the channel plays (before any register copy)
    std::string Render;   // the file handed to the renderer: the bank or its register copy
    int32_t Semitoni = 0; // transposition written into the channel's MIDI
};

// Steps on the grid bank for engine 2: another SFZ for a missing bank (only when sfizz_render
// plays .sfz banks in this run), the bank's own transposition and the register copy of the
// octave shift.
void BancoSfzMotore2(TLavoroCreaFile& l, int32_t c, int32_t ottava, bool cercaAlternativo, TBancoCanale& b) {
    const int32_t programma = l.Fatti.Info[static_cast<size_t>(c)].Programma;
    if (cercaAlternativo && !platform::FileEsiste(b.Banco)) {
        const std::string alternativo = TrovaSfzAlternativo(l.PercorsoIni, "", programma);
        if (!alternativo.empty()) {
            b.Banco = alternativo;
            l.StatoCanali[static_cast<size_t>(c)].StatoAlternativo = 1;
            LogDiagnosi("recupero SFZ ch" + std::to_string(c + 1) + ": banco trovato " +
                        fs::path(alternativo).filename().string());
        }
    }
    if (!platform::FileEsiste(b.Banco) || !EstensioneSfz(b.Banco)) return;
    b.Banco = IntonaBancoSfzPrimaVolta(b.Banco);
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
// nomina false: the reason has a message of its own and the channel is named in no list.
std::string BancoUsabile(TLavoroCreaFile& l, TModoPreascoltoCanali* p, int32_t c, std::string banco,
                         std::string& motivo, bool& nomina) {
    const int32_t programma = l.Fatti.Info[static_cast<size_t>(c)].Programma;
    nomina = true;
    if (CanaliConSfizz(l, p)) {
        if (!platform::FileEsiste(banco)) banco = platform::FileEsiste(l.Sf2) ? l.Sf2 : "";
        if (!platform::FileEsiste(banco)) {
            if (p)
                LogDiagnosi("ATTENZIONE: canale ch" + std::to_string(c + 1) +
                            " saltato, nessun SoundFont/sfz utilizzabile (cella vuota e SoundFont globale non "
                            "trovato)");
            motivo = "nessun banco";
            return {};
        }
        if (EstensioneSf2(banco) && !platform::FileEsiste(l.Fluidsynth)) {
            l.Sf2SenzaFluidsynth = true;
            motivo = "banco .sf2 senza FluidSynth";
            return {};
        }
    } else {
        // Engine 2 without the SFZ engine (the preview only): an .sfz bank cannot be played.
        if (EstensioneSfz(banco) && p && l.Motore == 2) {
            p->SfzEsclusi = true;
            motivo = "banco .sfz senza il motore sfizz";
            nomina = false;
            return {};
        }
        if (EstensioneSfz(banco)) banco.clear();
        if (!platform::FileEsiste(banco)) banco = l.Sf2;
    }
    return Sf2CanaleSuonabile(banco, l.Sf2, c, programma);
}

// The reports the isolation of a channel leaves, moved into the song's log.
void LogRapportiIsolamento() {
    for (const std::string& rapporto : {StatoMidiTaglio.UltimoBendNeutralizzato.Prendi(), StatoRuoliMusicali.UltimoFineFrase.Prendi()})
        if (!rapporto.empty()) LogDiagnosi(rapporto);
}

// The channel's own MIDI: isolated from the (voice-protected) song, then muted notes silenced
// and transposed. "" when a step failed.
std::string MidiCanale(TLavoroCreaFile& l, int32_t c, int32_t semitoni, const TFinestraCanali& finestra,
                       bool preascolto) {
    const std::string sorgente =
        PreparaProteggiCantoCanale(l.MidiLavoro, l.Impostazioni.ProteggiCanto, BilanciaGuida(), &finestra);
    std::string isolato;
    const bool isolata = IsolaCanaleMidi(sorgente, c, isolato);
    if (preascolto) LogRapportiIsolamento();
    if (!isolata) return {};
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

// The preview names a channel whose grid bank file is gone (the drum channel aside).
void BancoGrigliaMancante(TModoPreascoltoCanali& p, int32_t c, const std::string& cella) {
    if (c == kCanaleBatteria || cella.empty() || platform::FileEsiste(cella)) return;
    if (p.SoundFontMancanti) {
        std::string& elenco = *p.SoundFontMancanti;
        if (!elenco.empty()) elenco += ", ";
        elenco += "ch" + std::to_string(c + 1) + " (" + fs::path(cella).filename().string() + ")";
    }
    LogDiagnosi("ATTENZIONE: SoundFont/sfz di ch" + std::to_string(c + 1) + " non trovato: " + cella);
}

void PreparaCanale(TLavoroCreaFile& l, int32_t c, const TFinestraCanali& finestra, TModoPreascoltoCanali* p) {
    const size_t i = static_cast<size_t>(c);
    // The preview shows no status per channel, but the Stop button stays live all the same.
    if (p) CedeUI();
    else StatoCreaFile(l, "Preparazione MIDI canale " + std::to_string(c + 1) + "...");
    const TTestiGriglia& g = l.Griglia;
    const int32_t ottava = g.Colonne > kColonnaOttava ? InteroCella(CellaCanale(g, kColonnaOttava, c), 0) : 0;
    const std::string cella = SenzaSpazi(CellaCanale(g, kColonnaBanco, c));
    l.StatoCanali[i] = TStatoCanaleRender{};
    if (p) BancoGrigliaMancante(*p, c, cella);

    TBancoCanale b;
    b.Banco = cella;
    b.Semitoni = ottava * 12 + l.Tonalita;
    if (l.Motore == 2 && c != kCanaleBatteria) BancoSfzMotore2(l, c, ottava, CanaliConSfizz(l, p), b);
    l.StatoCanali[i].TrasposizioneBanco = ottava * 12 + l.Tonalita - b.Semitoni;

    const std::string midi = MidiCanale(l, c, b.Semitoni, finestra, p != nullptr);
    if (midi.empty()) return CanaleNonPreparato(l, p, c, "MIDI del canale non scritto");
    const std::string cartella = CartellaFilesDelMidi(l.Midi);
    const std::string stem = p ? StemCanalePreascolto(cartella, l.Midi, c) : StemCanale(cartella, l.Midi, c);
    platform::Elimina(stem);
    std::string motivo;
    bool nomina = true;
    const std::string banco = BancoUsabile(l, p, c, b.Banco, motivo, nomina);
    if (banco.empty()) {
        platform::Elimina(midi);
        return CanaleNonPreparato(l, p, c, motivo, nomina);
    }

    const TCanaleInfo& info = l.Fatti.Info[i];
    const bool sfz = CanaliConSfizz(l, p) && EstensioneSfz(banco);
    l.StatoCanali[i].CompensazioneSfz = sfz ? GuadagnoCompensazioneSfz(banco) : 1.0;
    const auto& intensita = l.Controlli->IntensitaBatteria;
    const double guadagno =
        GuadagnoCanale(VolumeGrigliaCanale(g, c), l.Fatti.GuadagnoEco[i], info.Programma, l.Fatti.Polifonia[i], c,
                       intensita ? &*intensita : nullptr, l.StatoCanali[i].CompensazioneSfz);
    ControllaNoteSenzaSuono(midi, banco, c, info.Programma, l.AvvisiNote);
    const bool variante = !b.Render.empty() && banco == b.Banco;
    l.Canali.push_back({c, variante ? b.Render : banco, guadagno, midi, stem});
    l.StemCanali.push_back(stem);
    LogDiagnosi(PrefissoLog(p, c) + ": SF usato=" + TestoCellaGriglia(banco) +
                " (cella griglia=" + TestoCellaGriglia(cella) + ")  Vol%=" + CellaCanale(g, kColonnaVolume, c) +
                "  guadagno=" + platform::FormatFloat("0.0000", guadagno * 0.4));
}

// The channel list is empty with .sfz banks through sfizz_render: say why and end the job.
void NessunCanaleMotore2(const TLavoroCreaFile& l, bool preascolto) {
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
            ".sfz) ai canali da " + std::string(preascolto ? "riprodurre" : "renderizzare") +
            " (puoi anche mischiarli).");
    }
}

// The drums start rendering first: their job trades places with the first one.
void BatteriaPerPrima(std::vector<TCanalePreparato>& canali) {
    const auto batteria = std::find_if(canali.begin(), canali.end(),
                                       [](const TCanalePreparato& p) { return p.Canale == kCanaleBatteria; });
    if (batteria != canali.end() && batteria != canali.begin()) std::iter_swap(canali.begin(), batteria);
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

std::string StemCanalePreascolto(const std::string& cartellaBrano, const std::string& midi, int32_t canale) {
    return cartellaBrano + BaseNomeMidi(midi) + "_preview_mix_ch" + std::to_string(canale + 1) + ".wav";
}

bool CanaliConSfizz(const TLavoroCreaFile& l, const TModoPreascoltoCanali* preascolto) {
    return preascolto ? preascolto->MotoreSfz : l.Motore == 2;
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

TEsitoCreaFile PreparaCanaliMotore(TLavoroCreaFile& l, TModoPreascoltoCanali* p) {
    if (!p && l.Motore == 2) l.Fluidsynth = RisolviPercorsoEseguibile(PathFluidsynth, "fluidsynth");
    if (!p) StatoCreaFile(l, "Analisi canali attivi...");
    if (!LeggiFattiBrano(l)) {
        ErroreCreaFile("Errore analisi MIDI");
        return TEsitoCreaFile::Errore;
    }
    if (p)
        LogDiagnosi("TEMPI preascolto Studio - analisi canali MIDI: " + std::to_string(platform::TickCountMs() - p->InizioMs) +
                    " ms dall'inizio");
    if (!p && l.Motore != 2) {
        l.Fluidsynth = RisolviPercorsoEseguibile(PathFluidsynth, "fluidsynth");
        if (!platform::FileEsiste(l.Fluidsynth)) {
            ErroreCreaFile("Errore critico: motore FluidSynth non trovato!");
            return TEsitoCreaFile::Errore;
        }
    }
    // The preview checks the banks whatever the engine: engine 1 finds moved banks too.
    if ((p || l.Motore == 2) && !ControlliBanchiMotore2(l)) return TEsitoCreaFile::Errore;
    PreparaBanchiSfzGriglia(l.Griglia);

    const TFinestraCanali finestra = FinestraCanali(l);
    for (int32_t c = 0; c < 16 && !l.Stato->RichiestaAnnullo; ++c) {
        if (!l.Fatti.Info[static_cast<size_t>(c)].Usato) continue;
        if (c != kCanaleBatteria && CanaleMutato(c, l.Muto1, l.Muto2, &l.Griglia)) continue;
        PreparaCanale(l, c, finestra, p);
    }
    if (l.Stato->RichiestaAnnullo) {
        EliminaCanali(l);
        StatoCreaFile(l, p ? "Preascolto annullato." : "Conversione annullata.");
        return TEsitoCreaFile::Annullato;
    }
    if (p) BatteriaPerPrima(l.Canali);
    AvvisaNoteSenzaSuono(l.AvvisiNote);
    if (CanaliConSfizz(l, p) && l.Canali.empty()) {
        NessunCanaleMotore2(l, p != nullptr);
        return TEsitoCreaFile::Errore;
    }
    if (p && p->SfzEsclusi)
        ErroreCreaFile(
            "Il motore sfizz non e' disponibile su questo sistema\n(manca l'eseguibile sfizz_render o la libreria "
            "libsfizz):\nuno o piu' canali con un file .sfz assegnato sono stati esclusi dal preascolto.");
    return TEsitoCreaFile::Completato;
}
