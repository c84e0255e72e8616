/*
 * Gives each channel a verdict for each second of the song. TClassifica first works out where the
 * guide sings and where it rests, and indexes the phrases; Grandezze then gathers the measures of
 * one channel around one second, and Classifica runs them through a ladder of tests in which the
 * first match decides. Once the verdicts stand, UnisciSequenze revises long runs of short-phrase
 * verdicts, except on the guide and the drums. The per-second figures, phrases and attack groups
 * must be complete beforehand.
 */
#include <algorithm>
#include <array>
#include <bitset>

#include "balance/ruoli_mappa_interno.h"
#include "midi/evento_midi.h"

namespace {

// The guide sings in a second when its notes sound for more than this.
constexpr double kGuidaCanta = 0.12;
// Another channel counts as sounding in a second when its summed note time is above this.
constexpr double kAltroSuona = 0.15;

// The wind and pipe leads.
bool EFiato(int32_t programma) {
    return (programma >= 21 && programma <= 23) || (programma >= 56 && programma <= 60) ||
           (programma >= 64 && programma <= 75) || (programma >= 77 && programma <= 79);
}

bool EBasso(int32_t programma) { return programma >= 32 && programma <= 39; }

// What the verdicts of one song share. It keeps references to the analysis and the phrases, which
// must outlive it. It is passed as non-const where phrases are looked up, because the index stores
// phrase ends as they are asked for.
struct TClassifica {
    const TAnalisiRuoli& A;
    const TFrasiRuoli& Frasi;
    std::vector<bool> GuidaCanta;  // per second: the guide is valid and sings
    std::vector<bool> GuidaMuta;   // q per second
    std::array<TIndiceFrasi, 16> Indici;

