#include "soundfonts/controllo_intonazione.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>

#include "platform/elimina_alla_fine.h"
#include "platform/file_semplici.h"
#include "platform/tempo.h"
#include "platform/testo_ascii.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/midi_intonazione.h"
#include "soundfonts/registro_intonazione.h"
#include "soundfonts/registro_sfz.h"
#include "soundfonts/sonda_intonazione.h"
#include "soundfonts/sonde_anticipate.h"
#include "soundfonts/stima_frequenza.h"
#include "soundfonts/sysex_intonazione.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kVelocita[2] = {64, 100};
constexpr int32_t kMassimoSonde = 7;

template <typename... A>
std::string Testo(const char* formato, A... valori) {
    char testo[512];
    std::snprintf(testo, sizeof testo, formato, valori...);
    return testo;
}

// What the survey of one channel's events found.
struct TCanaleTune {
    std::set<int32_t> Altezze;
    int32_t Programma = 0;
    int32_t Msb = 0, Lsb = 0;
    uint8_t RpnMsb = 127, RpnLsb = 127, NrpnMsb = 127, NrpnLsb = 127;
    bool UltimoNrpn = false;
    bool NotaIniziata = false;
    bool NonVerificabile = false;
    TArrayEventi Controlli;
};

bool ControlloDaCopiare(uint8_t numero) {
    return numero == 1 || numero == 6 || numero == 33 || numero == 38 || (numero >= 70 && numero <= 79) ||
           (numero >= 98 && numero <= 101);
}

void CambioDopoNota(TCanaleTune& c, int32_t& attuale, int32_t nuovo) {
    if (c.NotaIniziata && nuovo != attuale) c.NonVerificabile = true;
    attuale = nuovo;
}

void ControlloCanale(TCanaleTune& c, const TEventoMidi& e, bool sfz) {
    if (!c.NotaIniziata && ControlloDaCopiare(e.Dato1)) c.Controlli.push_back(e);
    switch (e.Dato1) {
        case 0: CambioDopoNota(c, c.Msb, e.Dato2); return;
        case 32: CambioDopoNota(c, c.Lsb, e.Dato2); return;
        case 101: c.RpnMsb = e.Dato2; c.UltimoNrpn = false; return;
        case 100: c.RpnLsb = e.Dato2; c.UltimoNrpn = false; return;
        case 99: c.NrpnMsb = e.Dato2; c.UltimoNrpn = true; return;
        case 98: c.NrpnLsb = e.Dato2; c.UltimoNrpn = true; return;
        case 6: case 38: case 96: case 97: break;
        default: return;
    }
    if (!c.UltimoNrpn) {
        if (c.RpnMsb == 0 && c.RpnLsb >= 1 && c.RpnLsb <= 4) c.NonVerificabile = true;
    } else if (sfz || !NrpnConsentito(c.NrpnMsb, c.NrpnLsb) || c.NotaIniziata) {
        c.NonVerificabile = true;
    }
}

TCanaleTune EsaminaCanale(const TArrayEventi& eventi, int32_t canale, bool sysexCattivo, bool sfz) {
    TCanaleTune c;
    c.NonVerificabile = sysexCattivo;
    for (const TEventoMidi& e : eventi) {
        if (!e.DelCanale(canale)) continue;
        if (e.ENotaOn()) {
            c.NotaIniziata = true;
            c.Altezze.insert(e.Dato1);
        } else if (e.Tipo == 0xC0) {
            CambioDopoNota(c, c.Programma, e.Dato1);
        } else if (e.Tipo == 0xB0) {
            ControlloCanale(c, e, sfz);
        }
    }
    return c;
}

// The probe pitches: up to 7 of the used ones, the lowest and the highest always among them.
std::vector<int32_t> AltezzeSonda(const std::set<int32_t>& usate) {
    const std::vector<int32_t> tutte(usate.begin(), usate.end());
    const auto conteggio = static_cast<int32_t>(tutte.size());
    const int32_t n = std::min(kMassimoSonde, conteggio);
    if (n <= 1) return tutte;
    std::vector<int32_t> sonde;
    for (int32_t p = 0; p < n; ++p) sonde.push_back(tutte[static_cast<size_t>((conteggio - 1) * p / (n - 1))]);
    return sonde;
}

struct TMisura {
    std::array<double, 2> Scarto{};
    std::array<bool, 2> Valida{};
    bool Entrambe() const { return Valida[0] && Valida[1]; }
};

