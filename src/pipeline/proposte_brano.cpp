/*
 * Builds two rule proposals for a song, one from its MIDI file and one from the levels a preview
 * measured, and stores the user's answer in the song's sidecar file. Both collect their findings
 * first, end without writing if there is nothing to suggest, and open the sidecar for writing only
 * after the dialog has closed. The MIDI proposal joins volume letters, missing correction
 * families, rule Z1 and the delayed echo in one dialog with one answer. Z1 relies on the guitar
 * count in the shared StatoRegoleVolume, so the volume rules must be worked out before it is
 * asked.
 */
#include "pipeline/proposte_brano.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "analysis/analisi_canali.h"
#include "analysis/eco_raddoppi.h"
#include "analysis/stato_eco.h"
#include "balance/proposte_regole.h"
#include "balance/regole_volume.h"
#include "pipeline/dialoghi_proposte.h"
#include "services/lingua.h"
#include "services/lingua_avvio.h"
#include "services/log_diagnosi.h"
#include "services/salva_ini.h"
#include "services/sidecar.h"
#include "settings/impostazioni_effettive.h"
#include "settings/impostazioni_globali.h"
#include "platform/file_semplici.h"
#include "platform/dialoghi.h"
#include "platform/file_ini.h"
#include "platform/formato_numeri.h"
#include "platform/testo_ascii.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kOpzioni = "OpzioniBrano";
// Outcome of the MIDI proposal; the preview's goes into the section below, so that answering one
// does not silence the other.
constexpr const char* kProposte = "Proposte";
constexpr const char* kProposte2 = "Proposte2";
// Starting list when Z1 is accepted for a song without family letters of its own. It holds no Z,
// so the result is "FAVMBCPRGZ".
constexpr const char* kFamiglieDefault = "FAVMBCPRG";

// Strips spaces and control characters at both ends. The unsigned casts matter where char is
// signed: the bytes of a UTF-8 accented letter would be negative there, hence below ' ', and be
// cut off.
std::string Taglia(std::string_view testo) {
    size_t inizio = 0;
    size_t fine = testo.size();
    while (inizio < fine && static_cast<unsigned char>(testo[inizio]) <= ' ') ++inizio;
    while (fine > inizio && static_cast<unsigned char>(testo[fine - 1]) <= ' ') --fine;
    return std::string(testo.substr(inizio, fine - inizio));
}

bool Contiene(const std::string& testo, char c) { return testo.find(c) != std::string::npos; }

// Neither empty nor "-" (no letter chosen).
bool HaLettere(const std::string& valore) { return !valore.empty() && valore != "-"; }

// The expanded MIDI path when the window is shown and it names an existing file, else "".
std::string MidiProposte(const TFinestraProposte& finestra) {
    if (!finestra.Visibile) return {};
    const std::string midi = platform::PercorsoCompleto(finestra.TestoMidi);
    std::error_code ec;
    // With the error_code overload a path that cannot be examined counts as no file instead of
    // throwing.
    return !midi.empty() && fs::is_regular_file(midi, ec) ? midi : std::string();
}

// Bit c set for every channel whose grid row reads "Si" in the mute column.
uint16_t MascheraMuti(const TTestiGriglia& griglia) {
    // Channel c sits in grid row c + 2: "Si" in row 11 is channel 9 and sets bit 9 (0x0200).
    // Without a fifth column the mask stays 0, and channels past the last row count as not muted.
    uint16_t maschera = 0;
    if (griglia.Colonne <= 4) return maschera;
    for (int32_t c = 0; c < 16; ++c) {
        if (static_cast<size_t>(c + 2) >= griglia.Righe.size()) break;
        if (UgualiSenzaMaiuscole(Taglia(griglia.Cella(4, c + 2)), "Si")) maschera |= static_cast<uint16_t>(1u << c);
    }
    return maschera;
}

void Ricarica(const TFinestraProposte& finestra) {
    // The callback may be unset, and calling an empty std::function throws.
    if (finestra.CaricaConfigurazioneSidecar) finestra.CaricaConfigurazioneSidecar();
}

void Messaggio(bool interattivo, const std::string& testo) {
    if (interattivo) platform::MostraMessaggio(testo);
}