    TClassifica(const TAnalisiRuoli& analisi, const TFrasiRuoli& frasi) : A(analisi), Frasi(frasi) {
        const size_t n = static_cast<size_t>(A.Secondi);
        GuidaCanta.assign(n, false);
        if (A.GuidaValida()) {
            const TCaratteri& guida = A.Caratteri[static_cast<size_t>(A.CanaleGuida)];
            for (size_t s = 0; s < n; ++s) GuidaCanta[s] = guida[s].TempoNote > kGuidaCanta;
        }
        // This value stands only without a valid guide: the song then counts as guide-free
        // throughout when the flag is off, and nowhere when it is on.
        GuidaMuta.assign(n, !A.FlagGuida);
        if (A.GuidaValida()) {
            for (size_t s = 0; s < n; ++s) {
                // The guide must be silent for three seconds on both sides: singing in second 10
                // alone keeps seconds 7 to 13 from counting as a rest.
                const size_t da = s >= 3 ? s - 3 : 0;
                const size_t a = std::min(n - 1, s + 3);
                GuidaMuta[s] = std::none_of(GuidaCanta.begin() + static_cast<std::ptrdiff_t>(da),
                                            GuidaCanta.begin() + static_cast<std::ptrdiff_t>(a) + 1,
                                            [](bool canta) { return canta; });
            }
        }
        for (size_t c = 0; c < 16; ++c) Indici[c] = IndiceFrasi(A.NoteCanale[c]);
    }
};

// What the table of verdicts looks at for channel c in second s.
struct TGrandezze {
    // Distinct keys, with the lowest and highest below, over the second and its two neighbours.
    int32_t Chiavi = 0;  // k
    int32_t ChiaveMin = 0;
    int32_t ChiaveMax = 0;
    double SommaNote = 0.0;     // ΣT
    int32_t SommaAttacchi = 0;  // ΣA
    // Mean number of notes sounding together while the channel sounds at all; 1.0 is a single
    // line.
    double Polifonia = 0.0;     // p
    // Other channels sounding in this second, the guide left out.
    int32_t Altri = 0;          // o
    // Those among them that play nearly one note at a time, without the drums and programs from
    // 120 up.
    int32_t AltreLinee = 0;     // mo
    bool Canta = false;         // g
    bool Muta = false;          // q
    TFiguraAttacchi Figura;
    // Length in seconds of the phrase holding the first attack near this second; 0 for the guide
    // or when no such phrase is found.
    double Lambda = 0.0;
    double InizioFrase = 0.0;
    bool FraseBreve = false;
};

void Finestra(const TCaratteri& car, int32_t s, int32_t n, TGrandezze& g) {
    std::bitset<128> chiavi;
    double coperto = 0.0;
    for (int32_t t = std::max(0, s - 1); t <= std::min(n - 1, s + 1); ++t) {
        const TCarattere& c = car[static_cast<size_t>(t)];
        chiavi |= c.NotePresenti;
        g.SommaNote += c.TempoNote;
        coperto += c.TempoCoperto;
        g.SommaAttacchi += c.Attacchi;
    }
    // With 4.5 s of note time over 2.5 s covered the polyphony is 1.8. The floor keeps a silent
    // window from dividing by zero.
    g.Polifonia = g.SommaNote / std::max(coperto, 0.001);
    g.Chiavi = static_cast<int32_t>(chiavi.count());
    bool prima = true;
    for (int32_t k = 0; k < 128; ++k) {
        if (!chiavi.test(static_cast<size_t>(k))) continue;
        if (prima) g.ChiaveMin = k;
        prima = false;
        g.ChiaveMax = k;
    }
}

TGrandezze Grandezze(TClassifica& k, int32_t c, int32_t s) {
    const TAnalisiRuoli& a = k.A;
    TGrandezze g;
    Finestra(a.Caratteri[static_cast<size_t>(c)], s, a.Secondi, g);
    for (int32_t altro = 0; altro < 16; ++altro) {
        if (altro == c || altro == a.CanaleGuida) continue;
        const TCarattere& x = a.Caratteri[static_cast<size_t>(altro)][static_cast<size_t>(s)];
        if (x.TempoNote <= kAltroSuona) continue;
        ++g.Altri;
        if (altro != kCanaleBatteria && x.Programma < 120 && x.TempoNote / std::max(x.TempoCoperto, 0.001) <= 1.2) ++g.AltreLinee;
    }
    g.Canta = k.GuidaCanta[static_cast<size_t>(s)];
    g.Muta = k.GuidaMuta[static_cast<size_t>(s)];
    g.Figura = FiguraAttacchi(a.NoteCanale[static_cast<size_t>(c)], s);
    double fine = 0.0;
    // T0 is set only when the window holds an attack, so a huge value skips the lookup and leaves
    // Lambda at 0, which is not a short phrase.
    if (c != a.CanaleGuida && g.Figura.T0 < 1e29 &&
        FraseDi(k.Indici[static_cast<size_t>(c)], g.Figura.T0, g.InizioFrase, fine)) {
        g.Lambda = fine - g.InizioFrase;
    }
    g.FraseBreve = g.Lambda >= 0.2 && g.Lambda <= 2.5;
    return g;
}

TRuoloLocale Verdetto(TRuoloMusicale ruolo, double confidenza) {
    TRuoloLocale r;
    r.Attivo = true;
    r.Ruolo = ruolo;
    r.Confidenza = confidenza;
    return r;
}

// The member pointer names the one flag to raise; the others stay false.
TRuoloLocale ConFlag(TRuoloMusicale ruolo, double confidenza, bool TRuoloLocale::*flag) {
    TRuoloLocale r = Verdetto(ruolo, confidenza);
    r.*flag = true;
    return r;
}

// A bass program: leading only in its own short melodic phrases or in a wide line of its own
// while the guide rests; the base otherwise.
TRuoloLocale ClassificaBasso(const TGrandezze& g, bool risposta, bool abbellimento) {
    if (risposta) return ConFlag(rmProtagonista, 0.9, &TRuoloLocale::RispostaGuida);
    if (abbellimento) return ConFlag(rmProtagonista, 0.9, &TRuoloLocale::Abbellimento);
    // Near the guide's singing a long phrase is settled as base here, before the wide-line test
    // can make it a lead.
    if (!g.Muta && g.Lambda > 2.5) return Verdetto(rmBase, 0.9);
    // The line has to be nearly monophonic and use five keys across at least an octave with eight
    // attacks in three seconds, so ordinary root-and-fifth patterns stay base.
    if (g.Polifonia <= 1.2 && g.Chiavi >= 5 && g.ChiaveMax - g.ChiaveMin >= 12 && g.SommaAttacchi >= 8 &&
        !g.Figura.Periodica && !g.Canta && g.Altri >= 1) {
        return Verdetto(rmProtagonista, 0.85);
    }
    return Verdetto(rmBase, 0.9);
}

// The order of the tests is part of the rule: each one may rely on the earlier ones having failed.
// Silence, mixed programs and drums are settled before the costlier measures are gathered.
TRuoloLocale Classifica(TClassifica& k, int32_t c, int32_t s) {
    const TAnalisiRuoli& a = k.A;
    const TCarattere& car = a.Caratteri[static_cast<size_t>(c)][static_cast<size_t>(s)];
    if (car.TempoNote <= 0.08) return TRuoloLocale{};
    // Comes before the drum, bass and guide tests, so a program change inside the second leaves
    // even those channels active but uncertain.
    if (car.ProgrammiMisti) return Verdetto(rmIncerto, 0.0);
    if (c == kCanaleBatteria) return Verdetto(rmBase, 1.0);

    const TGrandezze g = Grandezze(k, c, s);
    const TFiguraAttacchi& f = g.Figura;
    const int32_t prog = car.Programma;
    const bool guida = c == a.CanaleGuida;
    const bool melodica = g.Polifonia <= 4 && f.Voci >= 3 && f.Distinte >= 3 && f.Ambito >= 3 &&
                          g.SommaNote >= 0.35 && !f.Periodica;
    const bool frase = !guida && prog < 120 && g.FraseBreve && melodica;
    // A short melodic phrase is either an answer or an embellishment, never both; the guide itself
    // is neither.
    const bool risposta = frase && a.GuidaValida() &&
                          RispondeAllaGuida(k.Frasi[static_cast<size_t>(std::max(0, a.CanaleGuida))], g.InizioFrase);
    const bool abbellimento = frase && !risposta;
    const bool figuraSolo = f.Voci >= 3 && f.Distinte >= 3 && g.SommaNote >= 0.35 && !f.Periodica;

    // Tested before the guide, so a guide on a bass program is judged by the bass rules and can
    // come out as base.
    if (EBasso(prog)) return ClassificaBasso(g, risposta, abbellimento);
    if (guida) return Verdetto(rmProtagonista, 1.0);
    if (risposta) return ConFlag(rmProtagonista, 0.9, &TRuoloLocale::RispostaGuida);
    if (abbellimento) return ConFlag(rmProtagonista, 0.9, &TRuoloLocale::Abbellimento);
    // Beyond this point a channel heard near the guide's singing has a phrase of at most 2.5 s, or
    // none found.
    if (!g.Muta && g.Lambda > 2.5) return Verdetto(rmAccompagnamento, 0.85);
    // Certainty needs the channel to take part in a moving line of the whole ensemble, besides
    // being nearly monophonic itself.
    const bool solo = g.Muta && prog < 120 && LineaInsieme(a.Attacchi, c, s) && g.Polifonia <= 1.5 && figuraSolo &&
                      f.Ambito >= 4;
    if (solo) return ConFlag(rmProtagonista, 0.9, &TRuoloLocale::SoloStrumentaleCerto);
    // The looser form drops the ensemble line, accepts a span of 3 and lets programs below 8 reach
    // a polyphony of 2.5. Its confidence of 0.5 stays under the 0.8 that ConsentiIntenzioneRuolo
    // asks for.
    const bool candidato = g.Muta && prog < 120 && (g.Polifonia <= 1.5 || (prog < 8 && g.Polifonia <= 2.5)) &&
                           figuraSolo && f.Ambito >= 3;
    if (candidato) return ConFlag(rmProtagonista, 0.5, &TRuoloLocale::CandidatoLungoIncerto);
    // Chords beside other channels accompany. Wind programs are exempt and go on to the tests
    // below.
    if (g.Polifonia >= 1.45 && g.Altri >= 1 && (g.Canta || g.AltreLinee >= 1 || f.Periodica) && !EFiato(prog)) {
        return Verdetto(rmAccompagnamento, 0.85);
    }
    // Covers the guide's short pauses: silent in this second, yet singing within three seconds.
    // Winds may also qualify with few, long notes instead of a moving line.
    if (g.Polifonia <= 1.2 && g.Altri >= 1 && !g.Canta && !g.Muta && !f.Periodica &&
        ((g.Chiavi >= 3 && g.ChiaveMax - g.ChiaveMin >= 3) ||
         (EFiato(prog) && g.SommaAttacchi <= 5 && g.SommaNote >= 0.8))) {
        return Verdetto(rmProtagonista, 0.85);
    }
    // Many attacks on one or two keys, or a repeating figure under the singing guide, mark a
    // rhythmic part.
    if (g.SommaAttacchi >= 6 && g.Altri >= 1 && (g.Chiavi <= 2 || (f.Periodica && g.Canta))) {
        return Verdetto(rmAccompagnamento, 0.8);
    }
    // Still active, so it counts among the played seconds when the doubling works out its share.
    return Verdetto(rmIncerto, 0.0);
}

// Three or more seconds in a row of answers or embellishments are no short phrases: where the
// guide sings they accompany it, elsewhere they are a solo.
void UnisciSequenze(const TClassifica& k, int32_t c, TRuoliCanale& ruoli) {
    const auto inSequenza = [](const TRuoloLocale& r) { return r.Attivo && (r.RispostaGuida || r.Abbellimento); };
    size_t s = 0;
    while (s < ruoli.size()) {
        if (!inSequenza(ruoli[s])) {
            ++s;
            continue;
        }
        size_t fine = s;
        while (fine < ruoli.size() && inSequenza(ruoli[fine])) ++fine;
        // Seconds 10 and 11 alone keep their verdicts; 10, 11 and 12 together are rewritten.
        if (fine - s >= 3) {
            // One guide-free second with an ensemble line makes the guide-free part of the whole
            // run certain, so this is settled before any second is rewritten.
            bool certo = false;
            for (size_t t = s; t < fine && !certo; ++t) {
                certo = !k.GuidaCanta[t] && LineaInsieme(k.A.Attacchi, c, static_cast<int32_t>(t));
            }
            for (size_t t = s; t < fine; ++t) {
                // Starting from a fresh verdict drops the answer and embellishment flags.
                TRuoloLocale r = Verdetto(rmAccompagnamento, 0.85);
                if (!k.GuidaCanta[t]) {
                    r = Verdetto(rmProtagonista, certo ? 0.9 : 0.5);
                    r.SoloStrumentaleCerto = certo;
                    r.CandidatoLungoIncerto = !certo;
                }
                ruoli[t] = r;
            }
        }
        s = fine;
    }
}

}  // namespace

void ClassificaRuoli(const TAnalisiRuoli& analisi, const TFrasiRuoli& frasi, TMappaRuoli& mappa) {
    TClassifica k(analisi, frasi);
    for (int32_t c = 0; c < 16; ++c) {
        TRuoliCanale& ruoli = mappa[static_cast<size_t>(c)];
        ruoli.resize(static_cast<size_t>(analisi.Secondi));
        for (int32_t s = 0; s < analisi.Secondi; ++s) ruoli[static_cast<size_t>(s)] = Classifica(k, c, s);
    }
    // Needs the finished verdicts of the channel, since a run is recognised by its following
    // seconds.
    for (int32_t c = 0; c < 16; ++c) {
        if (c != analisi.CanaleGuida && c != kCanaleBatteria) UnisciSequenze(k, c, mappa[static_cast<size_t>(c)]);
    }
}
