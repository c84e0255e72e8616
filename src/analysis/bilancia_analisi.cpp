/*
 * Rates how loud the channels of a song are against each other and turns the excess into factors.
 * The file is walked twice: first to find the last tick, which fixes the number of segments, then
 * to add up note levels per channel and segment. From those sums the second stage picks the
 * channels to leave out, computes a cut for each segment, and derives the pad and drum factors.
 * Levels and cuts are handled in dB and become factors at the very end.
 */
#include "analysis/bilancia_analisi.h"
#include "platform/unita.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "midi/cammino_traccia.h"
#include "midi/evento_midi.h"

namespace {

// Bounds the memory, since each of the 16 channels holds several vectors with one entry per
// segment.
constexpr int64_t kMaxSegmenti = 20000;

// Big-endian read of at most 4 bytes; the bytes 01 E0 give 480. The caller must make sure that pos
// + byte stays inside the data.
uint32_t BE(std::span<const uint8_t> f, size_t pos, int byte) {
    uint32_t v = 0;
    for (int i = 0; i < byte; ++i) v = (v << 8) | f[pos + static_cast<size_t>(i)];
    return v;
}

// Quantities of at most 4 bytes: a fourth byte with its top bit set still ends one and the
// walk goes on after it. A payload past the end cuts the track.
constexpr TRegoleCammino kRegoleBilancia{.MassimoByteVLQ = kByteVLQ};

// Calls suEvento(tick, status, data 1, data 2) for every channel message of one track body,
// up to its end-of-track event; returns the last tick the track reached.
template <class F>
int64_t CamminaTraccia(std::span<const uint8_t> corpo, F& suEvento) {
    TCamminoTraccia cammino(corpo, kRegoleBilancia);
    TPassoTraccia p;
    while (cammino.Prossimo(p)) {
        if (p.EMeta() && p.TipoMeta == kMetaFineTraccia) break;
        // Status bytes from 0xF0 up are system and meta events, which belong to no channel.
        if (p.Stato < 0xF0) suEvento(p.Tick, p.Stato, p.Dato1(), p.Dato2());
    }
    return cammino.Tick();
}

// Every track chunk the header declares, from the end of the header chunk on (whatever
// length the header gives itself); returns the highest tick any track reached.
template <class F>
int64_t CamminaTracce(std::span<const uint8_t> f, F&& suEvento) {
    const uint32_t tracce = BE(f, 10, 2);
    // Kept in 64 bits so that a huge header length cannot wrap around. The usual length of 6 puts
    // the first track at byte 14.
    uint64_t pos = 8 + uint64_t{BE(f, 4, 4)};
    int64_t ultimo = 0;
    for (uint32_t t = 0; t < tracce; ++t) {
        // Testing pos first keeps the unsigned subtraction from wrapping. The 8 bytes are the
        // chunk's name and length.
        if (pos > f.size() || f.size() - pos < 8) break;
        const size_t corpo = static_cast<size_t>(pos) + 8;
        // A length that runs past the data is cut to what is left.
        const size_t lunghezza = std::min<size_t>(BE(f, static_cast<size_t>(pos) + 4, 4), f.size() - corpo);
        ultimo = std::max(ultimo, CamminaTraccia(f.subspan(corpo, lunghezza), suEvento));
        pos = corpo + lunghezza;
    }
    return ultimo;
}

// Raising 0 to 1 keeps the ratio above zero, where a logarithm would have no value.
double LivelloDb(int x) {
    const int v = std::clamp(x, 1, 127);
    return platform::DbDaRapportoMidi(static_cast<double>(static_cast<float>(v) / 127.0f));
}

// Eight notes in a segment, one per quarter on average, count as 0 dB. Sixteen add about 3 dB, and
// the limits are reached near 2 and 32 notes. The count must be above 0.
double Densita(int32_t note) { return std::clamp(10.0 * std::log10(note * 0.125), -6.0, 6.0); }

// Volume, Espressione and Programma follow the controllers as the walk meets them, while the other
// fields add up. MinVelocita starts at the top and MaxVelocita at the bottom, so the first note
// sets both.
struct TCanaleBilancia {
    int Volume = 100;
    int Espressione = 127;
    int Programma = 0;
    int64_t Note = 0;
    int64_t SommaVelocita = 0;
    int MinVelocita = 127;
    int MaxVelocita = 0;
    std::vector<double> SommaLivelli;  // per segment
    std::vector<int32_t> NoteSegmento;