// Keeps empty fields, so that column positions hold: "a,,b" gives "a", "", "b". Even an empty text
// gives one part, which is why callers may use back() and front parts without a check.
std::vector<std::string> DividiA(const std::string& testo, char separatore) {
    std::vector<std::string> parti;
    size_t inizio = 0;
    while (true) {
        const size_t fine = testo.find(separatore, inizio);
        parti.push_back(testo.substr(inizio, fine == std::string::npos ? std::string::npos : fine - inizio));
        if (fine == std::string::npos) break;
        inizio = fine + 1;
    }
    return parti;
}

// The measured seconds of the role report: the total and, per letter A-Z not in attive, the
// seconds of the lines that name it. False when the file cannot be read.
struct TMisureRuoli {
    // Seconds of every usable line, including those that name only active letters: the base of the
    // percentages.
    double Totale = 0.0;
    // Index 0 is A, 25 is Z.
    std::array<double, 26> Lettere{};
};

// Adds to misure without resetting it, so the caller passes a fresh one. On false it is untouched.
bool LeggiMisureRuoli(const std::string& percorso, const std::string& attive, TMisureRuoli& misure) {
    std::ifstream file(percorso, std::ios::binary);
    if (!file) return false;
    std::ostringstream contenuto;
    contenuto << file.rdbuf();
    if (file.bad()) return false;
    const std::vector<std::string> righe = DividiA(contenuto.str(), '\n');
    // The first line is skipped whatever it holds, as the column header.
    for (size_t i = 1; i < righe.size(); ++i) {
        std::string riga = righe[i];
        if (!riga.empty() && riga.back() == '\r') riga.pop_back();
        if (riga.empty() || riga.front() == '#') continue;
        const std::vector<std::string> campi = DividiA(riga, '\t');
        if (campi.size() < 15) continue;
        double durata = 0.0;
        // A NaN would pass the "<= 0" test below and spoil the total and every sum it touched, so
        // anything not finite becomes 0 and the line is dropped.
        if (!platform::LeggiReale(Taglia(campi[2]), durata) || !std::isfinite(durata)) durata = 0.0;
        if (durata <= 0.0) continue;
        misure.Totale += durata;
        // The letters are in the last field, separated by commas, and only the first character of
        // each entry counts. A line of 4 s with "F,G" adds 4 s to the total, to F and to G, so the
        // letter sums together can exceed the total.
        for (const std::string& voce : DividiA(Taglia(campi.back()), ',')) {
            const std::string lettera = Taglia(voce);
            if (lettera.empty() || lettera[0] < 'A' || lettera[0] > 'Z' || Contiene(attive, lettera[0])) continue;
            misure.Lettere[static_cast<size_t>(lettera[0] - 'A')] += durata;
        }
    }
    return true;
}

}  // namespace

bool RilevaEcoSfasato(const std::string& Midi, std::string& Report) {
    Report.clear();
    TCanaliInfoArray info{};
    if (!AnalizzaMidiCanali(Midi, info)) return false;
    std::array<int32_t, 16> pan;
    std::array<double, 16> guadagni;
    std::array<int32_t, 16> ecoDi;
    // Neutral starting values: no pan change, no gain, no channel copied. What the detector writes
    // into these arrays is dropped here; only its report is used.
    pan.fill(-999);
    guadagni.fill(1.0);
    ecoDi.fill(-1);
    RilevaEcoStrumentiRaddoppiati(Midi, info, pan, guadagni, ecoDi, 480);
    Report = Taglia(PrendiUltimoEcoSfasato());
    return !Report.empty();
}

// Reads the count left by the last ProponiRegoleVolumeMidi, so that call must already have been
// made for the same song.
bool ProponiZ1Chitarre(int32_t motore, const TTestiGriglia& griglia) {
    if (StatoRegoleVolume.UltimoNumChitarre <= 0) return false;
    if (motore == 2) return true;
    if (griglia.Colonne <= 2) return false;
    for (size_t r = 2; r < griglia.Righe.size(); ++r) {
        const int32_t riga = static_cast<int32_t>(r);
        // The state cell only has to begin with "Attivo", in this exact case, while the bank name
        // is matched in any case.
        if (griglia.Cella(2, riga).rfind("Attivo", 0) == 0 &&
            MinuscoleAscii(griglia.Cella(1, riga)).find(".sfz") != std::string::npos)
            return true;
    }
    return false;
}

