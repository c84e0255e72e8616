/*
 * Lowers the notes, expression and volume of wind channels that are too loud, working on all the
 * song's events in one list. Three passes replay the list, each rebuilding program, volume and
 * expression per channel from the start. Contesto first adjusts volumes against the other
 * channels, then Tetti measures the ceilings with those volumes, and Limita cuts what passes them.
 * The order matters, because a ceiling measured before the volume change would no longer fit the
 * levels.
 */
#include "analysis/limita_punte.h"

#include <algorithm>
#include <vector>

#include "analysis/passo_formato_zero.h"
#include "midi/traccia_midi.h"
#include "platform/arrotonda.h"
#include "platform/formato_numeri.h"
#include "platform/unita.h"

namespace {

constexpr size_t kNoteContesto = 24;
constexpr size_t kCanaliContesto = 4;
constexpr double kMargineTetto = 1.5;
constexpr double kTaglioMassimo = 6.0;
// Stands for no ceiling: no level reaches it, and Limita tests for a value below 900.
constexpr double kSenzaTetto = 1000.0;

// Tenths of LUFS, row by row of eight programs.
constexpr std::array<int16_t, 128> kDecimiLufs = {
    -277, -283, -299, -324, -268, -326, -324, -333, -342, -298, -359, -317, -311, -418, -287, -331,
    -297, -299, -241, -264, -274, -312, -239, -340, -319, -309, -274, -330, -315, -264, -231, -337,
    -278, -242, -309, -297, -307, -323, -327, -311, -252, -316, -245, -264, -336, -351, -264, -357,
    -305, -326, -279, -349, -282, -272, -333, -334, -258, -291, -286, -229, -247, -284, -246, -236,
    -278, -285, -298, -274, -264, -271, -273, -297, -269, -198, -252, -307, -358, -289, -226, -236,
    -260, -286, -238, -280, -275, -323, -267, -252, -293, -298, -310, -302, -321, -332, -306, -333,
    -339, -280, -316, -308, -288, -302, -299, -297, -333, -354, -373, -322, -308, -318, -252, -263,
    -320, -330, -285, -354, -318, -301, -335, -400, -369, -437, -370, -443, -287, -491, -383, -335,
};

std::array<double, 128> TabellaLufs() {
    std::array<double, 128> tabella{};
    // The division is done in float and then widened, so -277 becomes the float nearest to -27.7
    // rather than the double.
    for (size_t p = 0; p < tabella.size(); ++p) tabella[p] = static_cast<double>(static_cast<float>(kDecimiLufs[p]) / 10.0f);
    return tabella;
}

double VelocitaInDb(int32_t x) {
    // Clamping to 1 keeps a zero from reaching the dB conversion; 127 gives the ratio 1.
    const float quoziente = static_cast<float>(std::clamp(x, 1, 127)) / 127.0f;
    return platform::DbDaRapportoMidi(static_cast<double>(quoziente));
}

double Livello(int32_t velocita, int32_t cc11, int32_t cc7) {
    return VelocitaInDb(velocita) + VelocitaInDb(cc11) + VelocitaInDb(cc7);
}

double Mediana(std::vector<double> valori) {
    if (valori.empty()) return 0.0;
    std::sort(valori.begin(), valori.end());
    // With an even count this is the upper of the two middle values: for 4 values, the third.
    return valori[valori.size() / 2];
}

double Fattore(double taglio) { return platform::RapportoMidiDaDb(-taglio); }

// The result is at least 1, since a note-on with velocity 0 would mean a note-off.
uint8_t Abbassato(int32_t valore, double taglio) {
    return static_cast<uint8_t>(std::max<int64_t>(1, platform::Arrotonda(valore * Fattore(taglio))));
}

std::string Decimale(double valore) { return platform::FormatFloat("0.0", valore); }

// What a channel has set so far. Until its first controllers arrive it counts as program 0, volume
// 100 and full expression; UltimaVelocita 0 means that no note has been recorded yet.
struct TStatoCanalePunte {
    int32_t Programma = 0;
    int32_t Cc7 = 100;
    int32_t Cc11 = 127;
    int32_t UltimaVelocita = 0;
};

using TStatiCanali = std::array<TStatoCanalePunte, 16>;

struct TCanalePunte {
    std::vector<double> Livelli;
    double Tetto = kSenzaTetto;
    int32_t NoteAbbassate = 0;
    int32_t Cc11Abbassati = 0;
    double TaglioMassimo = 0.0;
};

// Program, volume and expression as each channel event leaves them.
void Aggiorna(TStatoCanalePunte& s, const TEventoMidi& e) {
    if (e.Tipo == 0xC0) s.Programma = e.Dato1;
    if (e.EControllo(7)) s.Cc7 = e.Dato2;
    if (e.EControllo(11)) s.Cc11 = e.Dato2;
}


struct TLimita {
    TArrayEventi Eventi;
    uint16_t Esclusi = 0;
    bool Fiati = true;
    std::array<TCanalePunte, 16> Canali;
    bool Cambiato = false;
    std::string Rapporto;