// The check of one render, channel by channel.
struct TControllo {
    TSondaTune Sonda;
    int32_t Registro = 0;
    TTuneCanali Correzioni{};
    TTuneCanali Basso{};
    TTuneCanali Alto{};
    std::string BancoFile;

    // One channel's band and probes, for the verification.
    struct TBanda {
        int32_t Basso = 0, Alto = 127;
        bool DaGruppo = false;
    };

    bool Verifica(const std::vector<int32_t>& sonde, const std::vector<TMisura>& misure, const TBanda& banda,
                  const std::string& banco, int32_t fine) {
        TSondaTune prova = Sonda;
        prova.Banco = banco;
        for (size_t p = 0; p < sonde.size(); ++p) {
            if (sonde[p] < banda.Basso || sonde[p] > banda.Alto) continue;
            for (int v = 0; v < 2; ++v) {
                if (banda.DaGruppo && !misure[p].Valida[static_cast<size_t>(v)]) continue;
                double scarto = 0;
                if (!MisuraSonda(prova, sonde[p], kVelocita[v], Registro, scarto, fine) || std::fabs(scarto) > 3.0)
                    return false;
            }
        }
        return true;
    }
};

// The best run of probes whose deviations lie within 3 cents; count 0 when none.
struct TGruppo {
    int32_t Conteggio = 0, Inizio = -1, Fine = -1;
};

TGruppo MigliorGruppo(const std::vector<TMisura>& m) {
    TGruppo migliore;
    const auto n = static_cast<int32_t>(m.size());
    for (int32_t s = 0; s < n; ++s) {
        const TMisura& a = m[static_cast<size_t>(s)];
        if (!a.Entrambe() || std::fabs(a.Scarto[0] - a.Scarto[1]) > 3.0) continue;
        TGruppo g{1, s, s};
        double minimo = std::min(a.Scarto[0], a.Scarto[1]), massimo = std::max(a.Scarto[0], a.Scarto[1]);
        for (int32_t q = s + 1; q < n; ++q) {
            const TMisura& b = m[static_cast<size_t>(q)];
            if (!b.Entrambe()) continue;
            const double lo = std::min({minimo, b.Scarto[0], b.Scarto[1]});
            const double hi = std::max({massimo, b.Scarto[0], b.Scarto[1]});
            if (hi - lo > 3.0) break;
            minimo = lo;
            massimo = hi;
            ++g.Conteggio;
            g.Fine = q;
        }
        if (g.Conteggio > migliore.Conteggio) migliore = g;
    }
    return migliore;
}

// The band of a pitch group, accepted when it covers 75 % of the used pitches.
bool BandaDaGruppo(int32_t canale, const std::set<int32_t>& usate, const std::vector<int32_t>& sonde,
                   const std::vector<TMisura>& m, TControllo::TBanda& banda, int32_t& correzione) {
    const TGruppo g = MigliorGruppo(m);
    LogIntonazione(Testo("ch%d: gruppo per altezza: miglior gruppo di %d note (partenza sonda %d)", canale + 1,
                         g.Conteggio, g.Inizio));
    if (g.Conteggio < 3) return false;
    TScartiTune scarti;
    for (int32_t p = g.Inizio; p <= g.Fine; ++p)
        if (m[static_cast<size_t>(p)].Entrambe())
            for (const double s : m[static_cast<size_t>(p)].Scarto) scarti.push_back(s);
    if (!CorrezioneStabileMin(scarti, correzione, 6)) return false;
    banda.Basso = sonde[static_cast<size_t>(g.Inizio)] - 4;
    banda.Alto = 127;
    for (size_t p = static_cast<size_t>(g.Fine) + 1; p < sonde.size(); ++p) {
        if (m[p].Entrambe()) {
            banda.Alto = (sonde[static_cast<size_t>(g.Fine)] + sonde[p]) / 2;
            break;
        }
    }
    const auto usati = static_cast<int32_t>(usate.size());
    const auto coperti =
        static_cast<int32_t>(std::count_if(usate.begin(), usate.end(), [&](int32_t a) { return a >= banda.Basso && a <= banda.Alto; }));
    LogIntonazione(Testo("ch%d: gruppo per altezza: fascia %d..%d copre %d/%d altezze usate, correzione %d cent",
                         canale + 1, banda.Basso, banda.Alto, coperti, usati, correzione));
    if (usati <= 0 || coperti * 100 < usati * 75) return false;
    LogIntonazione(Testo("ch%d: scarto per altezza; gruppo note %d..%d coerente, correzione %d cent su note %d..%d "
                         "(%d/%d altezze usate)",
                         canale + 1, sonde[static_cast<size_t>(g.Inizio)], sonde[static_cast<size_t>(g.Fine)],
                         correzione, banda.Basso, banda.Alto, coperti, usati));
    banda.DaGruppo = true;
    return true;
}