// "RF" accepted on a song with "FG" gives "RFG". A current value of "-" stands for no letters and
// must not be copied into the list.
std::string UnisciRegoleProposte(const std::string& proposte, const std::string& attuali) {
    std::string lettere = proposte;
    if (HaLettere(attuali))
        for (char c : attuali)
            if (!Contiene(lettere, c)) lettere += c;
    return lettere;
}

std::string FamiglieMancanti(const std::string& globali, const std::string& brano) {
    std::string mancanti;
    // Z is left out because the Z1 proposal handles it by itself. Globals "FAZC" against a song
    // with "A" give "FC".
    for (char c : globali)
        if (c != 'Z' && !Contiene(brano, c)) mancanti += c;
    return mancanti;
}

// Nothing is written when there is nothing to propose, so such a song is examined again at the
// next call.
void ProponiRegoleBrano(bool Force, const TFinestraProposte& finestra) {
    const std::string midi = MidiProposte(finestra);
    if (midi.empty()) return;
    const std::string sidecar = PercorsoSidecar(midi);
    const bool esiste = SidecarEsiste(midi);
    std::string famiglieBrano;
    if (esiste) {
        const platform::FileIni ini(sidecar);
        // The presence of the outcome is enough, whatever its value: accepted and rejected
        // proposals both count as answered.
        const bool giaGestito =
            ini.ValueExists(kProposte, "Esito") || HaLettere(ini.ReadString(kOpzioni, "RegoleVolume", ""));
        if (giaGestito && !Force) return;
        famiglieBrano = ini.ReadString(kOpzioni, "CorrezioniFamiglia", "");
    }
    const uint16_t muti = MascheraMuti(finestra.Griglia);
    std::string rapportoEco;
    const bool eco = RilevaEcoSfasato(midi, rapportoEco);

    std::string mancanti;
    // Only a song with family letters of its own is compared; for an empty value or "-" every
    // global family would be reported as missing.
    if (HaLettere(famiglieBrano))
        mancanti = FamiglieMancanti(CaricaImpostazioniGlobali(finestra.PercorsoIni, false).CorrezioniFamiglia,
                                    famiglieBrano);
    const bool famiglie = !mancanti.empty();

    std::string lettere;
    std::vector<std::string> righe;
    // Must come before the Z1 checks, which read the guitar count. A false result does not end the
    // proposal: echo, Z1 or families can carry it alone. The letters are then emptied, so that
    // accepting leaves RegoleVolume as it is.
    if (!ProponiRegoleVolumeMidi(midi, lettere, &righe, muti)) {
        if (!eco && !ProponiZ1Chitarre(finestra.Motore, finestra.Griglia) && !famiglie) return;
        lettere.clear();
        righe.clear();
    }

    if (famiglie) {
        righe.emplace_back();
        righe.push_back(TestoLingua(
            "Famiglie di correzione: per questo brano ne sono attive meno di quelle delle impostazioni globali "
            "(mancano: " + mancanti + "). Accetta per ripristinarle (per esempio C = wheel e code delle chitarre, "
            "F = fiati, A = archi).",
            "Correction families: this song has fewer enabled than your global settings (missing: " + mancanti +
                "). Accept to restore them (for example C = guitar wheel/tails, F = winds, A = strings)."));
    }
    const bool z1 = ProponiZ1Chitarre(finestra.Motore, finestra.Griglia);
    if (z1) {
        righe.emplace_back();
        righe.push_back(TestoLingua(
            "Chitarre con strumenti SFZ: si propone la regola Z1 (note tenute). Un accordo lungo pizzicato decade da "
            "solo nel campione; il volume viene rialzato gradualmente (al massimo +6 dB) per tenerlo costante.",
            "Guitars with SFZ instruments: rule Z1 (held notes) is proposed. A long plucked chord decays by itself "
            "in the sample; the volume is raised gradually (at most +6 dB) to keep it steady."));
    }
    if (eco) {
        righe.emplace_back();
        righe.push_back(TestoLingua(
            "Eco sfasato delle chitarre (copia in ritardo fisso sul canale principale, con qualche nota diversa): si "
            "propone \u00abAttenua eco\u00bb (circa -9 dB, principale al centro); la scelta vale per fiati, chitarre "
            "e tastiere. Si cambia poi in Regole audio.",
            "Delayed guitar echo (a copy a fixed delay behind the main channel, with some different notes): "
            "\"attenuate echoes\" is proposed (about -9 dB, main channel centered); the choice applies to winds, "
            "guitars and keyboards. It can be changed later in Audio rules."));
        righe.emplace_back();
        righe.push_back(rapportoEco);
        // Depends on the wording of the detector's report: if "per sezioni" is changed there, this
        // explanation no longer appears.
        if (rapportoEco.find("per sezioni") != std::string::npos)
            righe.push_back(TestoLingua(
                "L'eco c'e' solo in alcune parti del brano: si attenuano solo le note eco in quelle parti; pan e "
                "volume restano come scritti nel MIDI.",
                "The echo is present only in some parts of the song: only the echo notes in those parts are "
                "attenuated; pan and volume stay as written in the MIDI."));
    }

    // Either answer is written, so the song's folder is made before the dialog is shown.
    CreaCartellaFilesDelMidi(midi);
    const bool accettata = DialoghiProposteAttivi().RegoleBrano(righe);
    platform::FileIni ini(sidecar);
    if (accettata) {
        ini.WriteBool(kOpzioni, "Override", true);
        if (!lettere.empty()) {
            // The letters are read again from the file and merged, so the song loses none: "F"
            // accepted over "R" gives "FR".
            ini.WriteString(kOpzioni, "RegoleVolume",
                            UnisciRegoleProposte(lettere, Taglia(ini.ReadString(kOpzioni, "RegoleVolume", ""))));
            ini.WriteBool(kOpzioni, "BilanciaVolumi", true);
            ini.WriteBool(kOpzioni, "LivellaStrumenti", true);
        }
        if (famiglie) {
            ini.WriteString(kOpzioni, "CorrezioniFamiglia", famiglieBrano + mancanti);
            ini.WriteBool(kOpzioni, "UsaUmanizzazione", true);
        }
        if (z1) {
            // Read back from ini and not taken from famiglieBrano, because the block above may
            // just have extended the list: "FA" with "C" restored is "FAC" here and becomes
            // "FACZ". The old value would drop the C again.
            std::string correzioni = ini.ReadString(kOpzioni, "CorrezioniFamiglia", "");
            if (!HaLettere(correzioni)) correzioni = kFamiglieDefault;
            if (!Contiene(correzioni, 'Z')) correzioni += 'Z';
            ini.WriteString(kOpzioni, "CorrezioniFamiglia", correzioni);
            ini.WriteBool(kOpzioni, "UsaUmanizzazione", true);
        }
        if (eco) {
            ini.WriteInteger(kOpzioni, "EcoSfasato", 1);
            ini.WriteInteger(kOpzioni, "EcoFiati", 1);
        }
        ini.WriteString(kProposte, "Esito", "accettate");
    } else {
        // A rejection stores the outcome alone and leaves the song's options as they were.
        ini.WriteString(kProposte, "Esito", "rifiutate");
    }
    SalvaIni(ini);
    Ricarica(finestra);
}

