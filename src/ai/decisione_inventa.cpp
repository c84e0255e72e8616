#include "ai/decisione_inventa.h"

#include "ai/motore_ia.h"
#include "ai/nomi_inventa.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "services/distribuzione.h"
#include "services/lingua_avvio.h"

namespace {

using platform::PulsantiMessaggio;
using platform::RispostaMessaggio;
using platform::TipoMessaggio;

constexpr double kMemoriaModelloCompleto = 20;  // GB of total memory the full model needs
constexpr double kMemoriaLiberaCompleto = 12;   // GB free below which its run is risky

std::string Decimale(double valore) { return platform::FormatFloat("0.0", valore); }

TDecisioneInventa Ferma(std::string stato = {}) {
    TDecisioneInventa decisione;
    decisione.Stato = std::move(stato);
    return decisione;
}

TDecisioneInventa ProponiInstallazione() {
    TDecisioneInventa decisione;
    decisione.Passo = TPassoInventa::InstallaMotore;
    return decisione;
}

// The centre cancel takes out everything mixed in the middle, so the user hears it before the
// run and may stop there. False when the user stops; centro says which way the run takes.
bool ConfermaSeparazione(platform::Dialoghi& dialoghi, const TMotoreInventa& motore, bool& centro) {
    const TSceltaSeparazione scelta = motore.Separazione ? motore.Separazione() : TSceltaSeparazione{};
    centro = scelta.Centro;
    if (!scelta.Centro) return true;
    const std::string perche = scelta.Perche.empty() ? "" : " (" + scelta.Perche + ")";
    return dialoghi.Messaggio(TestoLingua("Separazione della voce", "Vocal separation"),
                              TestoLingua("Demucs non pu\xC3\xB2 essere usato su questo computer",
                                          "Demucs cannot be used on this computer") +
                                  perche +
                                  TestoLingua(": la voce sar\xC3\xA0 tolta con la cancellazione del centro, e la base "
                                              "perder\xC3\xA0 con lei ogni strumento mixato al centro (di solito basso, "
                                              "cassa e rullante). Continuare?",
                                              ": the vocals will be removed by the centre cancel, and the backing will "
                                              "lose with them every instrument mixed in the centre (usually bass, kick "
                                              "and snare). Continue?"),
                              TipoMessaggio::tmAvviso, PulsantiMessaggio::pmSiNo) == RispostaMessaggio::rmSi;
}

// The inputs every run shares; the decision adds what its command needs. The status names
// the way the separation takes.
TDecisioneInventa Avvia(const TRichiestaInventa& richiesta, const TMotoreInventa& motore, bool centro) {
    TDecisioneInventa decisione;
    decisione.Passo = TPassoInventa::Avvia;
    const std::string nome = NomeSeparazione(centro);
    decisione.Stato =
        TestoLingua("Separazione della voce (" + nome + ")... 0%", "Separating the vocals (" + nome + ")... 0%");
    TIngressiInventa& in = decisione.Ingressi;
    in.Python = motore.Python;
    in.Ingresso = richiesta.Audio;
    in.CartellaHelper = motore.CartellaHelper;
    in.CartellaDati = motore.CartellaDati;
    in.Trascrivi = richiesta.Trascrivi;
    in.Lingua = richiesta.Lingua;
    in.IndirizzoPesi = motore.IndirizzoPesi;
    return decisione;
}

// Yes: the light model; No: the full one anyway; anything else stops.
RispostaMessaggio ChiediModelloLeggero(platform::Dialoghi& dialoghi, double totale) {
    return dialoghi.Messaggio(
        TestoLingua("Memoria del computer", "Computer memory"),
        TestoLingua("Memoria del computer: circa ", "Computer memory: about ") + Decimale(totale) +
            TestoLingua(" GB. Il modello IA completo ne richiede almeno 20. S\xC3\xAC = usa il modello leggero "
                        "(qualit\xC3\xA0 un po' inferiore, funziona anche con poca memoria). No = prova lo stesso "
                        "con il modello completo (pu\xC3\xB2 rallentare molto o fallire).",
                        " GB. The full AI model needs at least 20. Yes = use the light model (slightly lower "
                        "quality, works with little memory). No = try the full model anyway (may be very slow "
                        "or fail)."),
        TipoMessaggio::tmAvviso, PulsantiMessaggio::pmSiNoAnnulla);
}

bool ConfermaScaricamento(platform::Dialoghi& dialoghi, const std::string& modello) {
    return dialoghi.Messaggio(TestoLingua("Scaricamento del modello IA", "Downloading the AI model"),
                              TestoLingua("La prima volta serve scaricare il modello IA (circa ",
                                          "The first time the AI model must be downloaded (about ") +
                                  MisuraPesi(modello) +
                                  TestoLingua(" GB): servono una connessione internet e spazio sul disco. Scaricare "
                                              "ora?",
                                              " GB): an internet connection and disk space are needed. Download now?"),
                              TipoMessaggio::tmConferma, PulsantiMessaggio::pmSiNo) == RispostaMessaggio::rmSi;
}

bool ConfermaMemoriaLibera(platform::Dialoghi& dialoghi, double libera) {
    return dialoghi.Messaggio(
               TestoLingua("Memoria libera bassa", "Low free memory"),
               TestoLingua("Memoria libera: circa ", "Free memory: about ") + Decimale(libera) +
                   TestoLingua(" GB. Il modello IA ne usa circa 10 GB: il computer potrebbe rallentare molto o la "
                               "generazione potrebbe fallire. Chiudi gli altri programmi, oppure continua a tuo "
                               "rischio. Continuare?",
                               " GB. The AI model uses about 10 GB: the computer may slow down a lot or the "
                               "generation may fail. Close other programs, or continue at your own risk. "
                               "Continue?"),
               TipoMessaggio::tmAvviso, PulsantiMessaggio::pmSiNo) == RispostaMessaggio::rmSi;
}

std::string TestoModelloUsato(bool senzaModello, const std::string& modello) {
    if (senzaModello)
        return TestoLingua("Nessun modello di generazione installato: la base è l'ingresso rimodellato",
                           "No generation model installed: the backing is the input re-shaped");
    return modello == "medium" ? TestoLingua("Modello IA in uso: completo (Medium)", "AI model in use: full (Medium)")
                               : TestoLingua("Modello IA in uso: leggero (Small)", "AI model in use: light (Small)");
}

}  // namespace