std::string MotivoNessunaCorrezione(bool tutteValide, const TScartiTune& scarti, int32_t numeroSonde) {
    if (tutteValide && !scarti.empty()) {
        const auto [lo, hi] = std::minmax_element(scarti.begin(), scarti.end());
        if (*hi - *lo > 3.0)
            return Testo("scarti %.2f..%.2f cent: differenze tra note/velocity, non uno scarto comune", *lo, *hi);
        return Testo("scarti %.2f..%.2f cent: entro tolleranza 5 cent oppure oltre limite 35 cent", *lo, *hi);
    }
    return Testo("%d/%d misure valide: dati insufficienti o campione instabile",
                 std::min(static_cast<int32_t>(scarti.size()), 2 * numeroSonde), 2 * numeroSonde);
}

enum class TEsitoCanale { Prosegui, Interrompi, FineSfz };

TEsitoCanale ControllaCanale(TControllo& k, std::vector<std::string>& argomenti, int32_t iBanco, int32_t canale,
                             const TCanaleTune& info, bool sysexCattivo, const std::string& primoSysex,
                             bool& correzioneSf2) {
    const bool sfz = k.Sonda.Sfz;
    if (info.Altezze.empty()) return TEsitoCanale::Prosegui;
    const int32_t banco = info.Msb * 128 + info.Lsb;
    if (!sfz && banco != 0) {
        LogIntonazione(Testo("ch%d: banco SF2 non GM, controllo automatico saltato", canale + 1));
        return TEsitoCanale::Prosegui;
    }
    const std::vector<int32_t> sonde = AltezzeSonda(info.Altezze);
    const auto n = static_cast<int32_t>(sonde.size());
    LogIntonazione(Testo("ch%d: controllo strumento %s, %d altezze a velocity 64 e 100, centro su 13 finestre",
                         canale + 1, k.BancoFile.c_str(), n));
    k.Sonda.Programma = info.Programma;
    k.Sonda.NumeroBanco = banco;
    k.Sonda.Controlli = info.Controlli;
    std::vector<TMisura> misure(sonde.size());
    TScartiTune valide;
    bool tutteValide = true;
    for (size_t p = 0; p < sonde.size(); ++p) {
        for (int v = 0; v < 2; ++v) {
            double scarto = 0;
            if (MisuraSonda(k.Sonda, sonde[p], kVelocita[v], k.Registro, scarto, 0)) {
                misure[p].Scarto[static_cast<size_t>(v)] = scarto;
                misure[p].Valida[static_cast<size_t>(v)] = true;
                valide.push_back(scarto);
                LogIntonazione(Testo("ch%d nota%d velocity%d: scarto %.2f cent", canale + 1, sonde[p], kVelocita[v], scarto));
            } else {
                tutteValide = false;
                LogIntonazione(Testo("ch%d nota%d velocity%d: dato non affidabile, le altre altezze vengono comunque "
                                     "controllate",
                                     canale + 1, sonde[p], kVelocita[v]));
            }
        }
    }
    if (!ContinuaIntonazione()) return TEsitoCanale::Interrompi;
    if (info.NonVerificabile) {
        LogIntonazione(Testo("ch%d: misure raccolte; nessuna compensazione: %s", canale + 1,
                             sysexCattivo ? primoSysex.c_str() : "accordatura/preset variabili o NRPN non verificabile"));
        return TEsitoCanale::Prosegui;
    }
    if (!tutteValide)
        LogIntonazione(Testo("ch%d: gruppo per altezza: NumProbe=%d, SFZ=%s", canale + 1, n, sfz ? "True" : "False"));
    int32_t correzione = 0;
    TControllo::TBanda banda;
    bool corregge = false;
    const bool comune = tutteValide && CorrezioneStabileMin(valide, correzione, 2 * n);
    if (n >= 5 && !sfz && !comune) {
        int32_t correzioneGruppo = 0;
        corregge = BandaDaGruppo(canale, info.Altezze, sonde, misure, banda, correzioneGruppo);
        if (corregge) correzione = correzioneGruppo;
    }
    if (!corregge && comune) {
        banda = TControllo::TBanda{};
        corregge = true;
    }
    if (!corregge) {
        LogIntonazione(Testo("ch%d: nessuna correzione; %s", canale + 1,
                             MotivoNessunaCorrezione(tutteValide, valide, n).c_str()));
        return TEsitoCanale::Prosegui;
    }
    const std::string bancoRender = argomenti[static_cast<size_t>(iBanco)];
    if (sfz) {
        std::string variante, messaggio;
        if (PreparaTuneSfz(bancoRender, correzione, variante, messaggio) &&
            k.Verifica(sonde, misure, banda, variante, 0)) {
            argomenti[static_cast<size_t>(iBanco)] = variante;
            LogIntonazione(Testo("ch%d: variante SFZ temporanea, correzione %d cent verificata entro 3 cent", canale + 1,
                                 correzione));
        } else {
            LogIntonazione("SFZ: correzione non applicata, variante o verifica audio non riuscita: " + messaggio);
        }
        return TEsitoCanale::FineSfz;
    }
    if (k.Verifica(sonde, misure, banda, bancoRender, correzione)) {
        k.Correzioni[static_cast<size_t>(canale)] = correzione;
        k.Basso[static_cast<size_t>(canale)] = banda.Basso;
        k.Alto[static_cast<size_t>(canale)] = banda.Alto;
        correzioneSf2 = true;
    } else {
        LogIntonazione(Testo("ch%d: verifica audio compensazione SF2 non riuscita, nessuna modifica", canale + 1));
    }
    return TEsitoCanale::Prosegui;
}