// Each early exit gives its reason through Messaggio, which stays silent unless Interactive. The
// role report is looked for beside the diagnostic log, so without a log path there is nothing to
// read.
bool ProponiRegoleDaPreascolto(bool Interactive, const TFinestraProposte& finestra) {
    const std::string midi = MidiProposte(finestra);
    if (midi.empty()) return false;
    const std::string log = PercorsoLogDiagnosi();
    const std::string daFare = "Fai prima un preascolto del brano: le regole vengono proposte dai livelli misurati.";
    if (log.empty()) {
        Messaggio(Interactive, daFare);
        return false;
    }
    const std::string rapporto =
        (fs::path(log).parent_path() / (BaseNomeMidi(midi) + "_bilanciamento_ruoli.tsv")).string();
    std::error_code ec;
    if (!fs::is_regular_file(rapporto, ec)) {
        Messaggio(Interactive, daFare);
        return false;
    }

    std::string attive;
    // Letters are brought to upper case because the report and the candidates use capitals.
    for (char c : Taglia(CaricaImpostazioniEffettive(finestra.PercorsoIni, midi, false).RegoleVolume))
        attive += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (attive == "*") {
        Messaggio(Interactive, "Tutte le regole volume sono gia' attive per questo brano.");
        return false;
    }
    // "-" must become empty, or it would end up in front of the accepted letters when the list is
    // written.
    if (attive == "-") attive.clear();

    TMisureRuoli misure;
    if (!LeggiMisureRuoli(rapporto, attive, misure)) {
        Messaggio(Interactive, daFare);
        return false;
    }
    if (misure.Totale < 10.0) {
        Messaggio(Interactive, "Misure insufficienti: rifai il preascolto.");
        return false;
    }

    struct TCandidato {
        char Lettera;
        const char* Descrizione;
    };
    // The table order is also the order of the letters in candidate, which is compared as text
    // with the stored refusal; reordering it would make old refusals of several letters stop
    // matching.
    constexpr TCandidato kCandidati[] = {
        {'F', "accompagnamenti con escursioni di livello: fascia"},
        {'G', "frasi soliste da riequilibrare"},
        {'I', "solisti lunghi incerti troppo forti: tetto sul volume"},
    };
    std::vector<TVoceRegolaPreascolto> voci;
    std::string candidate;
    for (const TCandidato& c : kCandidati) {
        const double somma = misure.Lettere[static_cast<size_t>(c.Lettera - 'A')];
        // A rule needs at least 2 s and 0.5% of the measured time. Up to 400 s in total the 2 s
        // decide; with 600 s the share asks for 3 s, so 2.5 s is dropped. Letters already active
        // have a sum of 0 and fall out here.
        if (somma < 2.0 || somma * 100.0 < misure.Totale * 0.5) continue;
        voci.push_back({c.Lettera, std::string(1, c.Lettera) + "0: " + c.Descrizione + " (" +
                                       platform::FormatFloat("0.0", 100.0 * somma / misure.Totale) +
                                       "% dei tratti analizzati, circa " + platform::FormatFloat("0", somma) +
                                       " s)"});
        candidate += c.Lettera;
    }
    if (voci.empty()) {
        Messaggio(Interactive, "Dai livelli misurati non ci sono altre regole da suggerire.");
        return false;
    }

    const std::string sidecar = PercorsoSidecar(midi);
    const std::string rifiutate =
        SidecarEsiste(midi) ? platform::FileIni(sidecar).ReadString(kProposte2, "Rifiutate", "") : std::string();
    // Only the very same set stays silent: after "FG" was refused, "FGI" is shown again. candidate
    // is never empty here, so an empty stored value matches nothing.
    if (candidate == rifiutate && !Interactive) return false;

    CreaCartellaFilesDelMidi(midi);
    std::string scelte = DialoghiProposteAttivi().RegolePreascolto(voci);
    platform::FileIni ini(sidecar);
    // An empty choice is a refusal of all the candidates.
    if (!scelte.empty()) {
        ini.WriteBool(kOpzioni, "Override", true);
        // R goes in front of the chosen letters unless it is active or chosen: with "A" active and
        // "FG" chosen the song gets "ARFG".
        if (!Contiene(attive, 'R') && !Contiene(scelte, 'R')) scelte.insert(scelte.begin(), 'R');
        // The letters in force are written together with the chosen ones; the chosen ones alone
        // would replace the list and switch the others off.
        ini.WriteString(kOpzioni, "RegoleVolume", attive + scelte);
        ini.WriteBool(kOpzioni, "BilanciaVolumi", true);
        ini.WriteString(kProposte2, "Esito", "accettate");
        // Accepting clears the earlier refusal, so a later proposal of the same letters is shown
        // again.
        ini.WriteString(kProposte2, "Rifiutate", "");
        SalvaIni(ini);
        Ricarica(finestra);
        return true;
    }
    ini.WriteString(kProposte2, "Esito", "rifiutate");
    // Stores the whole set offered, for the comparison at the next call. The options do not
    // change, so the window is not reloaded.
    ini.WriteString(kProposte2, "Rifiutate", candidate);
    SalvaIni(ini);
    return false;
}
