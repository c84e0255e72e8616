#include "analysis/battute.h"

#include <algorithm>
#include <array>

#include "analysis/scansione_midi.h"
#include "midi/chunk_midi.h"
#include "platform/arrotonda.h"

namespace {

constexpr int32_t kAltezzaMassimaBasso = 54;
constexpr size_t kBattuteMassime = 20'000;
constexpr size_t kNoteBassoMinime = 15;
constexpr uint8_t kMetaFirmaTempo = 0x58;

bool FirmaUsabile(const TEventoScansione& e) {
    return e.Stato == 0xFF && e.TipoMeta == kMetaFirmaTempo && e.Dati.size() >= 2 && e.Dati[0] != 0 && e.Dati[1] < 7;
}

// What the bar map needs from one pass over the file.
struct TRaccolta {
    int32_t Divisione = kDivisioneMidiDiRiserva;
    std::vector<TFirmaEvento> Firme;
    int64_t UltimoTick = -1;
    int64_t PrimaNota = -1;
    std::vector<TNotaBasso> Bassi;
};

bool Raccogli(const std::string& nomeFile, TRaccolta& r) {
    std::array<std::array<int64_t, 128>, 16> aperte{};  // index of the open bass note + 1, 0 none
    TScansioneMidi s;
    s.DatoSenzaStato = TDatoSenzaStato::dsTermina;
    s.SuIntestazione = [&](const TIntestazioneScansione& h) {
        if (h.Divisione != 0 && (h.Divisione & 0x8000) == 0) r.Divisione = h.Divisione;
    };
    s.SuTraccia = [&](int32_t) {
        for (auto& canale : aperte) canale.fill(0);
    };
    s.SuEvento = [&](const TEventoScansione& e) {
        if (e.ECanale() || e.Stato == 0xFF) r.UltimoTick = std::max(r.UltimoTick, e.Tick);
        if (FirmaUsabile(e))
            r.Firme.push_back({e.Tick, e.Dati[0], e.Dati[1], static_cast<int32_t>(r.Firme.size())});
        if (!e.ECanale() || e.Canale() == kCanaleBatteria) return;
        int64_t& aperta = aperte[static_cast<size_t>(e.Canale())][e.Dato1 & 0x7F];
        if (e.ENotaOn()) {
            if (r.PrimaNota < 0 || e.Tick < r.PrimaNota) r.PrimaNota = e.Tick;
            if (e.Dato1 > kAltezzaMassimaBasso) return;
            r.Bassi.push_back({e.Tick, -1, e.Dato1});
            aperta = static_cast<int64_t>(r.Bassi.size());
        } else if (e.ENotaOff() && aperta > 0) {
            TNotaBasso& n = r.Bassi[static_cast<size_t>(aperta - 1)];
            n.Durata = e.Tick - n.Inizio;
            aperta = 0;
        }
    };
    return ScansionaMidi(nomeFile, s);
}

// Sorted by tick and file order; of several signatures at one tick the last one counts.
std::vector<TFirmaEvento> FirmeOrdinate(std::vector<TFirmaEvento> firme) {
    std::sort(firme.begin(), firme.end(), [](const TFirmaEvento& a, const TFirmaEvento& b) {
        return a.Tick != b.Tick ? a.Tick < b.Tick : a.Ordine < b.Ordine;
    });
    std::vector<TFirmaEvento> uniche;
    for (const TFirmaEvento& f : firme) {
        if (!uniche.empty() && uniche.back().Tick == f.Tick) uniche.back() = f;
        else uniche.push_back(f);
    }
    return uniche;
}

struct TFirmaCorrente {
    TFirma Firma;
    int64_t Lunghezza = 0;
};

// A signature too short to hold a bar is taken as 4/4.
TFirmaCorrente Corrente(int32_t divisione, TFirma firma, int64_t tol) {
    int64_t lunghezza = TickPerBattuta(divisione, firma.Numeratore, firma.EsponenteDenominatore);
    if (lunghezza < tol) {
        firma = TFirma{};
        lunghezza = int64_t{divisione} * 4;
    }
    return {firma, lunghezza};
}

// Each cluster of bass notes starting within tol of its first becomes its lowest note.
std::vector<TNotaBasso> UnisciBassi(std::vector<TNotaBasso> bassi, int64_t tol) {
    std::stable_sort(bassi.begin(), bassi.end(),
                     [](const TNotaBasso& a, const TNotaBasso& b) { return a.Inizio < b.Inizio; });
    std::vector<TNotaBasso> unite;
    for (size_t i = 0; i < bassi.size();) {
        size_t piuBassa = i;
        size_t j = i + 1;
        for (; j < bassi.size() && bassi[j].Inizio - bassi[i].Inizio <= tol; ++j)
            if (bassi[j].Altezza < bassi[piuBassa].Altezza) piuBassa = j;
        unite.push_back({bassi[i].Inizio, bassi[piuBassa].Durata, bassi[piuBassa].Altezza});
        i = j;
    }
    return unite;
}

struct TPunteggio {
    int64_t Punti = 0;
    int64_t Totale = 0;
};

struct TGriglia {
    int64_t Battuta = 0;
    int64_t Tempo = 0;
    int64_t Tol = 0;
};

// Weights of the bass notes that fall on a bar line when bars start at offset: long notes
// and changes of pitch class weigh more.
TPunteggio Punteggio(std::span<const TNotaBasso> note, int64_t offset, const TGriglia& g) {
    TPunteggio p;
    int32_t classePrecedente = -1;
    for (const TNotaBasso& n : note) {
        int64_t peso = std::max<int64_t>(std::min(n.Durata < 0 ? g.Tempo : n.Durata, g.Tempo), 1);
        if (n.Altezza % 12 != classePrecedente) peso *= 2;
        classePrecedente = n.Altezza % 12;
        p.Totale += peso;
        const int64_t fase = ((n.Inizio - offset) % g.Battuta + g.Battuta) % g.Battuta;
        if (fase <= g.Tol || fase >= g.Battuta - g.Tol) p.Punti += peso;
    }
    return p;
}

bool MetaRegge(std::span<const TNotaBasso> meta, int64_t offset, const TGriglia& g) {
    const int64_t spostato = Punteggio(meta, offset, g).Punti;
    return spostato > 0 && spostato >= 2 * Punteggio(meta, 0, g).Punti;
}

int64_t CercaAnacrusi(const std::vector<TNotaBasso>& bassi, int64_t primaNota, int32_t divisione,
                      const TFirmaCorrente& apertura, int64_t tol) {
    const std::vector<TNotaBasso> note = UnisciBassi(bassi, tol);
    if (note.size() <= kNoteBassoMinime) return 0;
    const int32_t tempi = TempiPerBattuta(divisione, apertura.Lunghezza, apertura.Firma.Numeratore,
                                          apertura.Firma.EsponenteDenominatore);
    const TGriglia g{apertura.Lunghezza, apertura.Lunghezza / tempi, tol};
    const TPunteggio zero = Punteggio(note, 0, g);
    if (tempi <= 1 || g.Tempo < tol || zero.Totale <= 0) return 0;
    const std::span<const TNotaBasso> tutte(note);
    const size_t meta = note.size() / 2;
    int64_t migliore = zero.Punti;
    int64_t anacrusi = 0;
    for (int32_t l = 1; l < tempi; ++l) {
        if (tempi % 2 == 0 && l == tempi / 2) continue;  // half a bar shifted is no pick-up
        const int64_t offset = int64_t{l} * g.Tempo;
        if (primaNota >= offset) continue;
        const int64_t s = Punteggio(note, offset, g).Punti;
        if (s > 0 && s >= 2 * zero.Punti && s > migliore && 2 * s >= zero.Totale &&
            MetaRegge(tutte.first(meta), offset, g) && MetaRegge(tutte.subspan(meta), offset, g)) {
            migliore = s;
            anacrusi = offset;
        }
    }
    return anacrusi;
}

void AggiungiBattuta(TMappaBattute& m, int64_t inizio, int64_t durata, TFirma firma) {
    const TFirma f = NormalizzaFirma(m.Divisione, durata, firma.Numeratore, firma.EsponenteDenominatore);
    m.InizioBattuta.push_back(inizio);
    m.DurataBattuta.push_back(durata);
    m.Numeratore.push_back(f.Numeratore);
    m.EsponenteDenominatore.push_back(f.EsponenteDenominatore);
}

void RiempiBattute(TMappaBattute& m, const std::vector<TFirmaEvento>& firme, TFirma firma, int64_t inizio,
                   int64_t fine, int64_t tol) {
    size_t prossima = 0;
    while (inizio < fine && m.InizioBattuta.size() < kBattuteMassime) {
        for (; prossima < firme.size() && firme[prossima].Tick < inizio + tol; ++prossima)
            firma = {firme[prossima].Numeratore, firme[prossima].EsponenteDenominatore};
        const TFirmaCorrente c = Corrente(m.Divisione, firma, tol);
        int64_t termine = inizio + c.Lunghezza;
        if (prossima < firme.size()) termine = std::min(termine, firme[prossima].Tick);
        AggiungiBattuta(m, inizio, termine - inizio, c.Firma);
        inizio = termine;
    }
}

bool TutteUguali(const TMappaBattute& m) {
    for (size_t i = 1; i < m.InizioBattuta.size(); ++i)
        if (m.DurataBattuta[i] != m.DurataBattuta[0] || m.Numeratore[i] != m.Numeratore[0] ||
            m.EsponenteDenominatore[i] != m.EsponenteDenominatore[0])
            return false;
    return true;
}

}  // namespace

