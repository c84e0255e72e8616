#include <array>
#include <optional>
#include <string_view>

#include "services/pulizia_scarti.h"
#include "platform/nomi_percorso.h"
#include "platform/testo_ascii.h"

namespace {

constexpr std::array<std::string_view, 10> kSuffissiScarto = {
    "_log_diagnosi.txt",      "_log_diagnosi.old.txt",    "_diagnosi_base.tsv", "_picchi_dopo_q.tsv",
    "_bilanciamento_ruoli.tsv", "_intonazione_insieme.tsv", "_preview_cache.ini", "_export_canali.ini",
    "_tobrisa_temp.wav",      "_corde.wav"};

constexpr std::string_view kRapida = "_rapida";

// Strictly longer than the suffix and ending with it.
bool FinisceCon(std::string_view nome, std::string_view suffisso) {
    return nome.size() > suffisso.size() && nome.substr(nome.size() - suffisso.size()) == suffisso;
}

bool ECifra(char c) { return c >= '0' && c <= '9'; }

// The position after the digits that start at `da`; `da` itself when there are none.
size_t FineCifre(std::string_view testo, size_t da) {
    while (da < testo.size() && ECifra(testo[da])) ++da;
    return da;
}

// Cuts a final "_rapida<digits>": the base of a quick-preview copy is the song's.
std::string SenzaRapida(std::string base) {
    const size_t pos = base.rfind(kRapida);
    if (pos == std::string::npos) return base;
    const size_t cifre = pos + kRapida.size();
    const size_t fine = FineCifre(base, cifre);
    if (fine > cifre && fine == base.size()) base.resize(pos);
    return base;
}

// A quick-preview copy of the song's MIDI, settings file or cut MIDI.
bool CopiaRapida(std::string_view nome, std::string& base) {
    const size_t pos = nome.rfind(kRapida);
    if (pos == std::string_view::npos) return false;
    const size_t cifre = pos + kRapida.size();
    const size_t fine = FineCifre(nome, cifre);
    if (fine == cifre) return false;
    const std::string_view resto = nome.substr(fine);
    if (resto != ".mid" && resto != ".kar" && resto != "_sf2.txt" && resto != ".mid_cut.mid") return false;
    base = std::string(nome.substr(0, pos));
    return true;
}

// A per-channel stem "<base>_ch<n>.wav".
bool StemCanale(std::string_view nome, std::string& base) {
    const size_t pos = nome.rfind("_ch");
    if (pos == std::string_view::npos) return false;
    const size_t fine = FineCifre(nome, pos + 3);
    if (fine == pos + 3 || nome.substr(fine) != ".wav") return false;
    base = std::string(nome.substr(0, pos));
    return true;
}

// A preview, a stem or a processed copy of a stem. None of them when the WAV is not named
// like one; a processed copy answers for the stem it came from.
std::optional<bool> BaseDaWav(const std::string& nome, int32_t profondita, std::string& base) {
    const size_t anteprima = nome.find("_preview");
    if (anteprima != std::string::npos) {
        base = nome.substr(0, anteprima);
        return true;
    }
    if (StemCanale(nome, base)) return true;
    for (std::string_view variante : {"_norm.wav", "_ombre.wav", "_mixcorde.wav"}) {
        if (FinisceCon(nome, variante)) {
            return BaseBranoDaScarto(nome.substr(0, nome.size() - variante.size()) + ".wav", profondita + 1, base);
        }
    }
    return std::nullopt;
}

}  // namespace

bool BaseBranoDaScarto(const std::string& nome, int32_t profondita, std::string& baseBrano) {
    if (profondita > 3) return false;
    for (std::string_view suffisso : kSuffissiScarto) {
        if (FinisceCon(nome, suffisso)) {
            baseBrano = SenzaRapida(nome.substr(0, nome.size() - suffisso.size()));
            return true;
        }
    }
    if (FinisceCon(nome, ".tsv")) {
        size_t motore = nome.find("_diagnosi_base_motore");
        if (motore == std::string::npos) motore = nome.find("_picchi_sostenuti_motore");
        if (motore != std::string::npos) {
            baseBrano = SenzaRapida(nome.substr(0, motore));
            return true;
        }
    }
    if (CopiaRapida(nome, baseBrano)) return true;
    if (FinisceCon(nome, ".wav")) {
        if (const std::optional<bool> wav = BaseDaWav(nome, profondita, baseBrano)) return *wav;
    }
    const size_t guadagno = nome.find(".prima_guadagno_");
    if (guadagno != std::string::npos && guadagno > 0) {
        return BaseBranoDaScarto(nome.substr(0, guadagno), profondita + 1, baseBrano);
    }
    return false;
}

bool FileScartoZor(const std::string& percorso, std::string& baseBrano) {
    baseBrano.clear();
    const std::string nome = MinuscoleAscii(NomeInPercorso(percorso));
    std::string base;
    if (!BaseBranoDaScarto(nome, 0, base)) return false;
    baseBrano = SenzaRapida(base);
    return true;
}
