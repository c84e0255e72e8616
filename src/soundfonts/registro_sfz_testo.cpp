/*
 * Rewrites SFZ text in two steps that touch no file except to check that samples exist. The first
 * makes sample paths absolute line by line and throws on syntax it does not resolve. The second
 * cuts the joined text into headers and bodies, reads one opcode from each body, carries its value
 * down from global to region and writes the shifted sum into every region. Bodies are read from a
 * copy with blanked comments but edited in the original, so the two must keep the same length.
 */
#include "soundfonts/registro_sfz_testo.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>
#include <stdexcept>

#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

namespace {

std::string Rifila(const std::string& testo) {
    const size_t inizio = testo.find_first_not_of(" \t\r\n");
    if (inizio == std::string::npos) return {};
    return testo.substr(inizio, testo.find_last_not_of(" \t\r\n") - inizio + 1);
}

bool Commentata(const std::string& riga) {
    const size_t inizio = riga.find_first_not_of(" \t");
    return inizio != std::string::npos && riga.compare(inizio, 2, "//") == 0;
}

// The text is scanned by hand: a regular expression's matcher of the standard library
// recurses once per character of a repeated part, and a long line overflowed the stack.
bool Blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool InizioNome(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool CarattereNome(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

size_t DopoBlank(std::string_view t, size_t i) {
    while (i < t.size() && Blank(t[i])) ++i;
    return i;
}

// Whether blanks, a name and "=" follow one another somewhere in the value: a further
// opcode on the sample's line.
bool AltroOpcode(std::string_view v) {
    // Starts at 1 because a name must have a blank before it. "kick 01.wav volume=3" is caught,
    // while the blank in "my kick.wav" is taken as part of the file name.
    for (size_t i = 1; i < v.size(); ++i) {
        if (!Blank(v[i - 1]) || !InizioNome(v[i])) continue;
        size_t j = i;
        while (j < v.size() && CarattereNome(v[j])) ++j;
        j = DopoBlank(v, j);
        if (j < v.size() && v[j] == '=') return true;
        // The loop's increment resumes at j, so a name that directly follows the skipped blanks is
        // still tested: in "a b c=1" the scan goes from b to c.
        i = j - 1;
    }
    return false;
}

// Blanks are trimmed before the quotes are looked for, and backslashes become slashes before the
// path is joined. With the folder "/b/kit", "..\s\k.wav" gives "/b/s/k.wav"; a value starting with
// "/" is used as it stands.
std::string CampioneAssoluto(const std::string& riga, size_t fineEtichetta, const std::string& cartellaSfz) {
    std::string valore = Rifila(riga.substr(fineEtichetta));
    if (AltroOpcode(valore) || valore.find('$') != std::string::npos) {
        throw std::runtime_error("sample con sintassi complessa: percorso MIDI precedente conservato");
    }
    if (valore.size() > 1 && valore.front() == '"' && valore.back() == '"') valore = valore.substr(1, valore.size() - 2);
    std::replace(valore.begin(), valore.end(), '\\', '/');
    const fs::path percorso = valore.starts_with("/") ? fs::path(valore)
                                                      : fs::absolute(fs::path(cartellaSfz) / valore).lexically_normal();
    std::error_code errore;
    if (!fs::is_regular_file(percorso, errore)) throw std::runtime_error("sample non trovato: " + valore);
    return percorso.string();
}

// Every "//" comment of the text blanked, so positions stay where they were.
std::string SenzaCommenti(std::string testo) {
    for (size_t p = testo.find("//"); p != std::string::npos; p = testo.find("//", p)) {
        const size_t fine = std::min(testo.find('\n', p), testo.size());
        std::fill(testo.begin() + static_cast<std::ptrdiff_t>(p), testo.begin() + static_cast<std::ptrdiff_t>(fine), ' ');
        p = fine;
    }
    return testo;
}

// The opcode's value written in a header body, if any.
struct TValoreCorpo {
    // Tells a written 0, which overrides the inherited value, from no opcode at all, which
    // inherits.
    bool Scritto = false;
    int32_t Valore = 0;
    size_t Posizione = 0;  // of the number in the body
    size_t Lunghezza = 0;
};

struct TNumeroOpcode {
    size_t Posizione = 0;  // of the sign or first digit
    size_t Lunghezza = 0;
};

// The first "name = number" (name in any case, blanks around "=", an optional sign) at or
// after `da` whose name starts the text or follows a blank; a name at `da` itself counts
// only when `da` is the start.
std::optional<TNumeroOpcode> CercaOpcode(std::string_view t, std::string_view nome, size_t da) {
    for (size_t p = da; p < t.size(); ++p) {
        // The name is tried at the very start only when the text does not open with a blank;
        // otherwise p is the blank before it and the name starts at p + 1.
        const size_t inizio = p == 0 && !Blank(t[0]) ? 0 : p + 1;
        if (inizio != 0 && !Blank(t[p])) continue;
        if (t.size() - inizio < nome.size() || !UgualiSenzaMaiuscole(t.substr(inizio, nome.size()), nome)) continue;
        size_t i = DopoBlank(t, inizio + nome.size());
        if (i >= t.size() || t[i] != '=') continue;
        i = DopoBlank(t, i + 1);
        const size_t numero = i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        const size_t cifre = i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) != 0) ++i;
        // In " transpose = -12" the number is at 13 with length 3, sign included. A name without
        // digits after its "=" is passed over and the search goes on.
        if (i > cifre) return TNumeroOpcode{numero, i - numero};
    }
    return std::nullopt;
}

// False when the body cannot be read.
bool LeggiCorpo(const std::string& corpo, bool tune, TValoreCorpo& letto) {
    const std::string_view nome = tune ? "tune" : "transpose";
    const std::string pulito = SenzaCommenti(corpo);
    letto = {};
    const std::optional<TNumeroOpcode> trovato = CercaOpcode(pulito, nome, 0);
    if (!trovato) {
        std::string compatto = MinuscoleAscii(pulito);
        compatto.erase(std::remove_if(compatto.begin(), compatto.end(), [](unsigned char c) { return std::isspace(c); }),
                       compatto.end());
        // For tune, a "tune=" that shows up once blanks are removed but gave no number, such as
        // "tune=abc", refuses the bank. For transpose the body simply counts as having none.
        return !(tune && compatto.find("tune=") != std::string::npos);
    }
    const std::string numero = pulito.substr(trovato->Posizione, trovato->Lunghezza);
    const char* inizio = numero.data() + (numero[0] == '+' ? 1 : 0);
    const auto esito = std::from_chars(inizio, numero.data() + numero.size(), letto.Valore);
    // A number too large for int32_t ends here as unreadable.
    if (esito.ec != std::errc() || esito.ptr != numero.data() + numero.size()) return false;
    letto.Posizione = trovato->Posizione;
    letto.Lunghezza = numero.size();
    const size_t dopo = letto.Posizione + letto.Lunghezza;
    // "tune=12.5" would otherwise be read as 12 and leave ".5" behind the new number.
    if (tune && dopo < pulito.size() && std::string_view(" \t\r\n").find(pulito[dopo]) == std::string_view::npos) {
        return false;
    }
    // The opcode written twice cannot be read.
    if (CercaOpcode(pulito, nome, dopo)) return false;
    // Set last, so a body refused above is never marked as written.
    letto.Scritto = true;
    return true;
}

struct TTestata {
    size_t Inizio = 0;
    size_t Fine = 0;  // just after the ">"
    std::string Nome;
};

// Every "<global>", "<master>", "<group>", "<region>" and "<control>" in any case, in order.
std::vector<TTestata> Testate(const std::string& testo) {
    static constexpr std::string_view kNomi[] = {"global", "master", "group", "region", "control"};
    const std::string_view t(testo);
    std::vector<TTestata> testate;
    // Resumes just after the "<" rather than after the ">", so in "< <region>" the inner header is
    // still found. Names outside the list make no entry, and their text stays in the body of the
    // header before them.
    for (size_t p = t.find('<'); p != std::string_view::npos; p = t.find('<', p + 1)) {
        const size_t chiusa = t.find('>', p + 1);
        if (chiusa == std::string_view::npos) break;
        const std::string_view nome = t.substr(p + 1, chiusa - p - 1);
        for (const std::string_view atteso : kNomi) {
            if (!UgualiSenzaMaiuscole(nome, atteso)) continue;
            testate.push_back({p, chiusa + 1, std::string(atteso)});
            break;
        }
    }
    return testate;
}

}  // namespace