TMotoreInventa MotoreInventaInstallato() {
    TMotoreInventa motore;
    motore.Installato = RuntimePronto();
    motore.StableAudio = PercorsoSa3Exe();
    motore.HaStableAudio = platform::FileEsiste(motore.StableAudio);
    motore.SenzaModello = MotoreSenzaModello();
    motore.StatoPesi = [](const std::string& modello) { return StatoPesi(modello); };
    motore.Python = PercorsoPythonSa3();
    motore.CartellaHelper = CartellaHelper();
    motore.CartellaDati = CartellaDatiIA();
    motore.IndirizzoPesi = LeggiDistribuzione().IndirizzoPesi;
    motore.Separazione = [python = motore.Python] { return SceltaSeparazione(python); };
    return motore;
}

std::string ModelloPerMemoriaTotale(double totaleGB) {
    return totaleGB >= 0 && totaleGB < kMemoriaModelloCompleto ? "small-music" : "medium";
}

std::string MisuraPesi(const std::string& modello) { return modello == "medium" ? "10,4" : "3,5"; }

std::string TestoSenzaHelper() {
    return TestoLingua("Mancano i file di supporto del motore IA (cartella tools/inventa).",
                       "The AI engine support files are missing (tools/inventa folder).");
}

std::string TestoPesiSoloAMano(const TMotoreInventa& motore, const std::string& modello) {
    if (IndirizzoWeb(motore.IndirizzoPesi)) return {};
    return TestoLingua("Mancano i file del modello IA \"", "The files of the AI model \"") + modello +
           TestoLingua("\" e non è impostato un server da cui scaricarli. Si hanno dal produttore "
                       "del modello (vedi le licenze); copiali, con il loro manifest.json, nella cartella:\n",
                       "\" are missing and no server is set to download them from. They come from the "
                       "model's maker (see the licences); copy them, with their manifest.json, into the "
                       "folder:\n") +
           motore.CartellaDati + "/" + modello;
}

