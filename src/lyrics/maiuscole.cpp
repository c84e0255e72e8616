#include "lyrics/maiuscole.h"

#include <utf8proc.h>

namespace {

// Applies a code point mapping chosen by position (0 for the first character).
template <typename Mappa>
std::string MappaCaratteri(std::string_view testo, Mappa mappa) {
    std::string r;
    r.reserve(testo.size());
    const auto* byte = reinterpret_cast<const utf8proc_uint8_t*>(testo.data());
    size_t i = 0;
    size_t indice = 0;
    while (i < testo.size()) {
        utf8proc_int32_t codice = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(byte + i, static_cast<utf8proc_ssize_t>(testo.size() - i), &codice);
        if (n <= 0) {
            r += testo[i++];
        } else {
            utf8proc_uint8_t codificato[4];
            const utf8proc_ssize_t m = utf8proc_encode_char(mappa(codice, indice), codificato);
            r.append(reinterpret_cast<const char*>(codificato), static_cast<size_t>(m));
            i += static_cast<size_t>(n);
        }
        ++indice;
    }
    return r;
}

}  // namespace

std::string MaiuscoleUnicode(std::string_view testo) {
    return MappaCaratteri(testo, [](utf8proc_int32_t c, size_t) { return utf8proc_toupper(c); });
}

std::string MinuscoleUnicode(std::string_view testo) {
    return MappaCaratteri(testo, [](utf8proc_int32_t c, size_t) { return utf8proc_tolower(c); });
}

std::string MaiuscoleIniziali(std::string_view testo) {
    std::string r;
    size_t inizio = 0;
    while (true) {
        const size_t spazio = testo.find(' ', inizio);
        const std::string_view parola = testo.substr(inizio, spazio == std::string_view::npos ? spazio : spazio - inizio);
        r += MappaCaratteri(parola, [](utf8proc_int32_t c, size_t indice) {
            return indice == 0 ? utf8proc_toupper(c) : utf8proc_tolower(c);
        });
        if (spazio == std::string_view::npos) break;
        r += ' ';
        inizio = spazio + 1;
    }
    return r;
}
