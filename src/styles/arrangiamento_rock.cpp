#include "styles/arrangiamento_rock.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <span>

#include "midi/chunk_midi.h"
#include "midi/guadagni_griglia.h"
#include "midi/nome_temp.h"
#include "midi/traccia_midi.h"
#include "platform/arrotonda.h"
#include "platform/file_binario.h"
#include "styles/copia_stile.h"

namespace {

namespace fs = std::filesystem;

// Calls f with every track of the file, in order; false at the first bad chunk or body.
bool PerOgniTraccia(const std::string& file, std::vector<uint8_t>& intestazione,
                    const std::function<void(TArrayEventi&)>& f) {
    std::vector<uint8_t> dati;
    if (!platform::LeggiFileBinario(file, dati) || dati.size() < 14 ||
        !std::equal(dati.begin(), dati.begin() + 4, "MThd"))
        return false;
    const std::span<const uint8_t> d(dati);
    intestazione.assign(dati.begin(), dati.begin() + 14);
    size_t pos = 14;
    for (uint16_t n = 0; n < LeggiBE16(d, 10); ++n) {
        if (pos + 8 > d.size() || !std::equal(d.begin() + static_cast<std::ptrdiff_t>(pos),
                                              d.begin() + static_cast<std::ptrdiff_t>(pos + 4), "MTrk"))
            return false;
        const uint32_t lunghezza = LeggiBE32(d, pos + 4);
        if (lunghezza > d.size() - pos - 8) return false;
        TArrayEventi lista;
        if (!LeggiTraccia(d.subspan(pos + 8, lunghezza), lista)) return false;
        f(lista);
        pos += 8 + lunghezza;
    }
    return true;
}

bool Tom(uint8_t nota) {
    return nota == 41 || nota == 43 || nota == 45 || nota == 47 || nota == 48 || nota == 50;
}

void Asciuga(TArrayEventi& lista) {
    for (TEventoMidi& e : lista) {
        if (!e.DelCanale(9)) continue;
        if (e.EControllo(91))
            e.Dato2 = 0;
        else if (e.ENotaOn() && Tom(e.Dato1))
            e.Dato2 = static_cast<uint8_t>(std::max<int64_t>(1, platform::Arrotonda(e.Dato2 * 0.8)));
    }
}

void Rimuovi(const std::string& file) {
    std::error_code ec;
    if (!file.empty()) fs::remove(file, ec);
}

bool Riscrivi(const std::string& sorgente, const std::string& destinazione, const TProgrammiRock& programmi,
              bool batteriaAsciutta, std::vector<std::string>& temporanei) {
    std::string corrente = NomeFileTempUnico("zor_rock_", ".mid");
    temporanei.push_back(corrente);
    std::string errore;
    if (!CopiaFileStile(sorgente, corrente, errore)) return false;
    for (int32_t c = 0; c < 16; ++c) {
        const int32_t p = programmi[c];
        if (p < 0) continue;
        if (p >= 128) return false;
        std::string nuovo;
        std::error_code ec;
        if (ForzaProgrammaCanale(corrente, c, 0, p, nuovo) && fs::exists(nuovo, ec)) {
            temporanei.push_back(nuovo);
            corrente = nuovo;
        } else if (!ProgrammaGiaPresente(corrente, c, p)) {
            if (!nuovo.empty()) temporanei.push_back(nuovo);
            return false;
        }
    }
    if (batteriaAsciutta) {
        const std::string asciutto = NomeFileTempUnico("zor_rock_dry_", ".mid");
        temporanei.push_back(asciutto);
        if (!ApplicaBatteriaAsciutta(corrente, asciutto)) return false;
        corrente = asciutto;
    }
    return CopiaFileStile(corrente, destinazione, errore);
}

}  // namespace

bool ApplicaBatteriaAsciutta(const std::string& sorgente, const std::string& destinazione) {
    std::vector<uint8_t> intestazione, uscita;
    const bool letto = PerOgniTraccia(sorgente, intestazione, [&](TArrayEventi& lista) {
        Asciuga(lista);
        ScriviChunkTraccia(uscita, lista);
    });
    if (!letto) return false;
    intestazione.insert(intestazione.end(), uscita.begin(), uscita.end());
    return platform::ScriviFileBinario(destinazione, intestazione);
}

bool ProgrammaGiaPresente(const std::string& file, int32_t canale, int32_t programma) {
    bool visto = false, altro = false;
    std::vector<uint8_t> intestazione;
    const bool letto = PerOgniTraccia(file, intestazione, [&](TArrayEventi& lista) {
        for (const TEventoMidi& e : lista) {
            if (!e.DelCanale(canale)) continue;
            if (e.Tipo == 0xC0) {
                if (e.Dato1 == programma)
                    visto = true;
                else
                    altro = true;
            } else if ((e.EControllo(0) || e.EControllo(32)) && e.Dato2 != 0) {
                altro = true;
            }
        }
    });
    return letto && !altro && visto;
}

bool CreaArrangiamentoRock(const std::string& sorgente, const std::string& destinazione,
                           const TProgrammiRock& programmi, bool batteriaAsciutta) {
    std::error_code ec;
    if (!fs::exists(sorgente, ec) || fs::exists(destinazione, ec) ||
        fs::weakly_canonical(sorgente, ec) == fs::weakly_canonical(destinazione, ec))
        return false;
    std::vector<std::string> temporanei;
    bool riuscito = false;
    try {
        riuscito = Riscrivi(sorgente, destinazione, programmi, batteriaAsciutta, temporanei);
    } catch (const std::exception&) {
        riuscito = false;
    }
    for (const std::string& t : temporanei) Rimuovi(t);
    if (!riuscito) Rimuovi(destinazione);
    return riuscito;
}