    bool Famiglia(int32_t c, const TStatoCanalePunte& s) const;

    // Channels that stand out against the others are turned down through their volume.
    void Contesto();

    // Each family channel's ceiling: 1.5 dB over the median of its note and expression levels.
    void Tetti();

    // Lowers the value when the level it gives passes the ceiling; true when it was lowered.
    bool Taglia(TCanalePunte& c, uint8_t& valore, double livello);
    TStatiCanali Limita(int64_t& ultimoTick);
    void RapportoTetti(const TStatiCanali& stati);
};

// Uses the program in force in s, so a channel that changes program can enter or leave the family
// mid-song. Bit c of Esclusi is the zero-based channel c.
bool TLimita::Famiglia(int32_t c, const TStatoCanalePunte& s) const {
    return Fiati && c != kCanaleBatteria && !((Esclusi >> c) & 1u) && s.Programma >= 56 && s.Programma <= 79;
}

void TLimita::Contesto() {
    TStatiCanali stati{};
    std::array<std::vector<double>, 16> livelli;
    std::array<std::array<int32_t, 128>, 16> programmi{};
    for (const TEventoMidi& e : Eventi) {
        if (!e.EMessaggioCanale()) continue;
        TStatoCanalePunte& s = stati[e.Canale];
        Aggiorna(s, e);
        // Notes under a very low expression are left out, so that fades do not pull the median
        // down.
        if (!e.ENotaOn() || e.Canale == kCanaleBatteria || s.Cc11 < 30) continue;
        livelli[e.Canale].push_back(Livello(e.Dato2, s.Cc11, s.Cc7));
        ++programmi[e.Canale][static_cast<size_t>(s.Programma & 0x7F)];
    }
    std::vector<int32_t> attivi;
    std::array<double, 16> stima{};
    std::array<int32_t, 16> dominante{};
    for (int32_t c = 0; c < 16; ++c) {
        const auto k = static_cast<size_t>(c);
        if (c == kCanaleBatteria || livelli[k].size() < kNoteContesto) continue;
        dominante[k] = static_cast<int32_t>(std::max_element(programmi[k].begin(), programmi[k].end()) - programmi[k].begin());
        // A program 56 channel with median -10 gives -10 - 25.8 + 30 = -5.8. The 30 is the same
        // for all channels, so it cancels in the comparison and shows only in the report.
        stima[k] = Mediana(livelli[k]) + LivelloGmLufs[static_cast<size_t>(dominante[k])] + 30.0;
        attivi.push_back(c);
    }
    if (attivi.size() < kCanaliContesto) return;
    std::vector<double> stime;
    for (int32_t c : attivi) stime.push_back(stima[static_cast<size_t>(c)]);
    // The reference takes in other families and excluded channels too; only the cut below is
    // limited to wind channels that may be touched.
    const double riferimento = Mediana(stime);
    TArrayEventi aggiunti;
    for (int32_t c : attivi) {
        const auto k = static_cast<size_t>(c);
        const bool fiato = dominante[k] >= 56 && dominante[k] <= 79;
        if (!fiato || !Fiati || ((Esclusi >> c) & 1u) || stima[k] <= riferimento + 0.5) continue;
        // The excess over the reference is removed up to 6 dB: 4 dB over is cut by 4, 9 dB over by
        // 6.
        const double taglio = std::min(stima[k] - riferimento, kTaglioMassimo);
        for (TEventoMidi& e : Eventi)
            if (e.EMessaggioCanale() && e.Canale == c && e.EControllo(7) && e.Dato2 > 0) e.Dato2 = Abbassato(e.Dato2, taglio);
        // Covers notes played before the channel's first own volume event, which would otherwise
        // sound at the assumed 100. The low order number places it ahead of the song's events at
        // tick 0, so an own volume there still takes effect.
        aggiunti.push_back(EventoControllo(0, static_cast<uint8_t>(c), 7, Abbassato(100, taglio),
                                           static_cast<int32_t>(aggiunti.size()) - 1000000));
        Cambiato = true;
        Rapporto += "contesto ch" + std::to_string(c + 1) + " (GM " + std::to_string(dominante[k]) +
                    "): livello stimato " + Decimale(stima[k]) + " dB vs rif " + Decimale(riferimento) + " (tetto " +
                    Decimale(riferimento) + "), CC7 -" + Decimale(taglio) + " dB; ";
    }
    if (aggiunti.empty()) return;
    Eventi.insert(Eventi.end(), aggiunti.begin(), aggiunti.end());
    // The added events went to the end of the list; the later passes replay it in order and need
    // it sorted.
    OrdinaEventi(Eventi);
}

void TLimita::Tetti() {
    TStatiCanali stati{};
    for (const TEventoMidi& e : Eventi) {
        if (!e.EMessaggioCanale()) continue;
        TStatoCanalePunte& s = stati[e.Canale];
        Aggiorna(s, e);
        if (!Famiglia(e.Canale, s)) continue;
        std::vector<double>& livelli = Canali[e.Canale].Livelli;
        // An expression change counts as a level of its own, taken with the velocity of the last
        // note.
        if (e.EControllo(11) && s.UltimaVelocita > 0 && s.Cc11 >= 30) {
            livelli.push_back(Livello(s.UltimaVelocita, s.Cc11, s.Cc7));
        } else if (e.ENotaOn()) {
            if (s.Cc11 >= 30) livelli.push_back(Livello(e.Dato2, s.Cc11, s.Cc7));
            s.UltimaVelocita = e.Dato2;
        }
    }
    for (TCanalePunte& c : Canali)
        if (c.Livelli.size() > 23) c.Tetto = Mediana(c.Livelli) + kMargineTetto;
}

bool TLimita::Taglia(TCanalePunte& c, uint8_t& valore, double livello) {
    if (livello <= c.Tetto) return false;
    // With a ceiling of -10, a level of -7 is cut by 3 dB; one of -2 is cut by only 6 and stays
    // above it.
    const double taglio = std::min(livello - c.Tetto, kTaglioMassimo);
    const uint8_t nuovo = Abbassato(valore, taglio);
    // Rounding can undo a small cut; then nothing is counted or marked as changed.
    if (nuovo >= valore) return false;
    valore = nuovo;
    c.TaglioMassimo = std::max(c.TaglioMassimo, taglio);
    Cambiato = true;
    return true;
}

TStatiCanali TLimita::Limita(int64_t& ultimoTick) {
    TStatiCanali stati{};
    for (TEventoMidi& e : Eventi) {
        ultimoTick = std::max(ultimoTick, e.Tick);
        if (!e.EMessaggioCanale()) continue;
        TStatoCanalePunte& s = stati[e.Canale];
        TCanalePunte& c = Canali[e.Canale];
        const bool limitato = Famiglia(e.Canale, s) && c.Tetto < 900.0;
        if (limitato && e.EControllo(11) && e.Dato2 > 0 && s.UltimaVelocita > 0)
            c.Cc11Abbassati += Taglia(c, e.Dato2, Livello(s.UltimaVelocita, e.Dato2, s.Cc7));
        if (limitato && e.ENotaOn()) {
            c.NoteAbbassate += Taglia(c, e.Dato2, Livello(e.Dato2, s.Cc11, s.Cc7));
            // The lowered velocity is stored, so later expression values are judged against the
            // note as it will be written.
            s.UltimaVelocita = e.Dato2;
        }
        // Runs after the cuts so that the state takes the lowered expression, and the notes that
        // follow are not cut again for the same excess.
        Aggiorna(s, e);
    }
    return stati;
}

void TLimita::RapportoTetti(const TStatiCanali& stati) {
    for (size_t k = 0; k < 16; ++k) {
        const TCanalePunte& c = Canali[k];
        if (c.NoteAbbassate == 0 && c.Cc11Abbassati == 0) continue;
        // The program shown is the last one the channel had, which may differ from the one in
        // force at the cuts.
        Rapporto += "limita punte ch" + std::to_string(k + 1) + " (GM " + std::to_string(stati[k].Programma) +
                    "): tetto " + Decimale(c.Tetto) + " dB (mediana " + Decimale(c.Tetto - kMargineTetto) + " + " +
                    platform::FormatFloat("0", kMargineTetto) + "), " + std::to_string(c.Cc11Abbassati) + " CC11 e " +
                    std::to_string(c.NoteAbbassate) + " note abbassati, taglio max " + Decimale(c.TaglioMassimo) + " dB; ";
    }
}

}  // namespace