    double VelocitaMedia() const { return Note > 0 ? static_cast<double>(SommaVelocita) / static_cast<double>(Note) : 0.0; }
    // Needs a segment with at least one note; callers check NoteSegmento first.
    double LivelloMedio(size_t s) const { return SommaLivelli[s] / NoteSegmento[s]; }
};

// Program numbers count from 0, as in the file: 88-95 are the General MIDI synth pads, 32-39 the
// basses.
bool ProgrammaTappeto(int p) { return p >= 88 && p <= 95; }
bool ProgrammaBasso(int p) { return p >= 32 && p <= 39; }

// Serves one Esegui call, since the sums are not reset between calls. It does not own the file
// bytes, which must outlive it.
class TAnalisiBilancia {
public:
    TAnalisiBilancia(std::span<const uint8_t> file, const TGuideBilancia& guide, int64_t segmento, size_t segmenti);
    void Esegui(TBilanciaRisultato& esito);

private:
    void Evento(int64_t tick, uint8_t stato, uint8_t d1, uint8_t d2);
    bool Guida(size_t c) const;
    void TrovaEsclusiETappeti();
    double LivelloSegmento(size_t c, size_t s) const;
    void Segmento(size_t s, std::array<double, 16>& tagliTappeto, std::array<double, 16>& noteTappeto);
    // How far the i-th active channel stands out above the others, in dB.
    double Taglio(const std::vector<size_t>& attivi, const std::vector<double>& livelli, size_t i) const;
    double FattoreBatteria() const;
    static std::vector<float> FattoriLisciati(const std::vector<double>& tagli);

