#include "lyrics/cue_video.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "lyrics/file_intro.h"
#include "lyrics/parole_ass.h"
#include "lyrics/testo_base.h"
#include "platform/arrotonda.h"
#include "platform/cartelle_sistema.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

namespace {

std::string Sostituisci(std::string_view testo, std::string_view da, std::string_view a) {
    std::string risultato;
    for (size_t i = 0; i < testo.size();) {
        if (testo.substr(i, da.size()) == da) {
            risultato += a;
            i += da.size();
        } else {
            risultato += testo[i++];
        }
    }
    return risultato;
}

std::string ConBarra(std::string cartella) {
    if (!cartella.empty() && cartella.back() != '/') cartella += '/';
    return cartella;
}

std::string Completo(const fs::path& p) {
    std::error_code ec;
    const fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal().string() : c.string();
}

bool EstensioneFont(const fs::path& p, bool conDfont) {
    std::string e = p.extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e == ".ttf" || e == ".ttc" || e == ".otf" || (conDfont && e == ".dfont");
}

// The font files of a folder, directly in it or with its subfolders; nothing when it cannot be
// listed. Shorter names first, so that the plain face of a family comes before its variants.
std::vector<fs::path> FileFont(const std::string& cartella, bool sottocartelle, bool conDfont) {
    std::vector<fs::path> file;
    std::error_code ec;
    if (sottocartelle) {
        for (fs::recursive_directory_iterator it(cartella, fs::directory_options::skip_permission_denied, ec), fine;
             !ec && it != fine; it.increment(ec)) {
            if (it->is_regular_file(ec) && EstensioneFont(it->path(), conDfont)) file.push_back(it->path());
        }
    } else {
        for (fs::directory_iterator it(cartella, ec), fine; !ec && it != fine; it.increment(ec)) {
            if (it->is_regular_file(ec) && EstensioneFont(it->path(), conDfont)) file.push_back(it->path());
        }
    }
    std::sort(file.begin(), file.end(), [](const fs::path& a, const fs::path& b) {
        const size_t la = a.stem().string().size(), lb = b.stem().string().size();
        return la != lb ? la < lb : a < b;
    });
    return file;
}

std::string Minuscole(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

TArrayCueSrt CaricaCueSrt(const std::string& percorsoSrt) { return CaricaCueSrtDaFile(percorsoSrt); }

std::string SecondiFFmpeg(double secondi) { return platform::FormatFloat("0.000", secondi); }

void RigheIntestazione(const std::string& edit1, const std::string& edit2, const std::string& audio,
                       std::string& riga1, std::string& riga2) {
    riga1 = Rifilato(edit1);
    riga2 = Rifilato(edit2);
    if (riga1.empty() && riga2.empty()) LeggiIntroTxt(audio, riga1, riga2);
}

int32_t AggiungiCueTitolo(TArrayCueSrt& cue, const std::string& riga1, const std::string& riga2,
                          std::string& logRiga) {
    logRiga.clear();
    const int32_t k = (riga1.empty() ? 0 : 1) + (riga2.empty() ? 0 : 1);
    if (k == 0 || cue.empty() || cue.front().Inizio < 1.5) return 0;
    const double d = cue.front().Inizio / k;
    TArrayCueSrt titoli;
    if (!riga1.empty()) titoli.push_back({0, d, riga1});
    if (!riga2.empty()) {
        const double j = riga1.empty() ? 0 : 1;
        titoli.push_back({j * d, (j + 1) * d, riga2});
    }
    cue.insert(cue.begin(), titoli.begin(), titoli.end());
    logRiga = "Intestazione aggiunta (" + std::to_string(k) + " righe, " + platform::FormatFloat("0.00", d) +
              " s ciascuna): " + riga1 + " | " + riga2;
    return k;
}

TFontVideo FontDimensione(const std::string& nome, int32_t size, int32_t height, bool grassetto) {
    TFontVideo f;
    const bool scelto = !nome.empty() && nome != "default";
    if (scelto) {
        f.Nome = nome;
        f.Punti = size != 0 ? std::abs(size)
                  : height != 0 ? static_cast<int32_t>(platform::Arrotonda(std::abs(height) * 72.0 / 96.0))
                                : 32;
    } else {
        f.Nome = "Helvetica";
        f.Punti = 32;
    }
    const float pixel = static_cast<float>(f.Punti) * 2.5f;
    f.FontDimensione = std::to_string(platform::Arrotonda(static_cast<double>(pixel)));
    f.Grassetto = scelto && grassetto;
    return f;
}

std::string EscapeDrawtext(std::string_view testo) {
    return Sostituisci(Sostituisci(Sostituisci(testo, "\\", "\\\\"), ":", "\\:"), "'", "\xE2\x80\x99");
}

std::string NormalizzaNomeFont(std::string_view testo) {
    std::string s;
    for (const char c : testo)
        if (!EBlank(c)) s += c;
    return Minuscole(s);
}

std::string TrovaFileFontBundle(const std::string& nome) {
    if (nome.empty()) return "";
    const std::string e = platform::CartellaEseguibile();
    if (e.empty()) return "";
    const std::vector<std::string> cartelle = {ConBarra(Completo(e)), ConBarra(Completo(platform::CartellaRisorse())),
                                               ConBarra(Completo(fs::path(e) / ".."))};
    for (const std::string& c : cartelle)
        for (const char* est : {".ttf", ".ttc", ".otf"})
            if (platform::FileEsiste(c + nome + est)) return Completo(c + nome + est);
    const std::string chiave = Minuscole(nome);
    for (const std::string& c : cartelle)
        for (const fs::path& f : FileFont(c, false, false))
            if (Minuscole(f.stem().string()) == chiave) return Completo(f);
    return "";
}

std::vector<std::string> CartelleFontSistema() {
    const std::string home = ConBarra(platform::CartellaHome());
    return {home + ".local/share/fonts/", home + ".fonts/", "/usr/local/share/fonts/", "/usr/share/fonts/"};
}

std::string TrovaFileFontMac(const std::string& nome, bool grassetto, const std::vector<std::string>& cartelle) {
    const std::string chiave = NormalizzaNomeFont(nome);
    if (chiave.empty()) return "";
    std::string migliore;
    for (const std::string& cartella : cartelle) {
        for (const fs::path& f : FileFont(cartella, true, true)) {
            const std::string b = NormalizzaNomeFont(f.stem().string());
            if (b.find(chiave) == std::string::npos) continue;
            const bool bold = b.find("bold") != std::string::npos;
            if (bold == grassetto) {
                migliore = f.string();
                break;
            }
            if (migliore.empty()) migliore = f.string();
        }
        if (!migliore.empty() &&
            (!grassetto || NormalizzaNomeFont(fs::path(migliore).stem().string()).find("bold") != std::string::npos))
            break;
    }
    return migliore;
}

TSpecificaFont SpecificaFont(const TFontVideo& font, std::vector<std::string>& log,
                             const std::vector<std::string>& cartelle) {
    TSpecificaFont s;
    const std::string faccia = font.Nome + (font.Grassetto ? ":style=Bold" : "");
    s.File = TrovaFileFontBundle(font.Nome);
    if (!s.File.empty()) log.push_back("Font bundlato trovato: " + s.File);
    else s.File = TrovaFileFontMac(font.Nome, font.Grassetto, cartelle);
    if (!s.File.empty()) {
        const std::string percorso = EscapeDrawtext(s.File);
        s.Specifica = "fontfile='" + percorso + "'";
        log.push_back("Font usato via fontfile: " + percorso);
    } else {
        s.Specifica = "font='" + EscapeDrawtext(faccia) + "'";
    }
    return s;
}

void SpezzaCueLunghe(TArrayCueSrt& cue, int32_t k) {
    TArrayCueSrt nuove;
    for (size_t i = 0; i < cue.size(); ++i) {
        const TCueSrt& c = cue[i];
        const TArrStrAss parole = SpezzaInParole(Rifilato(c.Testo));
        const int32_t caratteri = ContaCaratteriUtf8(c.Testo);
        if (static_cast<int32_t>(i) < k || parole.empty() || (parole.size() <= 7 && caratteri <= 54)) {
            nuove.push_back(c);
            continue;
        }
        const auto n = static_cast<int32_t>(parole.size());
        for (int32_t pos = 0; pos < n;) {
            const int32_t j = ParolePerPezzo(parole, pos, caratteri);
            TCueSrt pezzo;
            for (int32_t w = pos; w < pos + j; ++w) pezzo.Testo += (w > pos ? " " : "") + parole[size_t(w)];
            pezzo.Inizio = c.Inizio + pos * (c.Fine - c.Inizio) / n;
            pezzo.Fine = c.Inizio + (pos + j) * (c.Fine - c.Inizio) / n;
            nuove.push_back(std::move(pezzo));
            pos += j;
        }
    }
    cue = std::move(nuove);
}

int32_t ChiudiVuoti(TArrayCueSrt& cue) {
    int32_t estesi = 0;
    for (size_t i = 0; i + 1 < cue.size(); ++i) {
        if (cue[i + 1].Inizio > cue[i].Inizio && cue[i + 1].Inizio > cue[i].Fine) {
            cue[i].Fine = cue[i + 1].Inizio;
            ++estesi;
        }
    }
    return estesi;
}

std::vector<int32_t> ImpilaCue(const TArrayCueSrt& cue) {
    std::vector<int32_t> slot(cue.size(), -1);
    for (size_t i = 1; i < cue.size(); ++i) {
        if (cue[i - 1].Fine > cue[i].Inizio) {
            if (slot[i - 1] == -1) slot[i - 1] = 0;
            slot[i] = 1 - slot[i - 1];
        }
    }
    return slot;
}

std::string FiltroDrawtextCue(size_t indice, const TCueSrt& cue, int32_t slot, const std::string& specifica,
                              const std::string& fontDimensione) {
    const char* y = slot == 0 ? "(h/2)-text_h-6" : slot == 1 ? "(h/2)+6" : "(h-text_h)/2";
    return ",drawtext=textfile='cue_" + std::to_string(indice) + ".txt':" + specifica + ":fontsize=" +
           fontDimensione +
           ":fontcolor=yellow:borderw=2:bordercolor=black:shadowx=2:shadowy=2:shadowcolor=black@0.6:x=(w-text_w)/2:y=" +
           y + ":expansion=none:enable='between(t," + SecondiFFmpeg(cue.Inizio) + "," + SecondiFFmpeg(cue.Fine) +
           ")'";
}
