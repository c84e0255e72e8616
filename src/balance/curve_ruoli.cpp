/*
 * Converts a gain curve to and from text: an ffmpeg command script with linear gains, and a
 * compact list of dB values that can be read back. ScriviComandiRuoli and FiltroComandiRuoli
 * belong together, as both must use the filter instance name volume@ruoli.
 */
#include "balance/curve_ruoli.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/file_binario.h"
#include "platform/formato_numeri.h"
#include "platform/unita.h"

double MedianaInviluppo(const TProfiloLoudness& profilo) {
    if (profilo.empty()) return 0.0;
    TProfiloLoudness ordinato = profilo;
    std::stable_sort(ordinato.begin(), ordinato.end());
    return ordinato[ordinato.size() / 2];
}

bool ScriviComandiRuoli(const std::string& nomeFile, const TProfiloLoudness& curva) {
    if (curva.empty()) return false;
    std::string testo;
    testo.reserve(curva.size() * 40);
    std::string precedente;
    for (size_t i = 0; i < curva.size(); ++i) {
        // asendcmd looks at every command for every frame it passes, so a script of one line a
        // window costs time in the square of the song's length; a window that keeps the gain
        // of the one before changes nothing in the samples and gets no line.
        std::string guadagno = platform::FormatFloat("0.000000", platform::GuadagnoDaDb(curva[i]));
        // The comparison is on the formatted text, so differences beyond the sixth decimal produce
        // no line. A curve of 0, 0, -6 dB gives lines at 0.000 (1.000000) and 0.200 (0.501187)
        // only.
        if (i > 0 && guadagno == precedente) continue;
        testo += platform::FormatFloat("0.000", static_cast<double>(i) * 0.1);
        testo += " volume@ruoli volume ";
        testo += guadagno;
        testo += ";\n";
        precedente = std::move(guadagno);
    }
    if (!platform::ScriviFileBinario(nomeFile, std::vector<uint8_t>(testo.begin(), testo.end()))) {
        // When errno is 0 the exception carries a general I/O error instead of reporting success.
        throw std::system_error(errno ? errno : EIO, std::generic_category(), nomeFile);
    }
    return true;
}

std::string FiltroComandiRuoli(const std::string& nomeFile) {
    // The volume starts at 1 and the script's first line, at time 0, sets the real gain.
    return "asendcmd=filename=" + std::filesystem::path(nomeFile).filename().string() + ",volume@ruoli=1";
}

std::string CodificaInviluppoRuoli(const TProfiloLoudness& curva) {
    std::string testo;
    for (size_t i = 0; i < curva.size(); ++i) {
        if (i > 0) testo += ';';
        testo += platform::FormatFloat("0.00", curva[i]);
    }
    return testo;
}

bool DecodificaInviluppoRuoli(const std::string& testo, TProfiloLoudness& curva) {
    curva.clear();
    if (testo.empty()) return true;
    // A list of n items has n - 1 separators, so 432000 items, with 431999 separators, still pass.
    // Counting first rejects an overlong text before anything is stored.
    if (static_cast<size_t>(std::count(testo.begin(), testo.end(), ';')) >= kMaxFinestreCurva) return false;
    std::string_view resto = testo;
    while (true) {
        const size_t separatore = resto.find(';');
        double valore = 0.0;
        // On the last item separatore is npos, and substr then takes all that is left.
        if (!platform::LeggiReale(resto.substr(0, separatore), valore) || !std::isfinite(valore) ||
            valore < kMinGuadagnoCurva || valore > kMaxGuadagnoCurva) {
            curva.clear();
            return false;
        }
        curva.push_back(valore);
        if (separatore == std::string_view::npos) return true;
        resto.remove_prefix(separatore + 1);
    }
}