    std::span<const uint8_t> file_;
    TGuideBilancia guide_;
    int64_t segmento_;
    size_t segmenti_;
    std::array<TCanaleBilancia, 16> canali_;
    std::vector<double> sommaBatteria_;
    std::vector<int32_t> colpiSegmento_;
    // Hits of the whole song that were loud enough to count.
    int64_t colpi_ = 0;
    std::array<bool, 16> escluso_{};
    std::array<bool, 16> tappeto_{};
    std::array<std::vector<double>, 16> tagli_;  // per channel and segment, 0 or negative dB
};

TAnalisiBilancia::TAnalisiBilancia(std::span<const uint8_t> file, const TGuideBilancia& guide, int64_t segmento,
                                   size_t segmenti)
    : file_(file), guide_(guide), segmento_(segmento), segmenti_(segmenti) {
    // Sized once here, so the later steps index by segment without growing a vector.
    for (TCanaleBilancia& c : canali_) {
        c.SommaLivelli.assign(segmenti, 0.0);
        c.NoteSegmento.assign(segmenti, 0);
    }
    sommaBatteria_.assign(segmenti, 0.0);
    colpiSegmento_.assign(segmenti, 0);
    tagli_.fill(std::vector<double>(segmenti, 0.0));
}

void TAnalisiBilancia::Esegui(TBilanciaRisultato& esito) {
    CamminaTracce(file_, [this](int64_t tick, uint8_t stato, uint8_t d1, uint8_t d2) { Evento(tick, stato, d1, d2); });
    // Must follow the walk, because it judges whole-song velocities and the last program of each
    // channel, and must precede Segmento, which reads its flags.
    TrovaEsclusiETappeti();
    std::array<double, 16> tagliTappeto{};
    std::array<double, 16> noteTappeto{};
    for (size_t s = 0; s < segmenti_; ++s) Segmento(s, tagliTappeto, noteTappeto);
    for (size_t c = 0; c < 16; ++c) {
        // The mean cut weighted by notes. A channel that collected no notes here keeps its factor
        // of 1.0.
        if (noteTappeto[c] > 0) esito.FattoriTappeto[c] = platform::RapportoMidiDaDb(-(tagliTappeto[c] / noteTappeto[c]));
    }
    esito.FattoreBatteria = FattoreBatteria();
    for (size_t c = 0; c < 16; ++c) {
        if (c != kCanaleBatteria) esito.FattoriSegmento[c] = FattoriLisciati(tagli_[c]);
    }
}

void TAnalisiBilancia::Evento(int64_t tick, uint8_t stato, uint8_t d1, uint8_t d2) {
    const size_t s = static_cast<size_t>(tick / segmento_);
    const int canale = CanaleStato(stato);
    TCanaleBilancia& c = canali_[static_cast<size_t>(canale)];
    const uint8_t tipo = TipoStato(stato);
    if (EStatoNotaOn(tipo, d2) && s < segmenti_) {
        // A note's level is its velocity plus the volume and expression in force when it starts,
        // all in dB.
        const double livello = LivelloDb(d2) + LivelloDb(c.Volume) + LivelloDb(c.Espressione);
        if (canale == kCanaleBatteria) {
            // Softer hits count neither in the drum average nor towards the 20 hits that
            // FattoreBatteria asks for.
            if (d2 < 80) return;
            sommaBatteria_[s] += livello;
            ++colpiSegmento_[s];
            ++colpi_;
            return;
        }
        ++c.Note;
        c.SommaVelocita += d2;
        c.MinVelocita = std::min<int>(c.MinVelocita, d2);
        c.MaxVelocita = std::max<int>(c.MaxVelocita, d2);
        c.SommaLivelli[s] += livello;
        ++c.NoteSegmento[s];
    } else if (tipo == 0xB0 && d1 == 7) {
        c.Volume = d2;
    } else if (tipo == 0xB0 && d1 == 11) {
        c.Espressione = d2;
    } else if (tipo == 0xC0) {
        c.Programma = d1;
    }
}

bool TAnalisiBilancia::Guida(size_t c) const {
    // A guide of -1 matches no channel.
    return static_cast<int32_t>(c) == guide_.Guida || static_cast<int32_t>(c) == guide_.GuidaMutata2;
}

void TAnalisiBilancia::TrovaEsclusiETappeti() {
    for (size_t c = 0; c < 16; ++c) {
        if (c == kCanaleBatteria) continue;
        const TCanaleBilancia& k = canali_[c];
        const double media = k.VelocitaMedia();
        const bool archiOTappeto = (k.Programma >= 40 && k.Programma <= 54) || ProgrammaTappeto(k.Programma);
        // A channel that never varies its loud velocity is written mechanically: its
        // velocity says nothing about its level.
        const bool meccanico = k.Note >= 20 && k.MaxVelocita - k.MinVelocita <= 3 && media >= 95 && !archiOTappeto;
        // Excluded channels get no segment cuts and do not count in the medians. Twenty notes at
        // velocities 98 to 100 on a piano program are mechanical: the spread is 2 and the mean is
        // above 95.
        escluso_[c] = (k.Note > 0 && (media <= 10 || meccanico)) || Guida(c);
        // A pad here has a mean velocity of 10 or less, so it is excluded above as well. It
        // receives one factor for the song instead of cuts per segment.
        tappeto_[c] = k.Note >= 10 && media <= 10 && !Guida(c) &&
                      ((k.Programma >= 48 && k.Programma <= 54) || ProgrammaTappeto(k.Programma));
    }
}

double TAnalisiBilancia::LivelloSegmento(size_t c, size_t s) const {
    return canali_[c].LivelloMedio(s) + Densita(canali_[c].NoteSegmento[s]);
}

void TAnalisiBilancia::Segmento(size_t s, std::array<double, 16>& tagliTappeto, std::array<double, 16>& noteTappeto) {
    std::vector<size_t> attivi;
    std::vector<double> livelli;
    for (size_t c = 0; c < 16; ++c) {
        if (c == kCanaleBatteria || escluso_[c] || canali_[c].NoteSegmento[s] < 3) continue;
        attivi.push_back(c);
        livelli.push_back(LivelloSegmento(c, s));
    }
    // With one or two active channels there is no group to compare with, so the cuts stay 0 and
    // pads are not judged in this segment.
    if (attivi.size() <= 2) return;
    for (size_t i = 0; i < attivi.size(); ++i) tagli_[attivi[i]][s] = -Taglio(attivi, livelli, i);
    const double a = MedianaBilancia(livelli);
    for (size_t c = 0; c < 16; ++c) {
        const int32_t note = canali_[c].NoteSegmento[s];
        if (!tappeto_[c] || note < 1) continue;
        // The pad judged as if it were played at velocity 100.
        const double livello = canali_[c].LivelloMedio(s) -
                               platform::DbDaRapportoMidi(std::max(canali_[c].VelocitaMedia(), 1.0) / 127.0) +
                               platform::DbDaRapportoMidi(100.0 / 127.0) + Densita(note);
        // Measures how far the pad rises above a point 4.5 dB under the median. With a median of
        // -10 and a pad at -8 the excess is 6.5 dB, and 8 notes add 52 to the sum.
        tagliTappeto[c] += std::clamp(livello - (a - 4.5), 0.0, 12.0) * note;
        noteTappeto[c] += note;
    }
}

// The channel is left out of its own reference, so its loudness cannot raise the median it is held
// against.
double TAnalisiBilancia::Taglio(const std::vector<size_t>& attivi, const std::vector<double>& livelli, size_t i) const {
    std::vector<double> altri;
    std::vector<double> altriSenzaTappetiEBassi;
    for (size_t k = 0; k < attivi.size(); ++k) {
        if (k == i) continue;
        altri.push_back(livelli[k]);
        const int p = canali_[attivi[k]].Programma;
        if (!ProgrammaTappeto(p) && !ProgrammaBasso(p)) altriSenzaTappetiEBassi.push_back(livelli[k]);
    }
    const int programma = canali_[attivi[i]].Programma;
    if (ProgrammaTappeto(programma) && altriSenzaTappetiEBassi.size() >= 2) {
        // A pad is held 6 dB below the other instruments: at -10 against a median of -12 it is cut
        // by 8 dB.
        return std::clamp(livelli[i] - (MedianaBilancia(altriSenzaTappetiEBassi) - 6.0), 0.0, 18.0);
    }
    // Other channels may stand 6 dB above the median, basses 16. A channel at -4 against -14 is
    // cut by 4 dB; at 0 the excess of 8 is limited to 4.5.
    const double margine = ProgrammaBasso(programma) ? 16.0 : 6.0;
    const double sopra = livelli[i] - (MedianaBilancia(altri) + margine);
    return sopra > 0 ? std::min(sopra, 4.5) : 0.0;
}

double TAnalisiBilancia::FattoreBatteria() const {
    if (colpi_ < 20) return 1.0;
    double eccessi = 0.0;
    double colpi = 0.0;
    for (size_t s = 0; s < segmenti_; ++s) {
        if (colpiSegmento_[s] == 0) continue;
        std::vector<double> livelli;
        for (size_t c = 0; c < 16; ++c) {
            // Levels are taken without the density term, because the drum level is also a plain
            // mean per hit.
            if (c != kCanaleBatteria && !escluso_[c] && canali_[c].NoteSegmento[s] >= 3) livelli.push_back(canali_[c].LivelloMedio(s));
        }
        if (livelli.size() < 2) continue;
        // The allowance for drums grows with the accompaniment: 0 dB up to three channels, 2 dB
        // for four, 6 dB from six on.
        const float quota = std::clamp((static_cast<float>(livelli.size()) - 3.0f) / 3.0f, 0.0f, 1.0f);
        const double margine = static_cast<double>(6.0f * quota);
        const double batteria = sommaBatteria_[s] / colpiSegmento_[s];
        // Weighting by hits lets busy segments count for more. Drums at -6 against a median of -12
        // with four channels exceed by 4 dB.
        eccessi += std::clamp(batteria - MedianaBilancia(livelli) - margine, 0.0, 8.0) * colpiSegmento_[s];
        colpi += colpiSegmento_[s];
    }
    return colpi > 0 ? platform::RapportoMidiDaDb(-(eccessi / colpi)) : 1.0;
}

// Blends each cut with its neighbours, half its own weight and a quarter each side, so factors do
// not jump between segments. Cuts of 0, -4, 0 become -1, -2, -1 dB. At the ends the segment stands
// in for the absent neighbour.
std::vector<float> TAnalisiBilancia::FattoriLisciati(const std::vector<double>& tagli) {
    std::vector<float> fattori(tagli.size());
    for (size_t l = 0; l < tagli.size(); ++l) {
        const double prima = l > 0 ? tagli[l - 1] : tagli[l];
        const double dopo = l + 1 < tagli.size() ? tagli[l + 1] : tagli[l];
        fattori[l] = static_cast<float>(platform::RapportoMidiDaDb((2.0 * tagli[l] + prima + dopo) * 0.25));
    }
    return fattori;
}

}  // namespace

