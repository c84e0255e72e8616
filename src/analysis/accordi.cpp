#include "analysis/accordi.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "analysis/note_midi_int.h"

namespace {

constexpr int64_t kCelleMassime = 400'000;
constexpr int32_t kBattuteMassime = 20'000;  // as many as a bar map holds
constexpr int64_t kSenzaFine = std::numeric_limits<int64_t>::max();

// The bars the chords are named in: those of the bar map, or bars of one fixed length.
class TBattuteAccordi {
public:
    TBattuteAccordi(const TMappaBattute* mappa, int32_t divisione, int64_t lunghezzaFissa, TFirma firma)
        : mappa_(mappa), divisione_(divisione), lunghezza_(lunghezzaFissa), firma_(firma) {}

    int64_t Inizio(int32_t j) const { return mappa_ ? mappa_->InizioBattuta[static_cast<size_t>(j)] : j * lunghezza_; }

    int64_t Fine(int32_t j) const {
        if (!mappa_) return (j + 1) * lunghezza_;
        return static_cast<size_t>(j) + 1 < mappa_->InizioBattuta.size() ? mappa_->InizioBattuta[static_cast<size_t>(j) + 1]
                                                                          : kSenzaFine;
    }

    int32_t Indice(int64_t tick) const {
        if (mappa_) return IndiceBattutaDaTick(mappa_->InizioBattuta, tick);
        if (tick < 0) return -1;
        return static_cast<int32_t>(std::min<int64_t>(tick / lunghezza_, std::numeric_limits<int32_t>::max()));
    }

    double Battito(int32_t j) const {
        if (Composto(Firma(j))) return 1.5 * divisione_;
        return divisione_ == 0 ? 1.0 : static_cast<double>(divisione_);
    }

    // The tick that splits the bar in two halves, when its beats divide evenly.
    std::optional<int64_t> Meta(int32_t j) const {
        const TFirma f = Firma(j);
        const int32_t tempi = Composto(f) ? f.Numeratore / 3 : f.Numeratore;
        const int64_t lunghezza = mappa_ ? mappa_->DurataBattuta[static_cast<size_t>(j)] : lunghezza_;
        if (tempi % 2 != 0 || tempi < 2 || lunghezza < 2) return std::nullopt;
        return Inizio(j) + lunghezza / 2;
    }

private:
    static bool Composto(TFirma f) { return f.EsponenteDenominatore == 3 && f.Numeratore > 3 && f.Numeratore % 3 == 0; }

    TFirma Firma(int32_t j) const {
        if (!mappa_) return firma_;
        return {mappa_->Numeratore[static_cast<size_t>(j)], mappa_->EsponenteDenominatore[static_cast<size_t>(j)]};
    }

    const TMappaBattute* mappa_;
    int32_t divisione_;
    int64_t lunghezza_;
    TFirma firma_;
};

using TProfilo = std::array<double, 12>;

struct TProfiliBattuta {
    TProfilo Intera{}, Prima{}, Seconda{};
    TProfilo BassiIntera{}, BassiPrima{}, BassiSeconda{};
};

struct TNotaContata {
    int64_t Inizio;
    int64_t Fine;
    uint8_t Altezza;
    int32_t Battuta;
};

class TAnalisiAccordi {
public:
    TAnalisiAccordi(const TBattuteAccordi& battute, int32_t divisione, std::vector<TNotaContata> note, int32_t conto)
        : b_(battute), divisione_(divisione), tol_(std::max(divisione / 16, 1)), note_(std::move(note)), profili_(static_cast<size_t>(conto)) {}

    TAccordiRilevatiArray Esegui();

private:
    double PesoAttacco(const TNotaContata& n) const;
    void Copri(const TNotaContata& n);

    // The lowest pitch sounding in each sixteenth-note cell, counted in its bar.
    void Bassi();
    TAccordoRilevato Accordo(int32_t j) const;

