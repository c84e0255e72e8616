#include "lyrics/codifica_testo.h"

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/file_binario.h"

namespace {

bool Continuazione(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// Length of the well-formed sequence at i, 0 when there is none.
size_t LunghezzaSequenza(std::string_view t, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(t[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    size_t n = 0;
    unsigned char minimo = 0x80, massimo = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) minimo = 0xA0;  // overlong
        if (c == 0xED) massimo = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) minimo = 0x90;  // overlong
        if (c == 0xF4) massimo = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    if (i + n > t.size() || b(i + 1) < minimo || b(i + 1) > massimo) return 0;
    for (size_t k = 2; k < n; ++k) {
        if (!Continuazione(b(i + k))) return 0;
    }
    return n;
}

void AggiungiCodice(std::string& r, uint32_t codice) {
    if (codice < 0x80) {
        r += static_cast<char>(codice);
    } else if (codice < 0x800) {
        r += static_cast<char>(0xC0 | (codice >> 6));
        r += static_cast<char>(0x80 | (codice & 0x3F));
    } else {
        r += static_cast<char>(0xE0 | (codice >> 12));
        r += static_cast<char>(0x80 | ((codice >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (codice & 0x3F));
    }
}

struct ChiudiIconv {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// Converts as much as iconv accepts; on a byte it cannot take, calls scarto (which may
// append a replacement) and goes on after that byte when scarto returns true.
template <typename Scarto>
bool Converti(iconv_t cd, std::string_view testo, std::string& uscita, Scarto scarto) {
    std::vector<char> ingresso(testo.begin(), testo.end());
    char* in = ingresso.data();
    size_t restanti = ingresso.size();
    char blocco[4096];
    while (restanti > 0) {
        char* out = blocco;
        size_t spazio = sizeof blocco;
        const size_t esito = iconv(cd, &in, &restanti, &out, &spazio);
        uscita.append(blocco, static_cast<size_t>(out - blocco));
        if (esito != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        if (errno == EINVAL || !scarto(static_cast<unsigned char>(*in))) return false;
        ++in;
        --restanti;
    }
    char* out = blocco;
    size_t spazio = sizeof blocco;
    iconv(cd, nullptr, nullptr, &out, &spazio);
    uscita.append(blocco, static_cast<size_t>(out - blocco));
    return true;
}

std::string CodificaRilevata(std::string_view testo) {
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> rilevatore(uchardet_new(),
                                                                                           uchardet_delete);
    if (!rilevatore) return {};
    if (uchardet_handle_data(rilevatore.get(), testo.data(), testo.size()) != 0) return {};
    uchardet_data_end(rilevatore.get());
    const char* nome = uchardet_get_charset(rilevatore.get());
    return nome ? nome : "";
}

void TogliBom(std::string& testo) {
    if (testo.size() >= 3 && testo.compare(0, 3, "\xEF\xBB\xBF") == 0) testo.erase(0, 3);
}

std::string FineRigheLf(const std::string& testo) {
    std::string r;
    r.reserve(testo.size());
    for (size_t i = 0; i < testo.size(); ++i) {
        if (testo[i] != '\r') {
            r += testo[i];
            continue;
        }
        r += '\n';
        if (i + 1 < testo.size() && testo[i + 1] == '\n') ++i;
    }
    return r;
}

}  // namespace

bool EUtf8Valido(std::string_view testo) {
    for (size_t i = 0; i < testo.size();) {
        const size_t n = LunghezzaSequenza(testo, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string TestoUtf8(std::string_view testo) {
    if (EUtf8Valido(testo)) return std::string(testo);
    return DaWindows1252(testo);
}

std::string DaWindows1252(std::string_view testo) {
    std::string r;
    const auto controlloC1 = [&r](unsigned char c) {
        AggiungiCodice(r, c);
        return true;
    };
    iconv_t grezzo = iconv_open("UTF-8", "WINDOWS-1252");
    if (grezzo != reinterpret_cast<iconv_t>(-1)) {
        const std::unique_ptr<void, ChiudiIconv> cd(grezzo);
        if (Converti(grezzo, testo, r, controlloC1)) return r;
    }
    // Without the code page every byte is taken as Latin-1, its nearest relative.
    r.clear();
    for (char c : testo) AggiungiCodice(r, static_cast<unsigned char>(c));
    return r;
}

bool ConvertiInUtf8(std::string_view testo, const std::string& codifica, std::string& risultato) {
    iconv_t grezzo = iconv_open("UTF-8", codifica.c_str());
    if (grezzo == reinterpret_cast<iconv_t>(-1)) return false;
    const std::unique_ptr<void, ChiudiIconv> cd(grezzo);
    std::string r;
    if (!Converti(grezzo, testo, r, [](unsigned char) { return false; })) return false;
    risultato = std::move(r);
    return true;
}

bool CaricaTestoUtf8(const std::string& percorso, std::string& testo) {
    std::vector<uint8_t> byte;
    if (!platform::LeggiFileBinario(percorso, byte)) return false;
    std::string grezzo(byte.begin(), byte.end());
    const std::string codifica = CodificaRilevata(grezzo);
    if (!codifica.empty() && codifica != "UTF-8" && codifica != "ASCII") ConvertiInUtf8(grezzo, codifica, grezzo);
    TogliBom(grezzo);
    testo = FineRigheLf(grezzo);
    return true;
}
