#include "balance/bilancia_canali.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "services/sidecar.h"
#include "services/log_diagnosi.h"
#include "audio/stato_mixer.h"
#include "balance/bilancia_canali_interno.h"
#include "balance/guadagno_stem.h"
#include "balance/misura_loudness_stem.h"
#include "balance/mix_contestuale.h"
#include "balance/recupero_cali.h"
#include "balance/recupero_parti.h"
#include "balance/regole_volume.h"
#include "balance/riferimento_sfz.h"
#include "platform/file_ini.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/tempo.h"
#include "platform/testo_ascii.h"
#include "platform/unita.h"

namespace fs = std::filesystem;

TUltimoBilancia UltimoBilancia;

namespace {

bool RiferimentoBatteriaPresente() { return !RiferimentoBatteriaFisso.empty(); }

// Missing, silent or failed stems measure at or below this.
constexpr double kLufsEscluso = -69.0;

void LeggiRiferimentiManuali(const std::string& midi) {
    AzzeraRiferimentiVolume();
    if (midi.empty() || !platform::Esiste(PercorsoSidecar(midi))) return;
    const platform::FileIni ini(PercorsoSidecar(midi));
    for (int32_t n = 1; n <= 16; ++n) {
        const std::string numero = std::to_string(n);
        if (!ini.ReadBool("RiferimentiVolume", "AttivoCh" + numero, true)) continue;
        ImpostaRiferimentoVolume(n - 1, ini.ReadFloat("RiferimentiVolume", "SecondiCh" + numero, -1.0),
                                 ini.ReadFloat("RiferimentiVolume", "GuadagnoCh" + numero,
                                               std::numeric_limits<double>::quiet_NaN()));
    }
}

void AzzeraStore(const std::string& midi) {
    UltimoBilancia = TUltimoBilancia{};
    UltimoBilancia.UltimoBilanciaMidi = midi;
}

TLavoroBilancio NuovoLavoro(const std::vector<std::string>& stem) {
    TLavoroBilancio x;
    for (const std::string& s : stem) {
        TStemBilancio record;
        record.Percorso = s;
        record.Nome = fs::path(s).filename().string();
        x.Stem.push_back(std::move(record));
    }
    return x;
}

void Misura(TLavoroBilancio& x, const TControlliBilanciamento& controlli, const std::string& midi) {
    const uint64_t inizio = platform::TickCountMs();
    const std::vector<std::string> percorsi = CampoStem(x.Stem, &TStemBilancio::Percorso);
    std::vector<double> lufs = CampoStem(x.Stem, &TStemBilancio::Lufs);
    TProfiliLoudness profili;
    MisuraLoudnessParallela(percorsi, lufs, profili);
    LogDiagnosi("TEMPI bilanciamento - misura iniziale: " + std::to_string(platform::TickCountMs() - inizio) + " ms");
    if (RegolaVolumeAttiva('W')) RecuperoCaliCanali(percorsi, midi, lufs, profili, controlli);
    for (size_t i = 0; i < x.Stem.size(); ++i) {
        x.Stem[i].Lufs = lufs[i];
        x.Stem[i].Profilo = std::move(profili[i]);
    }
}

// Puts every counted stem and its series at 100 % user volume.
void Livelli(TLavoroBilancio& x, const TControlliBilanciamento& controlli) {
    const int32_t guida = StatoAudioMixer.Interruttori.MixerGuidaRiferimento;
    for (TStemBilancio& s : x.Stem) {
        const double compensazione = CompensazioneStemGriglia(s.Percorso, controlli.Griglia);
        if (compensazione != 0.0) {
            LogDiagnosi("compensazione " + s.Nome + ": " + Dec1(compensazione) + " dB esclusi dal recupero automatico");
        }
        const bool guidaStem = guida >= 0 && NomeHaCanale(s.Nome, guida + 1);
        if (guidaStem || s.Lufs <= kLufsEscluso) {
            LogDiagnosi("bilanciamento " + s.Nome + ": MANCANTE O MUTO (escluso)");
            continue;
        }
        s.Incluso = true;
        s.Fattore = GuadagnoGrigliaStem(s.Percorso, controlli.Griglia, controlli.CursoreBatteria);
        const double spostamento = platform::DbDaGuadagno(s.Fattore) + compensazione;
        s.Livello = s.Lufs - spostamento;
        for (double& v : s.Profilo) v -= spostamento;
        s.Programma = NomeHaCanale(s.Nome, 10) ? 128 : ProgrammaStemGriglia(s.Percorso, controlli.Griglia);
        LogDiagnosi("bilanciamento " + s.Nome + ": " + Dec1(s.Lufs) + " LUFS, fattore utente " + Dec2(s.Fattore) +
                    ", al 100% " + Dec1(s.Livello));
    }
}

size_t ContaInclusi(const TLavoroBilancio& x) {
    return static_cast<size_t>(
        std::count_if(x.Stem.begin(), x.Stem.end(), [](const TStemBilancio& s) { return s.Incluso; }));
}

void Mediana(TLavoroBilancio& x, double soglia) {
    std::vector<double> livelli;
    for (const TStemBilancio& s : x.Stem) {
        if (s.Incluso) livelli.push_back(s.Livello);
    }
    std::sort(livelli.begin(), livelli.end());
    x.Mediana = livelli[livelli.size() / 2];
    LogDiagnosi("bilanciamento: mediana " + Dec1(x.Mediana) + ", soglia " + Dec1(x.Mediana + soglia) + " LUFS");
}

void MixContestuale(TLavoroBilancio& x) {
    const TProfiliLoudness profili = CampoStem(x.Stem, &TStemBilancio::Profilo);
    const std::vector<int32_t> programmi = CampoStem(x.Stem, &TStemBilancio::Programma);
    const std::vector<bool> inclusi = CampoStem(x.Stem, &TStemBilancio::Incluso);
    for (size_t i = 0; i < x.Stem.size(); ++i) {
        TStemBilancio& s = x.Stem[i];
        if (!s.Incluso || !platform::Esiste(s.Percorso)) continue;
        double rapporto = 0.0;
        int32_t finestre = 0;
        if (!RiferimentoBatteriaPresente() && CanaleRitmicoMix(s.Programma)) {
            s.Guadagno =
                GuadagnoMixContestuale(static_cast<int32_t>(i), {profili, programmi, inclusi}, 0.0, rapporto, finestre);
        }
        LogDiagnosi("mix contestuale " + s.Nome + ": rapporto " + Dec1(rapporto) + " dB, finestre " +
                    std::to_string(finestre) + ", correzione " + Dec1(s.Guadagno) + " dB");
    }
    for (const TStemBilancio& s : x.Stem) {
        if (s.Guadagno < 0.0) LogDiagnosi("bilanciamento " + s.Nome + ": tagliato di " + Dec1(s.Guadagno) + " dB");
        if (s.Guadagno > 0.0) LogDiagnosi("bilanciamento " + s.Nome + ": rialzato di " + Dec1(s.Guadagno) + " dB");
    }
}

void MixContestualeFinale(TLavoroBilancio& x, const TControlliBilanciamento& controlli) {
    if (RiferimentoBatteriaPresente()) {
        LogDiagnosi("mix contestuale: saltato, i livelli seguono il nominale MIDI ancorato alla batteria");
        return;
    }
    const double aumentoMassimo = BatteriaSfzMotore2(controlli.Griglia, controlli.Motore) ? 12.0 : 0.0;
    const TProfiliLoudness profili = CampoStem(x.Stem, &TStemBilancio::Profilo);
    const std::vector<int32_t> programmi = CampoStem(x.Stem, &TStemBilancio::Programma);
    const std::vector<bool> inclusi = CampoStem(x.Stem, &TStemBilancio::Incluso);
    // Each decision hears the gains decided before it in this loop.
    std::vector<double> guadagni = CampoStem(x.Stem, &TStemBilancio::Guadagno);
    for (size_t i = 0; i < x.Stem.size(); ++i) {
        TStemBilancio& s = x.Stem[i];
        if (!s.Incluso || !CanaleRitmicoMix(s.Programma)) continue;
        double rapporto = 0.0;
        int32_t finestre = 0;
        s.Guadagno = GuadagnoRitmicoMix(static_cast<int32_t>(i), {profili, programmi, inclusi}, aumentoMassimo,
                                        guadagni, rapporto, finestre);
        guadagni[i] = s.Guadagno;
        LogDiagnosi("mix contestuale finale " + s.Nome + ": solo accompagnamento corretto, rapporto " + Dec1(rapporto) +
                    " dB, finestre " + std::to_string(finestre) + ", correzione " + Dec1(s.Guadagno) + " dB");
    }
}

void SalvaGuadagniStore(const TLavoroBilancio& x) {
    for (const TStemBilancio& s : x.Stem) {
        for (int32_t c = 1; c <= 16; ++c) {
            if (NomeHaCanale(s.Nome, c)) UltimoBilancia.UltimoBilanciaDb[static_cast<size_t>(c - 1)] = s.Guadagno;
        }
    }
    UltimoBilancia.UltimoBilanciaValido = true;
}

// With recupero, the stems the gains rewrote are measured for the part recovery while the
// cymbal check runs; the recovery takes those measures over unless the check rewrites the
// stem again.
void Applica(const TLavoroBilancio& x, const TControlliBilanciamento& controlli, bool recupero,
             const std::function<void()>& accanto = {}) {
    const uint64_t inizio = platform::TickCountMs();
    if (!ApplicaGuadagniBilancio(x, controlli.Annulla, accanto)) return;
    LogDiagnosi("TEMPI bilanciamento - applicazione guadagni parallela: " +
                std::to_string(platform::TickCountMs() - inizio) + " ms");
    if (!recupero) return;
    for (const TStemBilancio& s : x.Stem) {
        if (!s.Script.empty() || s.Guadagno != 0.0) AnticipaMisuraLoudness(s.Percorso);
    }
}

// Ends the run without touching the stems any further; the store no longer holds a decision.
bool FermaSeAnnullato(const TControlliBilanciamento& controlli) {
    if (!AnnullamentoRichiesto(controlli)) return false;
    UltimoBilancia.UltimoBilanciaValido = false;
    return true;
}

void Bilancia(const std::vector<std::string>& stem, double soglia, const TControlliBilanciamento& controlli,
              const std::string& midi) {
    LeggiRiferimentiManuali(midi);
    AzzeraStore(midi);
    if (FermaSeAnnullato(controlli)) return;
    if (stem.size() < 2) {
        UltimoBilancia.UltimoBilanciaValido = !midi.empty();
        return;
    }
    TLavoroBilancio x = NuovoLavoro(stem);
    const TFineMisureLoudnessAnticipate misureRecupero;
    Misura(x, controlli, midi);
    if (FermaSeAnnullato(controlli)) return;
    Livelli(x, controlli);
    if (ContaInclusi(x) < 2) {
        UltimoBilancia.UltimoBilanciaValido = !midi.empty();
        return;
    }
    Mediana(x, soglia);
    MixContestuale(x);
    MixContestualeFinale(x, controlli);
    const TPuliziaScript pulizia{x.Stem};
    const bool curve = !midi.empty() && CurveRuoliBilancio(x, midi, StatoAudioMixer.Interruttori.MixerGuidaRiferimento,
                                                           controlli.Griglia);
    if (!midi.empty()) SalvaGuadagniStore(x);
    if (FermaSeAnnullato(controlli)) return;
    const bool recupero = !curve && RegolaVolumeAttiva('W');
    // The drum step reads and may rewrite the drum stem alone: when that stem takes nothing
    // from the gains, it runs while the other stems take theirs. The part recovery instead
    // measures the rewritten stems during the drum step, so it keeps the gains first.
    if (!recupero && PiattiSenzaGuadagni(x)) {
        Applica(x, controlli, false, [&] { PiattiBilancio(x, controlli, midi); });
        if (FermaSeAnnullato(controlli)) return;
    } else {
        Applica(x, controlli, recupero);
        if (FermaSeAnnullato(controlli)) return;
        PiattiBilancio(x, controlli, midi);
        if (FermaSeAnnullato(controlli)) return;
    }
    if (curve) {
        LogDiagnosi("recupero statico delle parti escluso: guadagno gia deciso per ruolo nel tempo");
    } else if (recupero) {
        RecuperoPartiCanali(CampoStem(x.Stem, &TStemBilancio::Percorso), midi, controlli,
                            CampoStem(x.Stem, &TStemBilancio::Incluso));
        FermaSeAnnullato(controlli);
    }
}

}  // namespace

bool NomeHaCanale(const std::string& nome, int32_t canale) {
    return MinuscoleAscii(nome).find("_ch" + std::to_string(canale) + ".wav") != std::string::npos;
}

std::string Dec1(double valore) { return platform::FormatFloat("0.0", valore); }
std::string Dec2(double valore) { return platform::FormatFloat("0.00", valore); }

void BilanciamentoCanali(const std::vector<std::string>& stem, double soglia, const TControlliBilanciamento& controlli,
                         const std::string& midi) {
    try {
        Bilancia(stem, soglia, controlli, midi);
    } catch (...) {
        UltimoBilancia.UltimoBilanciaValido = false;
        throw;
    }
}

bool BatteriaSfzMotore2(const TTestiGriglia* griglia, int32_t motore) {
    if (griglia == nullptr || griglia->Righe.size() <= 11 || griglia->Colonne <= 1 || motore != 2) return false;
    std::string banco = griglia->Cella(1, 11);
    const size_t inizio = banco.find_first_not_of(" \t\r\n");
    if (inizio == std::string::npos) return false;
    banco = banco.substr(inizio, banco.find_last_not_of(" \t\r\n") - inizio + 1);
    return EstensioneMinuscola(banco) == ".sfz";
}