// The plain probes ControllaCanale asks for, channel by channel, in its order.
std::vector<TRichiestaSonda> SondeDaMisurare(const TControllo& k, const std::array<TCanaleTune, 16>& canali) {
    std::vector<TRichiestaSonda> richieste;
    for (int32_t canale = 0; canale < 16; ++canale) {
        const TCanaleTune& info = canali[static_cast<size_t>(canale)];
        const int32_t banco = info.Msb * 128 + info.Lsb;
        if (canale == 9 || info.Altezze.empty() || (!k.Sonda.Sfz && banco != 0)) continue;
        TSondaTune sonda = k.Sonda;
        sonda.Programma = info.Programma;
        sonda.NumeroBanco = banco;
        sonda.Controlli = info.Controlli;
        for (const int32_t nota : AltezzeSonda(info.Altezze))
            for (const int32_t velocita : kVelocita) richieste.push_back({sonda, nota, velocita});
    }
    return richieste;
}

// Puts the retuned copy in the MIDI's place through a backup beside it.
void SostituisciMidi(const std::string& midi, const TControllo& k) {
    const std::string temporaneo = midi + ".tune-" + std::to_string(platform::TickCountMs()) + ".tmp";
    const std::string backup = temporaneo + ".bak";
    const platform::TEliminaAllaFine elimina(temporaneo);
    if (!ApplicaTuneMidi(midi, temporaneo, k.Correzioni, k.Basso, k.Alto)) return;
    std::error_code ec;
    fs::rename(midi, backup, ec);
    if (ec) throw std::runtime_error("Impossibile preparare MIDI intonato");
    fs::rename(temporaneo, midi, ec);
    if (ec) {
        std::error_code ripristino;
        fs::rename(backup, midi, ripristino);
        if (ripristino) throw std::runtime_error("Ripristino MIDI temporaneo fallito: " + backup);
        throw std::runtime_error("Impossibile sostituire MIDI temporaneo");
    }
    fs::remove(backup, ec);
    if (!CacheTuneCanali) CacheTuneCanali.emplace();
    const std::string chiave = platform::PercorsoCompleto(midi);
    for (int32_t c = 0; c < 16; ++c)
        (*CacheTuneCanali)[chiave + "#" + std::to_string(c)] = std::to_string(k.Correzioni[static_cast<size_t>(c)]);
    for (int32_t c = 0; c < 16; ++c)
        if (k.Correzioni[static_cast<size_t>(c)] != 0)
            LogIntonazione(Testo("ch%d: compensazione SF2 %d cent verificata entro 3 cent, bend originali conservati",
                                 c + 1, k.Correzioni[static_cast<size_t>(c)]));
}

}  // namespace