std::vector<std::string> RiscriviCampioniSfz(const std::vector<std::string>& righe, const std::string& cartellaSfz) {
    std::string tutto;
    for (const std::string& riga : righe) tutto += MinuscoleAscii(riga) + '\n';
    // The whole text is searched, comments included, so one of these words in a commented line
    // also refuses the bank.
    if (tutto.find("#include") != std::string::npos || tutto.find("#define") != std::string::npos ||
        tutto.find("default_path") != std::string::npos) {
        throw std::runtime_error("SFZ con include/macro/default_path: percorso MIDI precedente conservato");
    }
    std::vector<std::string> riscritte = righe;
    for (std::string& riga : riscritte) {
        // Only the search is done in lower case; the offset found is applied to the original line,
        // which keeps its case. What stands before the label, such as "<region> key=36", is kept.
        const size_t etichetta = MinuscoleAscii(riga).find("sample=");
        if (etichetta == std::string::npos || Commentata(riga)) continue;
        const size_t fine = etichetta + 7;
        riga = riga.substr(0, fine) + CampioneAssoluto(riga, fine, cartellaSfz);
    }
    return riscritte;
}

std::optional<std::string> SpostaRegioniSfz(const std::string& testo, bool tune, int32_t spostamento,
                                            int32_t& regioni) {
    regioni = 0;
    const std::vector<TTestata> testate = Testate(testo);
    // Without headers there is nothing to shift: the text comes back unchanged and the count stays
    // 0.
    if (testate.empty()) return testo;
    std::string uscita = testo.substr(0, testate.front().Inizio);
    int32_t globale = 0, master = 0, gruppo = 0;
    for (size_t h = 0; h < testate.size(); ++h) {
        const TTestata& t = testate[h];
        const size_t fineCorpo = h + 1 < testate.size() ? testate[h + 1].Inizio : testo.size();
        std::string corpo = testo.substr(t.Fine, fineCorpo - t.Fine);
        TValoreCorpo letto;
        // A control body is not read and passes through as it is, leaving the inherited values
        // alone.
        if (t.Nome != "control" && !LeggiCorpo(corpo, tune, letto)) return std::nullopt;
        if (t.Nome == "global") {
            // Each header resets the levels below it, so a new global or master drops the value of
            // an earlier group. With global 2, a group without the opcode and a shift of 5, a
            // region without its own value gets 7 and a region with -1 gets 4.
            globale = master = gruppo = letto.Scritto ? letto.Valore : 0;
        } else if (t.Nome == "master") {
            master = gruppo = letto.Scritto ? letto.Valore : globale;
        } else if (t.Nome == "group") {
            gruppo = letto.Scritto ? letto.Valore : master;
        } else if (t.Nome == "region") {
            ++regioni;
            const std::string nuovo = std::to_string((letto.Scritto ? letto.Valore : gruppo) + spostamento);
            if (letto.Scritto) {
                // The position was found in the blanked copy and fits here because blanking keeps
                // every offset.
                corpo.replace(letto.Posizione, letto.Lunghezza, nuovo);
            } else {
                // The blanks on both sides keep the opcode apart from its neighbours:
                // "<region>key=36" becomes "<region> transpose=7 key=36".
                corpo = (tune ? " tune=" : " transpose=") + nuovo + " " + corpo;
            }
        }
        uscita += "<" + t.Nome + ">" + corpo;
    }
    return uscita;
}