// Takes its own copy, so sorting does not disturb the caller's order, which Taglio relies on to
// match levels with channels.
double MedianaBilancia(std::vector<double> valori) {
    if (valori.empty()) return 0.0;
    std::sort(valori.begin(), valori.end());
    const size_t n = valori.size();
    return n % 2 == 1 ? valori[n / 2] : (valori[n / 2 - 1] + valori[n / 2]) / 2.0;
}

bool AnalizzaBilanciaLivelli(std::span<const uint8_t> file, const TGuideBilancia& guide, TBilanciaRisultato& esito) {
    esito = TBilanciaRisultato();
    // The 14 bytes also cover the fixed reads of track count and division further on.
    if (file.size() < 14 || std::memcmp(file.data(), "MThd", 4) != 0) return false;
    uint32_t divisione = BE(file, 12, 2);
    // A set top bit marks a time-code division, which has no ticks per quarter note.
    if (divisione == 0 || divisione >= 0x8000) divisione = 480;
    const int64_t segmento = int64_t{divisione} * 8;
    const int64_t ultimo = CamminaTracce(file, [](int64_t, uint8_t, uint8_t, uint8_t) {});
    // The extra one covers the segment that holds the last tick: with segments of 3840, a song
    // ending at 3840 has two.
    const int64_t segmenti = ultimo / segmento + 1;
    if (segmenti > kMaxSegmenti) return false;
    // Filled apart from esito, which stays neutral if the analysis throws.
    TBilanciaRisultato risultato;
    TAnalisiBilancia(file, guide, segmento, static_cast<size_t>(segmenti)).Esegui(risultato);
    risultato.LunghezzaSegmento = segmento;
    esito = std::move(risultato);
    return true;
}