int64_t TickPerBattuta(int32_t divisione, int32_t numeratore, int32_t esponente) {
    if (divisione <= 0 || numeratore <= 0 || esponente < 0 || esponente > 6) return 0;
    return int64_t{divisione} * 4 * numeratore / (int64_t{1} << esponente);
}

TFirma NormalizzaFirma(int32_t divisione, int64_t lunghezza, int32_t numeratore, int32_t esponente) {
    if (lunghezza == TickPerBattuta(divisione, numeratore, esponente)) return {numeratore, esponente};
    const int64_t quattroQuarti = int64_t{divisione} * 4;
    for (int32_t i = std::max(esponente, 0); i <= 6; ++i) {
        if (quattroQuarti % (int64_t{1} << i) != 0) break;
        const int64_t unita = quattroQuarti / (int64_t{1} << i);
        if (unita > 0 && lunghezza % unita == 0 && lunghezza / unita > 0 && lunghezza / unita < 256)
            return {static_cast<int32_t>(lunghezza / unita), i};
    }
    const double unita = static_cast<double>(std::max<int64_t>(1, TickPerBattuta(divisione, 1, esponente)));
    const int64_t n = platform::Arrotonda(static_cast<double>(lunghezza) / unita);
    return {static_cast<int32_t>(std::clamp<int64_t>(n, 1, 255)), esponente};
}

