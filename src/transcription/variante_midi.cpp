#include "transcription/variante_midi.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "analysis/raddoppio.h"
#include "analysis/respiro.h"
#include "midi/batteria.h"
#include "midi/correggi_midi.h"
#include "midi/correttore.h"
#include "midi/groove.h"
#include "midi/guadagni_griglia.h"
#include "midi/nome_temp.h"
#include "midi/riverbero_volumi.h"
#include "midi/stili_midi.h"
#include "platform/file_binario.h"
#include "platform/file_semplici.h"
#include "services/lingua_avvio.h"

namespace {

constexpr int32_t kCanaleBatteria = 9;

void Elimina(const std::string& percorso) {
    std::error_code errore;
    if (!percorso.empty()) std::filesystem::remove(percorso, errore);
}

// The chain's current file: the source until a step succeeds, then a file of the chain's
// own, deleted as soon as the next step replaces it.
struct TFileCorrente {
    std::string Nome;
    bool Proprio = false;

    void Sostituisci(const std::string& nuovo) {
        if (Proprio && nuovo != Nome) Elimina(Nome);
        Nome = nuovo;
        Proprio = true;
    }
    // A pass that writes a new file; false when it failed (its output, if any, is gone).
    bool Passo(const std::function<bool(const std::string&, std::string&)>& passo) {
        std::string uscita;
        const bool riuscito = passo(Nome, uscita) && !uscita.empty() && platform::FileEsiste(uscita);
        if (!riuscito) {
            if (uscita != Nome) Elimina(uscita);
            return false;
        }
        Sostituisci(uscita);
        return true;
    }
    bool Forza(int32_t canale, int32_t programma) {
        return Passo([&](const std::string& in, std::string& out) {
            return ForzaProgrammaCanale(in, canale, 0, programma, out);
        });
    }
};

using TPassoCorrezione = std::function<bool(const std::string&, std::string&)>;

const TPassoCorrezione kCorrezioni[6] = {
    [](const std::string& in, std::string& out) { return CorreggiMidi(in, out); },
    [](const std::string& in, std::string& out) { return CorreggiEspressioneFiati(in, out, false); },
    [](const std::string& in, std::string& out) { return ApplicaGroove(in, out); },
    [](const std::string& in, std::string& out) { return CorreggiStereoBatteria(in, out); },
    [](const std::string& in, std::string& out) { return SmussaVolumiMidi(in, out); },
    [](const std::string& in, std::string& out) { return AmmorbidisciAccentiPianoforte(in, out); },
};

bool Partecipa(const TOpzioniVariante& o, size_t riga) { return riga >= o.Partecipa.size() || o.Partecipa[riga]; }

bool VolumeETrasposizione(TFileCorrente& corrente, const TOpzioniVariante& o, int32_t& noteScartate) {
    std::array<double, 16> guadagni;
    guadagni.fill(1.0);
    std::array<int32_t, 16> semitoni{};
    bool cambia = false;
    for (size_t r = 0; r < o.CanaliUsati.size(); ++r) {
        const int32_t ch = o.CanaliUsati[r];
        if (ch < 0 || ch > 15 || ch == kCanaleBatteria || !Partecipa(o, r)) continue;
        if (o.VolumeMidi) {
            guadagni[ch] = std::clamp(o.VolumeCanale[ch], 0, 200) / 100.0;
            cambia = cambia || std::abs(guadagni[ch] - 1.0) > 0.005;
        }
        if (o.TonalitaMidi) {
            semitoni[ch] = std::clamp(o.TrasposizioneCanale[ch], -12, 12);
            cambia = cambia || semitoni[ch] != 0;
        }
    }
    if (!cambia) return true;
    return corrente.Passo([&](const std::string& in, std::string& out) {
        return AdattaCanaliGrigliaSemitoni(in, guadagni, semitoni, out, noteScartate);
    });
}

// The doubling deletes its input when it succeeds, the source included: the caller hands the
// chain a disposable copy.
bool Raddoppio(TFileCorrente& corrente) {
    std::string lavoro = corrente.Nome;
    std::string ombre;
    if (!ApplicaRaddoppioMidiIntero(lavoro, ombre)) return true;
    corrente.Nome = lavoro;
    corrente.Proprio = true;
    if (ombre.empty() || !platform::FileEsiste(ombre)) return true;
    const bool unito = UnisciMidi(corrente.Nome, ombre);
    Elimina(ombre);
    return unito;
}

bool Catena(TFileCorrente& corrente, const TOpzioniVariante& o, bool batteria, int32_t& noteScartate) {
    for (int i = 0; i < 6; ++i) {
        if (o.Correzioni[i] && (i != 3 || batteria)) corrente.Passo(kCorrezioni[i]);
    }
    for (size_t r = 0; o.Correzioni[8] && r < o.CanaliUsati.size(); ++r) {
        const int32_t ch = o.CanaliUsati[r];
        if (ch >= 0 && ch < 16 && ch != kCanaleBatteria && o.ProgrammaOriginale[ch] >= 52 &&
            o.ProgrammaOriginale[ch] <= 54 && Partecipa(o, r)) {
            corrente.Forza(ch, 48);
        }
    }
    if (o.Stile > 0 && !corrente.Passo([&](const std::string& in, std::string& out) {
            return ApplicaStileMidi(in, StileDaIndice(o.Stile - 1), out);
        })) {
        return false;
    }
    for (size_t r = 0; o.ProgrammaGM && r < o.CanaliUsati.size(); ++r) {
        const int32_t ch = o.CanaliUsati[r];
        if (ch < 0 || ch > 15 || ch == kCanaleBatteria || !Partecipa(o, r)) continue;
        const int32_t p = o.ProgrammaCanale[ch];
        if (p >= 0 && p <= 127 && p != o.ProgrammaOriginale[ch] && !corrente.Forza(ch, p)) return false;
    }
    if (o.Kit > 0 && batteria && !corrente.Forza(kCanaleBatteria, ProgrammaKit(o.Kit))) return false;
    if (o.Riverbero > 0 && !corrente.Passo([&](const std::string& in, std::string& out) {
            return ApplicaMandataRiverberoMidi(in, LivelloRiverbero(o.Riverbero), out);
        })) {
        return false;
    }
    if ((o.VolumeMidi || o.TonalitaMidi) && !VolumeETrasposizione(corrente, o, noteScartate)) return false;
    if (o.Correzioni[7] && !Raddoppio(corrente)) return false;
    if (o.Correzioni[6]) {
        corrente.Passo([&](const std::string& in, std::string& out) { return RespiroFiatiMidi(in, o.NomeBrano, out); });
    }
    return true;
}

uint32_t Be32(const std::vector<uint8_t>& b, size_t i) {
    return uint32_t{b[i]} << 24 | uint32_t{b[i + 1]} << 16 | uint32_t{b[i + 2]} << 8 | b[i + 3];
}

void MettiBe32(std::vector<uint8_t>& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

bool IntestazioneValida(const std::vector<uint8_t>& b) {
    return b.size() >= 14 && b[0] == 'M' && b[1] == 'T' && b[2] == 'h' && b[3] == 'd';
}

}  // namespace

int32_t LivelloRiverbero(int32_t voce) {
    if (voce <= 0) return 0;
    static const int32_t kLivelli[4] = {32, 64, 96, 127};
    return kLivelli[std::min(voce, 4) - 1];
}

int32_t ProgrammaKit(int32_t voce) {
    static const int32_t kProgrammi[8] = {0, 8, 16, 24, 25, 32, 40, 48};
    return voce >= 1 && voce <= 8 ? kProgrammi[voce - 1] : 0;
}

bool CreaMidiVariante(const std::string& sorgente, const TOpzioniVariante& opzioni, std::string& risultato,
                      int32_t& noteScartate) {
    risultato = sorgente;
    noteScartate = 0;
    const bool batteria =
        std::find(opzioni.CanaliUsati.begin(), opzioni.CanaliUsati.end(), kCanaleBatteria) != opzioni.CanaliUsati.end();
    TFileCorrente corrente{sorgente, false};
    if (!Catena(corrente, opzioni, batteria, noteScartate)) {
        if (corrente.Proprio) Elimina(corrente.Nome);
        return false;
    }
    risultato = corrente.Nome;
    return true;
}

bool UnisciMidi(std::string& a, const std::string& b) {
    std::vector<uint8_t> byteA;
    std::vector<uint8_t> byteB;
    if (!platform::LeggiFileBinario(a, byteA) || !platform::LeggiFileBinario(b, byteB)) return false;
    if (!IntestazioneValida(byteA) || !IntestazioneValida(byteB) || byteA[12] != byteB[12] ||
        byteA[13] != byteB[13]) {
        return false;
    }
    const uint32_t formato = uint32_t{byteA[8]} << 8 | byteA[9];
    const uint32_t tracce = (uint32_t{byteA[10]} << 8 | byteA[11]) + (uint32_t{byteB[10]} << 8 | byteB[11]);
    if (formato > 1 || tracce < 1 || tracce > 65535) return false;
    std::vector<uint8_t> uscita(byteA.begin(), byteA.begin() + 14);
    if (tracce > 1 && formato == 0) uscita[9] = 1;
    uscita[10] = static_cast<uint8_t>(tracce >> 8);
    uscita[11] = static_cast<uint8_t>(tracce & 0xFF);
    uscita.insert(uscita.end(), byteA.begin() + 14, byteA.end());
    uscita.insert(uscita.end(), byteB.begin() + 14, byteB.end());
    const std::string nome = NomeFileTempUnico("zor_ensemble_merged_", ".mid");
    if (!platform::ScriviFileBinario(nome, uscita)) {
        Elimina(nome);
        return false;
    }
    Elimina(a);
    a = nome;
    return true;
}

bool AggiungiTestoStileMidi(const std::string& sorgente, const std::string& nomeStile, std::string& risultato) {
    risultato.clear();
    const auto inizio = nomeStile.find_first_not_of(" \t\r\n");
    if (inizio == std::string::npos) return false;
    std::vector<uint8_t> b;
    if (!platform::LeggiFileBinario(sorgente, b) || b.size() < 22 || !IntestazioneValida(b)) return false;
    const uint64_t l = Be32(b, 4);
    if (b.size() < l + 16) return false;
    const size_t traccia = static_cast<size_t>(l + 8);
    if (b[traccia] != 'M' || b[traccia + 1] != 'T' || b[traccia + 2] != 'r' || b[traccia + 3] != 'k') return false;
    const uint64_t t = Be32(b, traccia + 4);
    if (t > b.size() - l - 16) return false;
    const std::string testo = TestoLingua("Stile MIDI: ", "MIDI style: ") + nomeStile;
    const uint64_t n = testo.size();
    if (n < 1 || n > 127 || t + n + 4 > 0xFFFFFFFFull) return false;
    std::vector<uint8_t> uscita(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(traccia));
    uscita.insert(uscita.end(), {'M', 'T', 'r', 'k'});
    MettiBe32(uscita, static_cast<uint32_t>(t + n + 4));
    uscita.insert(uscita.end(), {0x00, 0xFF, 0x01, static_cast<uint8_t>(n)});
    uscita.insert(uscita.end(), testo.begin(), testo.end());
    uscita.insert(uscita.end(), b.begin() + static_cast<std::ptrdiff_t>(l + 16), b.end());
    const std::string nome = NomeFileTempUnico("zor_style_text_", ".mid");
    if (!platform::ScriviFileBinario(nome, uscita)) {
        Elimina(nome);
        return false;
    }
    risultato = nome;
    return true;
}
