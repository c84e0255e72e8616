/*
 * Fetches the latest version number with curl on a background thread and tells the user the
 * outcome. ControllaAggiornamenti fills a TThreadControlloVersione and starts the thread; Execute
 * downloads, compares and passes the right dialog to the GUI thread. An automatic check speaks up
 * only for a newer version, a manual one also when nothing is new or the check failed. Started
 * threads stay in gControlli, each with a flag it raises when done, until UniscitiAiFiniti or
 * AttendiControlliAggiornamenti joins them.
 */
#include "app/controllo_aggiornamenti.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "services/apri_indirizzo.h"
#include "services/distribuzione.h"
#include "services/lingua.h"
#include "platform/cede_ui.h"
#include "platform/chiamata_gui.h"
#include "platform/dialoghi.h"
#include "platform/processo.h"
#include "platform/testo_ascii.h"
#include "platform/corpo_protetto.h"

namespace {

// curl's own limit is 5 s; this only guards against a curl that never ends.
constexpr uint64_t kLimiteCurlMs = 20000;

// Cancel flag shared by all downloads; it can be true only while AttendiControlliAggiornamenti is
// waiting.
std::atomic<bool> gFermaControlli{false};

// A started check. The thread holds Finito too, so the flag stays valid whichever side lets go of
// it first.
struct TControlloAttivo {
    std::thread Filo;
    std::shared_ptr<std::atomic<bool>> Finito;
};

// Guards gControlli. Threads are joined only after it is released, so a slow check does not hold
// up whoever needs the list.
std::mutex gGuardiaControlli;
std::vector<TControlloAttivo> gControlli;

std::string Rifilato(const std::string& testo) {
    const size_t inizio = testo.find_first_not_of(" \t\r\n");
    if (inizio == std::string::npos) return "";
    return testo.substr(inizio, testo.find_last_not_of(" \t\r\n") - inizio + 1);
}

std::vector<std::string> Parti(const std::string& versione) {
    std::vector<std::string> parti;
    std::string parte;
    std::istringstream flusso(versione);
    while (std::getline(flusso, parte, '.')) parti.push_back(parte);
    // getline yields nothing after a closing dot, so the empty last part is added by hand: "2."
    // has the parts "2" and "".
    if (!versione.empty() && versione.back() == '.') parti.emplace_back();
    return parti;
}

// A whole decimal number, optionally signed; anything else counts as 0.
int64_t ParteNumerica(const std::vector<std::string>& parti, size_t i) {
    if (i >= parti.size()) return 0;
    const std::string testo = Rifilato(parti[i]);
    const char* inizio = testo.data();
    // from_chars accepts a minus sign but no plus sign.
    if (!testo.empty() && testo.front() == '+') ++inizio;
    int64_t valore = 0;
    const auto [fine, errore] = std::from_chars(inizio, testo.data() + testo.size(), valore);
    // The number must use up the whole text: "3b" stops after the 3 and counts as 0, as does a
    // value too large for 64 bits.
    if (errore != std::errc() || fine != testo.data() + testo.size() || testo.empty()) return 0;
    return valore;
}

const char* Testo(const char* italiano, const char* inglese) {
    return GetLanguage() == langEN ? inglese : italiano;
}

void UniscitiAiFiniti() {
    std::vector<TControlloAttivo> finiti;
    {
        std::lock_guard<std::mutex> blocco(gGuardiaControlli);
        // Running checks move to the front in their old order, which leaves the finished ones as
        // one block at the end.
        auto primoFinito = std::stable_partition(gControlli.begin(), gControlli.end(),
                                                 [](const TControlloAttivo& c) { return !c.Finito->load(); });
        // Moved out before the erase, because destroying a std::thread that has not been joined
        // ends the program.
        std::move(primoFinito, gControlli.end(), std::back_inserter(finiti));
        gControlli.erase(primoFinito, gControlli.end());
    }
    for (TControlloAttivo& c : finiti) c.Filo.join();
}

}  // namespace