const std::array<double, 128> LivelloGmLufs = TabellaLufs();

TStatoLimitaPunte StatoLimitaPunte;

bool LimitaPunteFamiglie(const std::string& sorgente, const std::string& destinazione, bool /*archiPad*/, bool fiati,
                         bool /*rinforzoPiano*/, int32_t canaleEscluso, uint16_t canaliEsclusi) {
    if (!PercorsiPassoUsabili(sorgente, destinazione)) return false;
    std::array<uint8_t, 14> intestazione{};
    TLimita l;
    uint16_t divisione = 0;
    if (!LeggiTutteTracceMidi(sorgente, divisione, l.Eventi) || !LeggiIntestazioneMidi(sorgente, intestazione)) return false;
    if (!IntestazioneFormatoSemplice(intestazione)) return false;
    l.Fiati = fiati;
    l.Esclusi = canaliEsclusi;
    // The single channel joins the set as a bit: channel 3 adds 8, and a value outside 0-15 adds
    // nothing.
    if (canaleEscluso >= 0 && canaleEscluso <= 15) l.Esclusi = static_cast<uint16_t>(l.Esclusi | (1u << canaleEscluso));

    l.Contesto();
    l.Tetti();
    int64_t ultimoTick = 0;
    const TStatiCanali stati = l.Limita(ultimoTick);
    if (!l.Cambiato) return false;
    l.RapportoTetti(stati);

    if (!ScriviFormatoZero(destinazione, intestazione, std::move(l.Eventi), ultimoTick)) return false;
    // Appended only after the write, so a pass that could not write its file leaves no entry.
    StatoLimitaPunte.LimitaPunteRapporto.Accoda(l.Rapporto);
    return true;
}