namespace {

// What the check reads of a render's MIDI before it probes: the channels and the probe set-up.
struct TBranoTune {
    TControllo k;
    std::array<TCanaleTune, 16> canali;
    bool sysexCattivo = false;
    std::string primoSysex;
};

// False when the check does not run on this MIDI. With registra the SysEx verdicts go to the log.
bool EsaminaBrano(const std::string& eseguibile, const std::string& banco, bool sfz, const std::string& midi,
                  const std::string& ffmpeg, int32_t registro, bool registra, TBranoTune& b) {
    uint16_t divisione = 0;
    TArrayEventi eventi;
    if (!LeggiMidiSicuro(midi, divisione, eventi)) return false;
    if (std::any_of(eventi.begin(), eventi.end(), EventoMarcatoreTune)) return false;

    int64_t ultimaNota = -1;
    for (const TEventoMidi& e : eventi)
        if (e.ENota()) ultimaNota = std::max(ultimaNota, e.Tick);
    bool notaIniziata = false;
    for (const TEventoMidi& e : eventi) {
        if (e.ENotaOn()) notaIniziata = true;
        if (e.Tipo != 0xF0 && e.Tipo != 0xF7) continue;
        std::string motivo;
        if (!SysExCompatibileIntonazione(e, !notaIniziata, ultimaNota, motivo) && !b.sysexCattivo) {
            b.sysexCattivo = true;
            b.primoSysex = motivo + " a tick " + std::to_string(e.Tick);
        }
        if (registra) LogIntonazione(Testo("SysEx tick %lld: %s", static_cast<long long>(e.Tick), motivo.c_str()));
    }

    TControllo& k = b.k;
    k.Sonda.Renderer = eseguibile;
    k.Sonda.Banco = banco;
    k.Sonda.FFmpeg = ffmpeg;
    k.Sonda.Sfz = sfz;
    k.Registro = registro;
    k.BancoFile = fs::path(k.Sonda.Banco).filename().string();
    k.Alto.fill(127);
    for (int32_t canale = 0; canale < 16; ++canale)
        if (canale != 9) b.canali[static_cast<size_t>(canale)] = EsaminaCanale(eventi, canale, b.sysexCattivo, sfz);
    return true;
}

}  // namespace

void ControllaIntonazioneRender(const std::string& eseguibile, std::vector<std::string>& argomenti,
                                const std::string& ffmpeg, int32_t registro) {
    if (!ContinuaIntonazione()) return;
    if (!platform::FileEsiste(ffmpeg)) {
        LogIntonazione("FFmpeg non disponibile: controllo audio saltato");
        return;
    }
    const TPosizioniRender pos = PosizioniRender(argomenti);
    if (pos.Banco < 0 || pos.Midi < 0) return;
    const std::string estensione = EstensioneMinuscola(argomenti[static_cast<size_t>(pos.Banco)]);
    if (estensione != (pos.Sfz ? ".sfz" : ".sf2")) return;
    const std::string midi = argomenti[static_cast<size_t>(pos.Midi)];
    TBranoTune b;
    if (!EsaminaBrano(eseguibile, argomenti[static_cast<size_t>(pos.Banco)], pos.Sfz, midi, ffmpeg, registro, true, b))
        return;
    TControllo& k = b.k;
    // A check in turn (on the GUI thread) has its probes measured ahead; the per-render workers
    // already run side by side.
    std::optional<TSondeAnticipate> anticipate;
    if (WorkerTuneCorrente == nullptr && !ThreadPoolIntonazione)
        anticipate.emplace(SondeDaMisurare(k, b.canali), registro);
    bool correzioneSf2 = false;
    for (int32_t canale = 0; canale < 16; ++canale) {
        if (!ContinuaIntonazione()) break;
        if (canale == 9) continue;
        const TCanaleTune& info = b.canali[static_cast<size_t>(canale)];
        const TEsitoCanale esito =
            ControllaCanale(k, argomenti, pos.Banco, canale, info, b.sysexCattivo, b.primoSysex, correzioneSf2);
        if (esito != TEsitoCanale::Prosegui) return;
    }
    if (correzioneSf2 && ContinuaIntonazione()) SostituisciMidi(midi, k);
}

std::vector<TRichiestaSonda> SondeControlloSf2(const std::string& eseguibile, const std::string& banco,
                                               const std::string& midi, const std::string& ffmpeg) {
    TBranoTune b;
    if (EstensioneMinuscola(banco) != ".sf2" || !platform::FileEsiste(ffmpeg) ||
        !EsaminaBrano(eseguibile, banco, false, midi, ffmpeg, 0, false, b))
        return {};
    return SondeDaMisurare(b.k, b.canali);
}