// Returns the value of the line whose key is "macos" plus suffisso, in any case. With an empty
// suffisso the first line without an equals sign is the fallback, but a matching key further down
// still wins: the lines "1.4" and "macOS = 1.5" give "1.5", while "1.4" alone gives "1.4". The
// result is empty when neither is found.
std::string ValoreVersioneTxt(const std::string& testo, const std::string& suffisso) {
    const std::string cercata = "macos" + MinuscoleAscii(suffisso);
    std::string riserva;
    bool riservaTenuta = false;
    std::istringstream righe(testo);
    std::string riga;
    while (std::getline(righe, riga)) {
        riga = Rifilato(riga);
        if (riga.empty() || riga.front() == '#') continue;
        const size_t uguale = riga.find('=');
        if (uguale != std::string::npos) {
            if (MinuscoleAscii(Rifilato(riga.substr(0, uguale))) == cercata) return Rifilato(riga.substr(uguale + 1));
        } else if (suffisso.empty() && !riservaTenuta) {
            riserva = riga;
            riservaTenuta = true;
        }
    }
    return riserva;
}

// Returns 1 when a is newer, -1 when it is older and 0 when both are equal. Parts are compared as
// numbers from the left, so 1.10 is above 1.9, and a missing part counts as 0, so 1.2 equals
// 1.2.0.
int32_t ConfrontaVersioni(const std::string& a, const std::string& b) {
    const std::vector<std::string> pa = Parti(a);
    const std::vector<std::string> pb = Parti(b);
    const size_t n = std::max(pa.size(), pb.size());
    for (size_t i = 0; i < n; ++i) {
        const int64_t x = ParteNumerica(pa, i);
        const int64_t y = ParteNumerica(pb, i);
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}

// Leaves its result in UltimaVersione or sets ErroreRete. A missing curl, a refused address, a
// cancelled or overlong run and a non-zero exit code all count as network errors.
void TThreadControlloVersione::Scarica() {
    const std::string curl = platform::CercaEseguibile("curl");
    if (curl.empty() || !IndirizzoWeb(IndirizzoVersione)) {
        ErroreRete = true;
        return;
    }
    platform::OpzioniProcesso opzioni;
    // Keeps curl's error messages out of the output, which is parsed as version text.
    opzioni.erroriUniti = false;
    platform::OpzioniAttesa attesa;
    attesa.annulla = &gFermaControlli;
    attesa.limiteMs = kLimiteCurlMs;
    // With --fail curl ends with a non-zero code on an HTTP error, so the server's error page is
    // not taken for a version.
    const platform::RisultatoProgramma risultato = platform::EseguiProgramma(
        curl, {"--silent", "--fail", "--max-time", "5", IndirizzoVersione}, opzioni, attesa);
    if (!risultato.avviato || risultato.esito != platform::EsitoAttesa::Finito || risultato.codiceUscita != 0) {
        ErroreRete = true;
        return;
    }
    UltimaVersione = ValoreVersioneTxt(risultato.uscita, "");
}

void TThreadControlloVersione::Execute() {
    UltimaVersione.clear();
    ErroreRete = false;
    // An exception during the download becomes a network error here, so a manual check still gets
    // its answer from the second block.
    try {
        Scarica();
    } catch (const std::exception&) {
        ErroreRete = true;
    }
    try {
        if (!ErroreRete && !UltimaVersione.empty()) {
            if (ConfrontaVersioni(UltimaVersione, VersioneCorrente) > 0) {
                // Execute runs on the background thread, so each dialog is handed to the GUI
                // thread.
                platform::EseguiSulThreadGUI([this] { MostraDialogAggiornamento(); });
            } else if (Manuale) {
                platform::EseguiSulThreadGUI([this] { MostraAggiornata(); });
            }
        } else if (Manuale) {
            // Also reached when the download worked but its text held no version.
            platform::EseguiSulThreadGUI([this] { MostraErroreRete(); });
        }
    } catch (const std::exception&) {
        // The check never raises to its caller.
    }
}

void TThreadControlloVersione::MostraDialogAggiornamento() {
    const std::string testo =
        GetLanguage() == langEN
            ? "Version " + UltimaVersione + " of Tobrisa is available\n(the installed version is " +
                  VersioneCorrente + ").\n\nDo you want to open the download page now?"
            : "È disponibile la versione " + UltimaVersione + " di Tobrisa\n(la versione installata è la " +
                  VersioneCorrente + ").\n\nVuoi aprire ora la pagina di download?";
    const platform::RispostaMessaggio risposta =
        platform::DialoghiAttivi().Messaggio(Testo("Aggiornamento disponibile", "Update available"), testo,
                                             platform::TipoMessaggio::tmInformazione,
                                             platform::PulsantiMessaggio::pmSiNo);
    if (risposta == platform::RispostaMessaggio::rmSi) ApriIndirizzo(IndirizzoDownload);
}

void TThreadControlloVersione::MostraAggiornata() {
    const std::string testo = GetLanguage() == langEN
                                  ? "Version " + VersioneCorrente + " is up to date.\nNo updates are available."
                                  : "La versione " + VersioneCorrente +
                                        " è aggiornata.\nNon ci sono aggiornamenti disponibili.";
    platform::DialoghiAttivi().Messaggio(Testo("Versione aggiornata", "Up to date"), testo,
                                         platform::TipoMessaggio::tmInformazione, platform::PulsantiMessaggio::pmOk);
}

void TThreadControlloVersione::MostraErroreRete() {
    const std::string testo =
        Testo("Non è stato possibile contattare il server per verificare gli aggiornamenti.\n"
              "Controlla la tua connessione a internet.",
              "Could not contact the server to check for updates.\nCheck your internet connection.");
    platform::DialoghiAttivi().Messaggio(Testo("Errore di connessione", "Connection error"), testo,
                                         platform::TipoMessaggio::tmErrore, platform::PulsantiMessaggio::pmOk);
}

// Returns without waiting for the check. Finished checks are joined first, so the list does not
// keep growing with each new one.
void ControllaAggiornamenti(const std::string& versioneCorrente, bool manuale) {
    UniscitiAiFiniti();
    const TDistribuzione distribuzione = LeggiDistribuzione();
    auto controllo = std::make_shared<TThreadControlloVersione>();
    controllo->VersioneCorrente = versioneCorrente;
    controllo->Manuale = manuale;
    controllo->IndirizzoVersione = distribuzione.IndirizzoVersione;
    controllo->IndirizzoDownload = distribuzione.IndirizzoDownload;
    auto finito = std::make_shared<std::atomic<bool>>(false);
    // The thread holds its own reference to controllo, which therefore outlives this function
    // until the check is over.
    std::thread filo([controllo, finito] {
        CedeUIDisabilitata = true;
        platform::EseguiProtetto("controllo aggiornamenti", [&controllo] { controllo->Execute(); });
        // Raised as the last step, so that joining a thread marked as finished takes next to no
        // time.
        finito->store(true);
    });
    std::lock_guard<std::mutex> blocco(gGuardiaControlli);
    gControlli.push_back({std::move(filo), std::move(finito)});
}

// Joins the checks in the list. With annullaScaricamenti their downloads are told to stop;
// otherwise the wait lasts until each check has ended by itself.
void AttendiControlliAggiornamenti(bool annullaScaricamenti) {
    gFermaControlli.store(annullaScaricamenti);
    std::vector<TControlloAttivo> tutti;
    {
        std::lock_guard<std::mutex> blocco(gGuardiaControlli);
        // Taking the whole list leaves gControlli empty, so no other caller can join the same
        // threads again.
        tutti.swap(gControlli);
    }
    for (TControlloAttivo& c : tutti) c.Filo.join();
    // Lowered only after the last join, so that no running download misses the request; a later
    // check would be cancelled if it stayed raised.
    gFermaControlli.store(false);
}