    const TBattuteAccordi& b_;
    int32_t divisione_;
    int64_t tol_;
    std::vector<TNotaContata> note_;
    std::vector<TProfiliBattuta> profili_;
};

TAccordiRilevatiArray TAnalisiAccordi::Esegui() {
    for (const TNotaContata& n : note_) Copri(n);
    Bassi();
    TAccordiRilevatiArray accordi;
    for (int32_t j = 0; j < static_cast<int32_t>(profili_.size()); ++j) accordi.push_back(Accordo(j));
    return accordi;
}

double TAnalisiAccordi::PesoAttacco(const TNotaContata& n) const {
    const int64_t scarto = n.Inizio - b_.Inizio(n.Battuta);
    if (scarto <= tol_) return 1.0;
    const double battito = b_.Battito(n.Battuta);
    const double r = std::fmod(static_cast<double>(scarto), battito);
    return r <= tol_ || r >= battito - tol_ ? 0.75 : 0.5;
}

void TAnalisiAccordi::Copri(const TNotaContata& n) {
    const size_t classe = n.Altezza % 12;
    for (int32_t j = n.Battuta; j < static_cast<int32_t>(profili_.size()) && b_.Inizio(j) < n.Fine; ++j) {
        const double peso = j == n.Battuta ? PesoAttacco(n) : 0.75;
        const double battito = b_.Battito(j);
        const int64_t da = std::max(b_.Inizio(j), n.Inizio);
        const int64_t a = std::min(b_.Fine(j), n.Fine);
        if (a <= da) continue;
        TProfiliBattuta& p = profili_[static_cast<size_t>(j)];
        p.Intera[classe] += static_cast<double>(a - da) / battito * peso;
        const std::optional<int64_t> meta = b_.Meta(j);
        if (!meta) continue;
        p.Prima[classe] += static_cast<double>(std::max<int64_t>(std::min(*meta, a) - da, 0)) / battito * peso;
        double pesoSeconda = 1.0;  // the note starts at the middle
        if (n.Inizio < *meta - tol_) pesoSeconda = 0.75;
        else if (n.Inizio > *meta + tol_) pesoSeconda = peso;
        p.Seconda[classe] += static_cast<double>(std::max<int64_t>(a - std::max(*meta, da), 0)) / battito * pesoSeconda;
    }
}

void TAnalisiAccordi::Bassi() {
    int64_t ultimaFine = 0;
    for (const TNotaContata& n : note_) ultimaFine = std::max(ultimaFine, n.Fine);
    int64_t cella = std::max<int64_t>(divisione_ / 4, 1);
    if (ultimaFine / cella + 1 > kCelleMassime) cella = ultimaFine / kCelleMassime + 1;
    std::vector<uint8_t> piuBassa(static_cast<size_t>(ultimaFine / cella + 1), 255);
    const int64_t ultimaCella = static_cast<int64_t>(piuBassa.size()) - 1;
    for (const TNotaContata& n : note_) {
        int64_t prima = (n.Inizio + cella - 1) / cella;
        int64_t ultima = (n.Fine - 1) / cella;
        if (ultima < prima) prima = ultima = n.Inizio / cella;
        ultima = std::min(ultima, ultimaCella);
        for (int64_t c = prima; c <= ultima; ++c) {
            uint8_t& p = piuBassa[static_cast<size_t>(c)];
            p = std::min(p, n.Altezza);
        }
    }
    for (size_t c = 0; c < piuBassa.size(); ++c) {
        if (piuBassa[c] == 255) continue;
        const int64_t tick = static_cast<int64_t>(c) * cella;
        const int32_t j = b_.Indice(tick);
        if (j < 0 || j >= static_cast<int32_t>(profili_.size())) continue;
        TProfiliBattuta& p = profili_[static_cast<size_t>(j)];
        const size_t classe = piuBassa[c] % 12;
        p.BassiIntera[classe] += 1;
        const std::optional<int64_t> meta = b_.Meta(j);
        if (meta) (tick < *meta ? p.BassiPrima : p.BassiSeconda)[classe] += 1;
    }
}

TAccordoRilevato TAnalisiAccordi::Accordo(int32_t j) const {
    const TProfiliBattuta& p = profili_[static_cast<size_t>(j)];
    TAccordoRilevato a;
    a.Tick = b_.Inizio(j);
    const TPunteggioAccordo intera = PunteggioAccordo(p.Intera, p.BassiIntera);
    if (intera.Punteggio >= 0) {
        a.Fondamentale = a.Fondamentale2 = intera.Fondamentale;
        a.Modo = a.Modo2 = ModoModello(intera.Modello);
        a.Confidenza = a.Confidenza2 = std::clamp(intera.Punteggio, 0.0, 1.0);
    }
    if (!b_.Meta(j)) return a;
    const TPunteggioAccordo prima = PunteggioAccordo(p.Prima, p.BassiPrima);
    const TPunteggioAccordo seconda = PunteggioAccordo(p.Seconda, p.BassiSeconda);
    if (prima.Punteggio < 0 || seconda.Punteggio < 0) return a;
    if (prima.Fondamentale == seconda.Fondamentale && prima.Modello == seconda.Modello) return a;
    const double c1 = std::clamp(prima.Punteggio, 0.0, 1.0);
    const double c2 = std::clamp(seconda.Punteggio, 0.0, 1.0);
    if (c1 < 0.5 || c2 < 0.5 || (c1 + c2) / 2 < a.Confidenza + 0.1) return a;
    a.Fondamentale = prima.Fondamentale;
    a.Modo = ModoModello(prima.Modello);
    a.Confidenza = c1;
    a.Fondamentale2 = seconda.Fondamentale;
    a.Modo2 = ModoModello(seconda.Modello);
    a.Confidenza2 = c2;
    a.DueAccordi = true;
    return a;
}

// The notes of the listed channels, each with its bar and an end (one beat for a note
// without one); the number of bars up to the last bar a note starts in. Bars of a fixed
// length are counted up to the bar map's own limit, so that a stray late event cannot make
// the analysis hold millions of bars.
std::vector<TNotaContata> NoteContate(const TNoteMidiIntArray& note, std::span<const int32_t> canali,
                                      const TBattuteAccordi& b, int32_t& conto) {
    std::vector<TNotaContata> contate;
    conto = 0;
    for (const TNotaMidiInt& n : note) {
        if (std::find(canali.begin(), canali.end(), int32_t{n.Canale}) == canali.end()) continue;
        const int32_t j = b.Indice(n.Inizio);
        if (j < 0 || j >= kBattuteMassime) continue;
        const int64_t fine = n.Fine > n.Inizio ? n.Fine : n.Inizio + std::max<int64_t>(static_cast<int64_t>(b.Battito(j)), 1);
        contate.push_back({n.Inizio, fine, n.Altezza, j});
        conto = std::max(conto, j + 1);
    }
    return contate;
}

}  // namespace