int32_t TempiPerBattuta(int32_t divisione, int64_t lunghezza, int32_t numeratore, int32_t esponente) {
    int64_t tempi = numeratore;
    if (esponente > 2 && numeratore > 5 && numeratore % 3 == 0) tempi = numeratore / 3;
    else if (divisione > 0 && lunghezza >= divisione && lunghezza % divisione == 0) tempi = lunghezza / divisione;
    return static_cast<int32_t>(std::clamp<int64_t>(tempi, 1, INT32_MAX));
}

int32_t IndiceBattutaDaTick(std::span<const int64_t> inizi, int64_t tick) {
    const auto dopo = std::upper_bound(inizi.begin(), inizi.end(), tick);
    return static_cast<int32_t>(dopo - inizi.begin()) - 1;
}

bool LeggiFirmaTempoMidi(const std::string& nomeFile, int32_t& numeratore, int32_t& esponente) {
    numeratore = 4;
    esponente = 2;
    bool trovata = false;
    int64_t tickTrovata = 0;
    int32_t n = 4, p = 2;
    TScansioneMidi s;
    s.DatoSenzaStato = TDatoSenzaStato::dsTermina;
    s.SuEvento = [&](const TEventoScansione& e) {
        if (!FirmaUsabile(e) || (trovata && e.Tick >= tickTrovata)) return;
        trovata = true;
        tickTrovata = e.Tick;
        n = e.Dati[0];
        p = e.Dati[1];
    };
    if (!ScansionaMidi(nomeFile, s) || !trovata) return false;
    numeratore = n;
    esponente = p;
    return true;
}

bool CostruisciMappaBattute(const std::string& nomeFile, TMappaBattute& mappa, int64_t fineVoluta) {
    mappa = TMappaBattute{};
    try {
        TRaccolta r;
        if (!Raccogli(nomeFile, r)) return false;
        TMappaBattute m;
        m.Divisione = r.Divisione;
        const std::vector<TFirmaEvento> firme = FirmeOrdinate(std::move(r.Firme));
        const int64_t fine = std::max(fineVoluta, r.UltimoTick + 1);
        const int64_t tol = std::max<int64_t>(m.Divisione / 8, 1);

        TFirma apertura;
        for (const TFirmaEvento& f : firme)
            if (f.Tick < tol) apertura = {f.Numeratore, f.EsponenteDenominatore};
        const TFirmaCorrente corrente = Corrente(m.Divisione, apertura, tol);

        const bool senzaCambi = firme.empty() || (firme.size() == 1 && firme[0].Tick < tol);
        if (senzaCambi && r.Bassi.size() > kNoteBassoMinime && r.PrimaNota >= 0)
            m.Anacrusi = CercaAnacrusi(r.Bassi, r.PrimaNota, m.Divisione, corrente, tol);

        if (m.Anacrusi > 0) AggiungiBattuta(m, 0, m.Anacrusi, corrente.Firma);
        RiempiBattute(m, firme, apertura, m.Anacrusi, fine, tol);
        if (m.InizioBattuta.empty()) AggiungiBattuta(m, 0, int64_t{m.Divisione} * 4, TFirma{});
        m.Regolare = m.Anacrusi == 0 && TutteUguali(m);
        mappa = std::move(m);
        return true;
    } catch (...) {
        mappa = TMappaBattute{};
        return false;
    }
}
