#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/arrotonda.h"
#include "styles/sezioni_midi.h"
#include "styles/trasforma_stile.h"

namespace {

struct TBattute {
    int64_t UltimaNota = 0;
    int64_t Battuta = 0;
    int64_t InizioRallentando = 0;
};

TBattute ContaBattute(const TLavoroStile& lavoro) {
    TBattute b;
    for (const TTracciaStile& t : lavoro.Midi.Tracce)
        for (const TEvStile& e : t)
            if (!e.Cancellato && e.ENotaOn()) b.UltimaNota = std::max(b.UltimaNota, e.Tick);
    b.Battuta = LunghezzaBattutaStile(lavoro.Midi.Tracce, lavoro.Midi.Divisione);
    b.InizioRallentando = b.UltimaNota - 2 * b.Battuta;
    return b;
}

std::string Tondo(double v) {
    return std::to_string(platform::Arrotonda(v));
}

uint32_t TempoLimitato(double valore) {
    return static_cast<uint32_t>(std::clamp<int64_t>(platform::Arrotonda(valore), 1, 16777215));
}

// The tempo slows smoothly over the last two bars up to 1 + k x I times the base period.
void Rallentando(TLavoroStile& lavoro, const TBattute& b, double k) {
    const double base = TempoAlTick(lavoro, b.InizioRallentando);
    for (TTracciaStile& t : lavoro.Midi.Tracce)
        for (TEvStile& e : t)
            if (e.EMeta() && e.Dato1 == 0x51 && e.Tick > b.InizioRallentando) e.Cancellato = true;
    TTracciaStile& tempo = lavoro.Midi.Tracce[lavoro.TracciaTempo];
    for (int32_t s = 0; s <= 16; ++s) {
        const int64_t tick = b.InizioRallentando + (2 * b.Battuta * s) / 16;
        const double valore = base * (1.0 + std::pow(s * 0.0625, 1.5) * k * lavoro.I);
        AggiungiTempoStile(tempo, tick, TempoLimitato(valore), -2);
    }
}

bool PiattoForte(uint8_t nota) {
    return nota == 49 || nota == 52 || nota == 55 || nota == 57;
}

}  // namespace

std::string InterpretazioneBluesLento(TLavoroStile& lavoro) {
    for (TTracciaStile& t : lavoro.Midi.Tracce)
        for (TEvStile& e : t)
            if (!e.Cancellato && e.Stato == 0x99 && e.Dato2 > 0)
                e.Dato2 = VelocitaStile(e.Dato2 * (1.0 - 0.15 * lavoro.I) * (PiattoForte(e.Dato1) ? 0.85 : 1.0));
    const TBattute b = ContaBattute(lavoro);
    std::string r = "Interpretazione: batteria piu' leggera (-" + Tondo(15 * lavoro.I) + "%)";
    if (b.Battuta * 4 >= b.InizioRallentando || b.Battuta < 1 || lavoro.I == 0.0) {
        r += ".";
    } else if (TempoAlTick(lavoro, b.UltimaNota) >= 1.08 * TempoAlTick(lavoro, b.InizioRallentando - 2 * b.Battuta)) {
        r += ", rallentando finale gia' presente nel MIDI (lasciato com'e').";
    } else {
        Rallentando(lavoro, b, 0.15);
        r += ", rallentando sulle ultime 2 battute (+" + Tondo(15 * lavoro.I) + "%).";
    }
    return r + "\n";
}

std::string InterpretazioneShuffle(const TLavoroStile& lavoro) {
    const int64_t d = lavoro.Midi.Divisione;
    int64_t dritti = 0, terzine = 0;
    for (const TTracciaStile& t : lavoro.Midi.Tracce)
        for (const TEvStile& e : t) {
            if (e.Cancellato || !e.ENotaOn() || e.Canale() == 9) continue;
            const int64_t r = d > 0 ? e.Tick % d : 0;
            if (std::abs(r - d / 2) <= d / 24)
                ++dritti;
            else if (std::abs(r - (2 * d) / 3) <= d / 24)
                ++terzine;
        }
    if (terzine >= dritti)
        return "Interpretazione: il MIDI e' gia' in shuffle (" + std::to_string(terzine) +
               " contrattempi terzinati contro " + std::to_string(dritti) + " dritti), ritmo lasciato com'e'.\n";
    return "Interpretazione: ATTENZIONE, il MIDI ha gli ottavi dritti (" + std::to_string(dritti) + " contro " +
           std::to_string(terzine) + " terzinati): lo shuffle automatico non e' ancora disponibile.\n";
}

std::string InterpretazioneBallad(TLavoroStile& lavoro) {
    const double I = lavoro.I;
    for (TTracciaStile& t : lavoro.Midi.Tracce)
        for (TEvStile& e : t) {
            if (e.Cancellato || !e.ENotaOn()) continue;
            if (e.Stato == 0x99) {
                double v = e.Dato2 * (1.0 - 0.3 * I);
                if (e.Dato1 == 35 || e.Dato1 == 36)
                    v *= 1.05;
                else if (PiattoForte(e.Dato1))
                    v *= 0.8;
                e.Dato2 = VelocitaStile(v);
            } else if (e.Canale() != 9) {
                const double m = lavoro.Mediana[e.Canale()];
                e.Dato2 = VelocitaStile((m + (e.Dato2 - m) * (1.0 - 0.45 * I)) * (1.0 - 0.06 * I));
            }
        }
    const TBattute b = ContaBattute(lavoro);
    std::string r;
    if (I > 0.0 && b.Battuta > 0) {
        const int64_t periodo = 4 * b.Battuta;
        const int64_t passo = periodo / 8;
        const int64_t fine = b.InizioRallentando < 1 ? b.UltimaNota : b.InizioRallentando;
        bool aggiunti = false;
        if (fine > 0 && passo > 0) {
            TTracciaStile& tempo = lavoro.Midi.Tracce[lavoro.TracciaTempo];
            for (int64_t t = 0; t < fine; t += passo) {
                const double fase =
                    2.0 * std::numbers::pi * static_cast<double>(t % periodo) / static_cast<double>(periodo);
                AggiungiTempoStile(tempo, t, TempoLimitato(TempoAlTick(lavoro, t) * (1.0 - std::sin(fase) * 0.05 * I)),
                                   -1);
                aggiunti = true;
            }
        }
        if (aggiunti) r += "Interpretazione: rubato di frase (+-" + Tondo(5 * I) + "%, frasi da 4 battute).\n";
    }
    if (b.InizioRallentando >= 1 && b.Battuta >= 1 && I > 0.0) {
        Rallentando(lavoro, b, 0.22);
        r += "Interpretazione: dinamica raccolta, batteria piu' leggera (-" + Tondo(30 * I) +
             "%), rallentando sulle ultime 2 battute (+" + Tondo(22 * I) + "%).\n";
    } else {
        r += "Interpretazione: dinamica raccolta.\n";
    }
    return r;
}