bool RilevaAccordiDaCanali(const std::string& nomeFile, std::span<const int32_t> canali, TAccordiRilevatiArray& accordi) {
    TMappaBattute mappa;
    return RilevaAccordiDaCanali(nomeFile, canali, accordi, mappa);
}

bool RilevaAccordiDaCanali(const std::string& nomeFile, std::span<const int32_t> canali, TAccordiRilevatiArray& accordi,
                           TMappaBattute& mappa) {
    accordi.clear();
    mappa = TMappaBattute();
    try {
        TNoteMidiIntArray note;
        uint16_t divisione = 0;
        if (nomeFile.empty() || canali.empty() || !CaricaNoteMidiInt(nomeFile, note, divisione)) return false;
        TFirma firma;
        LeggiFirmaTempoMidi(nomeFile, firma.Numeratore, firma.EsponenteDenominatore);
        int64_t lunghezza = TickPerBattuta(divisione, firma.Numeratore, firma.EsponenteDenominatore);
        if (lunghezza <= 0) {
            lunghezza = int64_t{divisione} * 4;
            firma = TFirma();
        }
        TMappaBattute costruita;
        const bool usaMappa = CostruisciMappaBattute(nomeFile, costruita, 0) && !costruita.Regolare &&
                              costruita.Divisione == divisione && !costruita.InizioBattuta.empty();
        if (!usaMappa) costruita.Regolare = true;
        mappa = costruita;
        const TBattuteAccordi battute(usaMappa ? &mappa : nullptr, divisione, std::max<int64_t>(lunghezza, 1), firma);
        int32_t conto = 0;
        std::vector<TNotaContata> contate = NoteContate(note, canali, battute, conto);
        if (contate.empty()) return false;
        accordi = TAnalisiAccordi(battute, divisione, std::move(contate), conto).Esegui();
        return true;
    } catch (...) {
        accordi.clear();
        return false;
    }
}