TDecisioneInventa DecidiGenerazione(const TRichiestaInventa& richiesta, const TMotoreInventa& motore,
                                    platform::Dialoghi& dialoghi) {
    if (!motore.Installato) return ProponiInstallazione();
    if (!motore.HaStableAudio)
        return Ferma(TestoLingua("Il motore IA non \xC3\xA8 completo su questo computer (manca Stable Audio).",
                                 "The AI engine is incomplete on this computer (Stable Audio is missing)."));
    // An engine without a model re-shapes the input whatever the model's name: the memory
    // questions, which are about a model's needs, are not asked.
    const bool senzaModello = motore.SenzaModello;
    std::string modello = senzaModello ? ModelloPerMemoriaTotale(richiesta.SondaMemoria(true)) : "medium";
    const double totale = richiesta.SondaMemoria(true);
    if (!senzaModello && totale >= 0 && totale < kMemoriaModelloCompleto) {
        const RispostaMessaggio risposta = ChiediModelloLeggero(dialoghi, totale);
        if (risposta != RispostaMessaggio::rmSi && risposta != RispostaMessaggio::rmNo) return Ferma();
        if (risposta == RispostaMessaggio::rmSi) modello = "small-music";
    }
    const std::string stato = motore.StatoPesi(modello);
    if (stato == "NOHELPER") return Ferma(TestoSenzaHelper());
    const bool pesiMancanti = stato == "MISSING";
    if (pesiMancanti) {
        std::string aMano = TestoPesiSoloAMano(motore, modello);
        if (!aMano.empty()) return Ferma(std::move(aMano));
        if (!ConfermaScaricamento(dialoghi, modello)) return Ferma();
    }
    if (!senzaModello && modello == "medium") {
        const double libera = richiesta.SondaMemoria(false);
        if (libera >= 0 && libera < kMemoriaLiberaCompleto && !ConfermaMemoriaLibera(dialoghi, libera)) return Ferma();
    }
    bool centro = false;
    if (!ConfermaSeparazione(dialoghi, motore, centro)) return Ferma();

    TDecisioneInventa decisione = Avvia(richiesta, motore, centro);
    decisione.ModelloUsato = TestoModelloUsato(senzaModello, modello);
    std::string destinazione = richiesta.Uscita;
    if (richiesta.Anteprima) {
        destinazione = NomeAnteprima(destinazione);
    } else {
        decisione.NuovaUscita = NomeConStile(richiesta.Uscita, richiesta.Audio, richiesta.UltimoNomeAuto,
                                             richiesta.TagStile, richiesta.TagVariazione);
        if (!decisione.NuovaUscita.empty()) destinazione = decisione.NuovaUscita;
    }
    TIngressiInventa& in = decisione.Ingressi;
    in.StableAudio = motore.StableAudio;
    in.Variazione = richiesta.Variazione;
    in.Destinazione = destinazione;
    in.Genera = true;
    in.Prompt = richiesta.Prompt;
    in.Modello = modello;
    in.SenzaModello = senzaModello;
    in.PesiMancanti = pesiMancanti;
    in.AmbientePesi = stato == "zor" || pesiMancanti;
    in.Anteprima = richiesta.Anteprima;
    return decisione;
}

TDecisioneInventa DecidiSoloBase(const TRichiestaInventa& richiesta, const TMotoreInventa& motore,
                                 platform::Dialoghi& dialoghi) {
    if (!motore.Installato) return ProponiInstallazione();
    bool centro = false;
    if (!ConfermaSeparazione(dialoghi, motore, centro)) return Ferma();
    TDecisioneInventa decisione = Avvia(richiesta, motore, centro);
    decisione.ModelloUsato =
        TestoLingua("Nessun modello IA: solo separazione della voce", "No AI model: vocal separation only");
    decisione.Ingressi.Destinazione = NomeSenzaVoce(richiesta.Audio, richiesta.Uscita);
    decisione.Ingressi.Genera = false;
    return decisione;
}
