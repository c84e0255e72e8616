/*
 * Measures how well separately rendered tracks agree in pitch. Each track's MIDI events are
 * replayed beside its decoded audio; in short windows where exactly one melodic note is held and
 * nothing moves, the estimated frequency is set against the one the MIDI commands ask for. The
 * windows of each pair of tracks are then compared, and longer disagreements go to the log and to
 * an optional tab-separated report; no audio is changed. Preparation runs on the calling thread,
 * copying the registered renders and queueing the decodes, and the measuring follows either there
 * or on a worker thread. Cancellation is polled between steps and ends the diagnosis without a
 * report.
 */
#include "soundfonts/intonazione_insieme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/blocco_avvio.h"
#include "platform/cede_ui.h"
#include "platform/core_cpu.h"
#include "platform/elimina_alla_fine.h"
#include "midi/nome_temp.h"
#include "platform/file_binario.h"
#include "platform/file_semplici.h"
#include "platform/tempo.h"
#include "soundfonts/decodifiche_insieme.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/sonda_intonazione.h"
#include "soundfonts/stima_frequenza.h"
#include "soundfonts/sysex_intonazione.h"
#include "soundfonts/worker_tune.h"

namespace {

namespace fs = std::filesystem;

// Seconds between window starts, and the window's length. The 4 in the window count and the 4000
// samples per step in AnalizzaTraccia are this same quarter second at 16000 samples a second, and
// the report's texts quote both lengths, so they must change together.
constexpr double kPasso = 0.25;
constexpr double kDurata = 0.18;

std::string NomeFile(const std::string& percorso) { return fs::path(percorso).filename().string(); }

// One channel's pitch state while a track is walked.
struct TCanaleInsieme {
    // Note-ons not yet matched by a note-off, per key. It is a count because a key can be struck
    // again while held: two strikes make two held notes, and such a window is not measured.
    std::array<int32_t, 128> Tenute{};
    bool Sustain = false;
    // Set when the channel's tuning can no longer be followed. Nothing clears it, not even
    // controller 121, so windows whose note is on this channel stay excluded to the end of the
    // track.
    bool NonVerificabile = false;
    // The 14-bit values rest at 8192 and the coarse tuning at 64, so a channel that gets no
    // commands deviates by 0 cents.
    int32_t Bend = 8192, Fine = 8192, Grossa = 64, RangeSemitoni = 2, RangeCent = 0;
    // 127/127 is MIDI's null parameter: data entry that comes before any selection changes
    // nothing.
    uint8_t RpnMsb = 127, RpnLsb = 127, NrpnMsb = 127, NrpnLsb = 127;
    // True when the last parameter selected was an NRPN; it decides where the next data entry
    // goes.
    bool DatiNrpn = false;
};

// Handles controllers 6, 38, 96 and 97, which act on the parameter selected last. What can be
// followed updates the tuning state; what would shift the pitch in a way not modelled here marks
// the channel instead.
void DataEntry(TCanaleInsieme& c, const TEventoMidi& e) {
    if (c.DatiNrpn) {
        if (!NrpnConsentito(c.NrpnMsb, c.NrpnLsb)) c.NonVerificabile = true;
        return;
    }
    // The parameters followed have a most significant byte of 0; the null selection also leaves
    // here.
    if (c.RpnMsb != 0) return;
    const bool incremento = e.Dato1 == 96 || e.Dato1 == 97;
    // Parameters 3 and 4 choose a tuning program and bank, whose pitches are not known here.
    // Increments and decrements of parameters 0 to 2 are not computed either, so the expected
    // pitch would be wrong from then on.
    if (c.RpnLsb == 3 || c.RpnLsb == 4 || (incremento && c.RpnLsb <= 2)) {
        c.NonVerificabile = true;
        return;
    }
    if (incremento) return;
    const bool msb = e.Dato1 == 6;
    if (c.RpnLsb == 0) (msb ? c.RangeSemitoni : c.RangeCent) = e.Dato2;
    // Each half replaces its own 7 bits and keeps the other. From 8192, a coarse byte of 65 gives
    // 65 * 128 = 8320, which Comandato reads as 128 * 100 / 8192 = 1.56 cents.
    if (c.RpnLsb == 1) c.Fine = msb ? (e.Dato2 << 7) | (c.Fine & 0x7F) : (c.Fine & ~0x7F) | e.Dato2;
    if (c.RpnLsb == 2 && msb) c.Grossa = e.Dato2;
}

void Rilascia(TCanaleInsieme& c) { c.Tenute.fill(0); }

// Moves one channel's state past an event. ultimoCambio is shared by the melodic channels, so a
// note starting or ending on one of them also delays measuring on the others. The caller has
// already left out the drum channel.
void Applica(TCanaleInsieme& c, const TEventoMidi& e, double tempo, double& ultimoCambio) {
    if (e.ENotaOn()) {
        ++c.Tenute[e.Dato1];
        ultimoCambio = tempo;
    } else if (e.ENotaOff()) {
        // A note-off without its note-on is ignored; a count below zero would hide the next real
        // note.
        if (c.Tenute[e.Dato1] > 0) --c.Tenute[e.Dato1];
        ultimoCambio = tempo;
    } else if (e.Tipo == 0xE0) {
        c.Bend = e.Dato2 * 128 + e.Dato1;
    } else if (e.Tipo == 0xB0) {
        switch (e.Dato1) {
            case 64: c.Sustain = e.Dato2 >= 64; break;
            case 101: c.RpnMsb = e.Dato2; c.DatiNrpn = false; break;
            case 100: c.RpnLsb = e.Dato2; c.DatiNrpn = false; break;
            case 99: c.NrpnMsb = e.Dato2; c.DatiNrpn = true; break;
            case 98: c.NrpnLsb = e.Dato2; c.DatiNrpn = true; break;
            case 120: case 123: Rilascia(c); ultimoCambio = tempo; break;
            // Resets the bend, the pedal and the parameter selection, but keeps held notes, tuning
            // and bend range, which this controller does not restore to their defaults.
            case 121:
                c.Bend = 8192;
                c.Sustain = false;
                c.RpnMsb = c.RpnLsb = c.NrpnMsb = c.NrpnLsb = 127;
                c.DatiNrpn = false;
                break;
            case 6: case 38: case 96: case 97: DataEntry(c, e); break;
            default: break;
        }
    }
}

// An event inside the window that spoils it.
bool Disturba(const TEventoMidi& e) {
    // The drum channel has no pitch to compare, so its events never spoil a window. Events of the
    // other channels do, whichever channel holds the measured note.
    if (!e.EMessaggioCanale() || e.Canale == kCanaleBatteria) return false;
    if (e.ENota() || e.Tipo == 0xC0 || e.Tipo == 0xE0) return true;
    if (e.Tipo != 0xB0) return false;
    switch (e.Dato1) {
        // The same controllers that Applica acts on. One added there must be added here, or its
        // change could fall inside a measured window.
        case 6: case 38: case 64: case 96: case 97: case 98: case 99: case 100: case 101: case 120: case 121: case 123:
            return true;
        default: return false;
    }
}

// The events in time order with their times in seconds.
struct TEventoTempo {
    // Points into the render's own event list, which must stay alive and unchanged while these are
    // used.
    const TEventoMidi* Evento;
    double Secondi;
};

// Converts ticks to seconds in one pass over the sorted events. Divisione must not be 0, which
// AnalizzaTraccia checks first.
std::vector<TEventoTempo> Temporizza(const TRenderTune& r) {
    std::vector<const TEventoMidi*> ordinati;
    for (const TEventoMidi& e : r.Eventi) ordinati.push_back(&e);
    // The sort is stable so that events on the same tick keep their order: a parameter selection
    // must still precede its data entry.
    std::stable_sort(ordinati.begin(), ordinati.end(), [](const TEventoMidi* a, const TEventoMidi* b) { return a->Tick < b->Tick; });
    std::vector<TEventoTempo> tempi;
    double secondi = 0, tempo = 500000;
    int64_t precedente = 0;
    for (const TEventoMidi* e : ordinati) {
        // Ticks since the previous event at the tempo in force, in microseconds per quarter. With
        // Divisione 480 and the starting 500000, 480 ticks make 0.5 s.
        secondi += static_cast<double>(e->Tick - precedente) * tempo / (r.Divisione * 1000000.0);
        precedente = e->Tick;
        tempi.push_back({e, secondi});
        // The new tempo is taken after the event's own time is computed, so it applies from this
        // tick onwards and not to the stretch before it.
        if (e->EMeta(0x51) && e->Dati.size() == 3) tempo = e->MicrosecondiQuarto();
    }
    return tempi;
}

// The track's SysEx survey; false (with its log line) when one spoils the comparison.
bool SysExConfrontabili(const TRenderTune& r, const std::vector<TEventoTempo>& eventi, bool& haNote) {
    // The last note's tick must be known before the second walk, because each SysEx is judged by
    // where it stands relative to the notes.
    int64_t ultimaNota = 0;
    for (const TEventoTempo& t : eventi)
        if (t.Evento->ENota()) ultimaNota = std::max(ultimaNota, t.Evento->Tick);
    haNote = false;
    for (const TEventoTempo& t : eventi) {
        const TEventoMidi& e = *t.Evento;
        if (e.ENotaOn() && e.Canale != kCanaleBatteria) haNote = true;
        if (e.Tipo != 0xF0 && e.Tipo != 0xF7) continue;
        std::string motivo;
        // haNote is still being built here, so its negation says that no melodic note has started
        // before this message. Only after a true return does it describe the whole track.
        if (!SysExCompatibileIntonazione(e, !haNote, ultimaNota, motivo)) {
            LogIntonazione("insieme: traccia non confrontabile (" + motivo + "): " + NomeFile(r.Wav));
            return false;
        }
    }
    return true;
}

constexpr int32_t kLimiteDecodificaMs = 60000;

// The verdict on a track's decode and its samples.
bool LeggiDecodifica(bool riuscita, const std::string& wav, const std::string& pcm, TCampioniTune& campioni) {
    if (!riuscita || !platform::FileEsiste(pcm)) {
        LogIntonazione("insieme: conversione traccia non riuscita: " + NomeFile(wav));
        return false;
    }
    std::error_code ec;
    const auto dimensione = fs::file_size(pcm, ec);
    // 6000 bytes are 3000 samples, 0.1875 s, just enough for one window of 0.18 s. The upper limit
    // of 256 MiB is about 2 hours 20 minutes and bounds the memory taken below, where each 2-byte
    // sample becomes a wider number.
    if (ec || dimensione < 6000 || dimensione > 268435456) {
        LogIntonazione("insieme: durata/dimensione traccia non supportata");
        return false;
    }
    std::vector<uint8_t> byte;
    if (!platform::LeggiFileBinario(pcm, byte)) return false;
    // An odd last byte is dropped.
    campioni.resize(byte.size() / 2);
    // Samples are little-endian and signed: the cast restores the sign, so bytes 00 80 become
    // -32768 and then -1.0.
    for (size_t i = 0; i < campioni.size(); ++i)
        campioni[i] = static_cast<int16_t>(byte[2 * i] | (byte[2 * i + 1] << 8)) / 32768.0;
    return true;
}

using TDecodifica = std::function<bool(const std::string& wav, TCampioniTune& campioni)>;

// The decoder that runs inside the call and waits for its end. The path is copied into the
// function, which may outlive the caller's string.
TDecodifica DecodificaSubito(const std::string& ffmpeg) {
    return [ffmpeg](const std::string& wav, TCampioniTune& campioni) {
        const std::string pcm = NomeFileTempUnico("zor_tune_insieme_", ".pcm");
        const platform::TEliminaAllaFine elimina(pcm);
        const bool riuscita = EseguiProcessoIntonazione(ffmpeg, ArgomentiDecodificaInsieme(wav, pcm), kLimiteDecodificaMs);
        return LeggiDecodifica(riuscita, wav, pcm, campioni);
    };
}

// The decodes of the tracks, run ahead of the analysis: while one track is measured, the next
// ones already decode, as many at once as there are processors. Each run is the one the
// track's analysis would start, its limit counted from its own start; its verdict and log
// lines come when the analysis reaches the track. A decode started while the channels
// rendered is taken over at once when its file is unchanged, so that only the thread that
// makes this touches those. Runs nobody took are stopped and their files deleted.
class TDecodificheAnticipate {
public:
    TDecodificheAnticipate(const std::vector<std::string>& wav, std::string ffmpeg, bool prioritaMinima)
        : ffmpeg_(std::move(ffmpeg)),
          inVolo_(static_cast<size_t>(std::max(NumeroCoreFisici(), 1))),
          prioritaMinima_(prioritaMinima) {
        for (const std::string& w : wav) {
            // The entry keeps the track's place in the order even when there is no run to take
            // over. Its process then stays null until Avanza or Attendi starts it.
            corse_.push_back({w, NomeFileTempUnico("zor_tune_insieme_", ".pcm"), {}, 0});
            TDecodificaAnticipata anticipata;
            if (!ContinuaIntonazione() || !PrendiDecodificaAnticipata(w, ffmpeg_, anticipata)) continue;
            // This reference is good only within the turn: the next push_back may move the
            // entries. After construction the list no longer grows, and Attendi can hold one
            // across calls to Avanza.
            TCorsa& c = corse_.back();
            c.Processo = std::move(anticipata.Processo);
            c.Pcm = anticipata.Pcm;
            c.Inizio = anticipata.Inizio;
        }
    }
    TDecodificheAnticipate(const TDecodificheAnticipate&) = delete;
    TDecodificheAnticipate& operator=(const TDecodificheAnticipate&) = delete;
    ~TDecodificheAnticipate() {
        for (TCorsa& c : corse_) Scarta(c);
    }

    // The track's decode. The tracks come in the order of the list given; those passed over
    // (their analysis ended before the decode) have their runs stopped.
    bool Attendi(const std::string& wav, TCampioniTune& campioni) {
        size_t i = prossima_;
        while (i < corse_.size() && corse_[i].Wav != wav) ++i;
        // A track that was not in the list is decoded on the spot, and the position in the list
        // does not move.
        if (i == corse_.size()) return DecodificaSubito(ffmpeg_)(wav, campioni);
        // The runs passed over are stopped before Avanza looks for free places.
        for (; prossima_ < i; ++prossima_) Scarta(corse_[prossima_]);
        // Moving the position past this track takes its run out of Avanza's hands: it is neither
        // started there nor counted, so it goes on beside up to inVolo_ runs ahead.
        TCorsa& c = corse_[prossima_++];
        Avanza();
        if (!c.Processo) Avvia(c);
        const bool riuscita = c.Processo && c.Processo->Avviato() &&
                              AttendiProcessoIntonazione(*c.Processo, c.Inizio, kLimiteDecodificaMs, [this] { Avanza(); });
        // With the process gone, the Scarta below only has to delete the PCM file, once its
        // samples are in memory.
        c.Processo.reset();
        const bool letta = LeggiDecodifica(riuscita, wav, c.Pcm, campioni);
        Scarta(c);
        Avanza();
        return letta;
    }

private:
    struct TCorsa {
        std::string Wav, Pcm;
        std::unique_ptr<platform::Processo> Processo;
        uint64_t Inizio;
    };

    // Can be called again on the same entry, as the destructor does for tracks already read: a
    // null process is skipped and a missing file is no error. The process is stopped before the
    // removal because it could still be writing the file.
    static void Scarta(TCorsa& c) {
        if (c.Processo && c.Processo->Avviato() && !c.Processo->Finito()) c.Processo->Ferma();
        c.Processo.reset();
        std::error_code ec;
        fs::remove(c.Pcm, ec);
    }

    // Leaves a process object in the entry even when nothing was launched. Avanza takes a non-null
    // process as already dealt with, so a failed launch is not repeated, and Attendi turns it into
    // a failed decode.
    void Avvia(TCorsa& c) {
        c.Processo = std::make_unique<platform::Processo>();
        c.Inizio = platform::TickCountMs();
        if (!ContinuaIntonazione()) return;  // never started: the track's verdict is a failure
        if (!LanciaProcessoSicuro(*c.Processo, ffmpeg_, ArgomentiDecodificaInsieme(c.Wav, c.Pcm)))
            c.Processo = std::make_unique<platform::Processo>();
        else if (prioritaMinima_)
            c.Processo->PrioritaMinima();
    }

    // Keeps up to inVolo_ runs of the tracks ahead going, draining the ones that run.
    void Avanza() {
        size_t attive = 0;
        for (size_t i = prossima_; i < corse_.size(); ++i) {
            TCorsa& c = corse_[i];
            if (c.Processo) {
                // A finished run keeps its entry but frees its place, so another can start before
                // the analysis has read the first.
                if (c.Processo->Avviato() && c.Processo->InEsecuzione()) ++attive;
                continue;
            }
            if (attive >= inVolo_) return;
            Avvia(c);
            ++attive;
        }
    }

    std::string ffmpeg_;
    size_t inVolo_;
    bool prioritaMinima_;
    std::vector<TCorsa> corse_;
    size_t prossima_ = 0;
};

// Joins fields with tabs. The first must not be empty, because the tab is added only once the line
// has text.
std::string Riga(std::initializer_list<std::string> campi) {
    std::string riga;
    for (const std::string& c : campi) riga += (riga.empty() ? "" : "\t") + c;
    return riga;
}

// Replaces the file at that path. A failure ends as a log line and does not reach the caller,
// since the log already carries the results.
void SalvaRapporto(const std::string& rapporto, const std::vector<std::string>& righe) {
    try {
        // Made absolute so that a bare file name also has a parent folder to check.
        const fs::path percorso = fs::absolute(rapporto);
        std::error_code ec;
        // The error code is not read: the folder test on the next line decides, whether the folder
        // was just made or already there.
        fs::create_directories(percorso.parent_path(), ec);
        if (!fs::is_directory(percorso.parent_path())) throw std::runtime_error("Cartella rapporto non disponibile");
        std::ofstream f(percorso, std::ios::binary | std::ios::trunc);
        for (const std::string& r : righe) f << r << '\n';
        // Closing writes out what is still buffered, so the test after it also catches a disk that
        // filled at the end.
        f.close();
        if (!f) throw std::runtime_error("scrittura non riuscita");
        LogIntonazione("insieme: rapporto " + rapporto);
    } catch (const std::exception& e) {
        LogIntonazione(std::string("insieme: rapporto non salvato: ") + e.what());
    }
}

// One channel's commanded deviation in cents.
double Comandato(const TCanaleInsieme& c) {
    // Coarse and fine tuning plus the bend scaled by its range. With a range of 2 semitones, a
    // bend of 12288 gives 200 * 4096 / 8192 = 100 cents.
    return (c.Grossa - 64) * 100.0 + (c.Fine - 8192) * 100.0 / 8192.0 +
           (c.RangeSemitoni * 100.0 + c.RangeCent) * (c.Bend - 8192) / 8192.0;
}

}  // namespace

std::string FormattaCentInsieme(double valore) {
    char testo[64];
    std::snprintf(testo, sizeof testo, "%.2f", valore);
    std::string s = testo;
    // snprintf follows the C locale, which may write a decimal comma; the report must read the
    // same on every system.
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}

namespace {

// Fills t with one entry per window. A track that cannot be measured leaves by an early return
// with no windows, so its pairs later count as having no overlap. The checks that need only MIDI
// data come before the decode, which is the costly step.
void AnalizzaTraccia(const TRenderTune& r, const TDecodifica& decodifica, TTracciaInsieme& t) {
    t = TTracciaInsieme{};
    t.Wav = r.Wav;
    if (!ContinuaIntonazione() || !platform::FileEsiste(r.Wav)) return;
    if (r.Divisione == 0 || r.Eventi.empty()) {
        LogIntonazione("insieme: riferimento MIDI assente per " + NomeFile(r.Wav));
        return;
    }
    const std::vector<TEventoTempo> eventi = Temporizza(r);
    bool haNote = false;
    if (!SysExConfrontabili(r, eventi, haNote) || !haNote) return;
    TCampioniTune campioni;
    if (!decodifica(r.Wav, campioni)) return;
    // One second of audio gives (1 - 0.18) * 4 = 3.28, cut to 3, plus 1: four windows, the last
    // from 0.75 to 0.93 s. Truncation goes towards zero, so audio a little shorter than a window
    // would also count as one; the minimum size in LeggiDecodifica rules that out.
    const auto finestre = static_cast<int64_t>(std::trunc((campioni.size() / 16000.0 - kDurata) * 4)) + 1;
    if (finestre < 1) return;
    t.Finestre.assign(static_cast<size_t>(finestre), TFinestraInsieme{});
    std::array<TCanaleInsieme, 16> canali{};
    // Far enough before zero for the first window to pass the 0.15 s test.
    double ultimoCambio = -1.0;
    size_t prossimo = 0;
    for (int64_t w = 0; w < finestre; ++w) {
        if (!ContinuaIntonazione()) return;
        const double t0 = w * kPasso, t1 = t0 + kDurata;
        // Brings the channels to their state at the window's start, events at exactly t0 included.
        // prossimo only moves forward, so the events are applied once over the whole track.
        for (; prossimo < eventi.size() && eventi[prossimo].Secondi <= t0; ++prossimo) {
            const TEventoMidi& e = *eventi[prossimo].Evento;
            if (e.EMessaggioCanale() && e.Canale != kCanaleBatteria)
                Applica(canali[e.Canale], e, eventi[prossimo].Secondi, ultimoCambio);
        }
        // Sums the held notes of the melodic channels. canale and nota keep the last one found, so
        // they identify the note only when the sum is 1.
        int32_t tenute = 0, canale = -1, nota = -1;
        for (int32_t c = 0; c < 16; ++c) {
            if (c == kCanaleBatteria) continue;
            for (int32_t n = 0; n < 128; ++n) {
                if (canali[static_cast<size_t>(c)].Tenute[static_cast<size_t>(n)] <= 0) continue;
                tenute += canali[static_cast<size_t>(c)].Tenute[static_cast<size_t>(n)];
                canale = c;
                nota = n;
            }
        }
        // The test for exactly one note must come first: with none held, canale is -1 and would
        // index outside the array. The 0.15 s let the attack, and the tail of the note before, die
        // away.
        bool candidata = tenute == 1 && t0 - ultimoCambio >= 0.15 && !canali[static_cast<size_t>(canale)].Sustain &&
                         !canali[static_cast<size_t>(canale)].NonVerificabile;
        // Looks ahead to the window's end without moving prossimo; the next windows still have to
        // apply these events.
        for (size_t k = prossimo; candidata && k < eventi.size() && eventi[k].Secondi < t1; ++k)
            if (Disturba(*eventi[k].Evento)) candidata = false;
        TFinestraInsieme& f = t.Finestre[static_cast<size_t>(w)];
        double f0 = 0;
        if (candidata) {
            // The correction in cents given to the channel to compensate its sample is taken out,
            // so that it does not count as pitch the music asked for.
            const double comandato = Comandato(canali[static_cast<size_t>(canale)]) - r.Correzioni[static_cast<size_t>(canale)];
            // Key 69 is 440 Hz in equal temperament. With Registro -12 the same key is expected at
            // 220 Hz.
            const double attesa = 440.0 * std::pow(2.0, (r.Registro + nota - 69) / 12.0 + comandato / 1200.0);
            if (StimaFrequenza(campioni, kFrequenzaTune, static_cast<int32_t>(w * 4000), f0)) {
                // How far the sound is from the expected pitch: 442 Hz against 440 gives about
                // 7.85 cents.
                const double residuo = 1200.0 * std::log2(f0 / attesa);
                // A larger distance is treated as a wrong estimate, not as bad tuning; an octave
                // slip, for one, would show as 1200 cents.
                if (std::fabs(residuo) <= 60.0) {
                    // The deviation from the tempered note is the residual plus what was
                    // commanded: 3 cents of residual on a commanded 20 make 23. Pairs are compared
                    // on this value, so intended bends show in it too.
                    f = {true, canale, nota + r.Registro, residuo + comandato, residuo};
                    ++t.Valide;
                    continue;
                }
            }
        }
        // Reached by each window that did not pass, so after a complete walk the two counters add
        // up to the number of windows.
        ++t.NonValutabili;
    }
}

}  // namespace

void AnalizzaTracciaInsieme(const TRenderTune& r, const std::string& ffmpeg, TTracciaInsieme& t) {
    AnalizzaTraccia(r, DecodificaSubito(ffmpeg), t);
}

// Takes a run of windows [prima, fine) in which the two tracks disagree. Both tracks must be valid
// at prima, since the channels in the message are read there.
void SegnalaIntervalloInsieme(const TTracciaInsieme& a, const TTracciaInsieme& b, int32_t prima, int32_t fine,
                              double massimo, int32_t& intervalli) {
    // At least three windows are needed: a run from 4 to 7 is reported as 1.00-1.75 s, one from 4
    // to 6 is dropped.
    if (fine - prima <= 2) return;
    ++intervalli;
    // Intervals after the twentieth are still counted for the totals but no longer logged, so that
    // a badly tuned set does not flood the log.
    if (intervalli > 20) return;
    char testo[256];
    std::snprintf(testo, sizeof testo,
                  "insieme %.2f-%.2f s: ch%d/ch%d, scarto relativo fino a %.1f cent (incluse espressioni MIDI; sola "
                  "diagnosi)",
                  prima * kPasso, fine * kPasso, a.Finestre[static_cast<size_t>(prima)].Canale + 1,
                  b.Finestre[static_cast<size_t>(prima)].Canale + 1, massimo);
    LogIntonazione(testo);
}

// What the diagnosis takes on the thread that starts it: a copy of each track's registered
// render (none for a track outside the registry) and the decodes of those it will measure.
struct TDiagnosiInsieme {
    std::vector<std::optional<TRenderTune>> Registrati;
    std::unique_ptr<TDecodificheAnticipate> Decodifiche;
};

namespace {

// Null, with the reason logged when there is one, when there is nothing to compare.
std::unique_ptr<TDiagnosiInsieme> PreparaDiagnosi(const std::vector<std::string>& tracce, const std::string& ffmpeg,
                                                  bool prioritaMinima) {
    if (tracce.size() < 2 || RenderRegistrati.empty() || !ContinuaIntonazione()) return nullptr;
    if (!platform::FileEsiste(ffmpeg)) {
        LogIntonazione("insieme: FFmpeg non disponibile");
        return nullptr;
    }
    auto d = std::make_unique<TDiagnosiInsieme>();
    std::vector<std::string> daDecodificare;
    for (const std::string& traccia : tracce) {
        const TRenderTune* r = UltimoRenderRegistrato(platform::PercorsoCompleto(traccia));
        d->Registrati.push_back(r == nullptr ? std::nullopt : std::optional<TRenderTune>(*r));
        // The same conditions AnalizzaTraccia tests before decoding, so that no decode starts for
        // a track it would refuse at once. The list keeps the order of Registrati, which the
        // forward search in Attendi relies on.
        if (r != nullptr && r->Divisione != 0 && !r->Eventi.empty() && platform::FileEsiste(r->Wav))
            daDecodificare.push_back(r->Wav);
    }
    d->Decodifiche = std::make_unique<TDecodificheAnticipate>(daDecodificare, ffmpeg, prioritaMinima);
    return d;
}

// Analyses the tracks one after another, then compares each pair once. An early return on
// cancellation leaves the report unwritten.
void EseguiDiagnosi(TDiagnosiInsieme& d, const std::string& rapporto) {
    std::vector<std::string> righe = {
        "# ZOR intonazione insieme: finestre 180 ms ogni 250 ms; nessuna correzione dinamica",
        "# Scarto nominale: rispetto al temperamento equabile La4=440; residuo: rispetto ai comandi MIDI, "
        "compensazione del campione esclusa.",
        "# Dati assenti non equivalgono a strumenti intonati: accordi, ombre, sustain, attacchi, bend variabili e "
        "misure ambigue sono esclusi.",
        Riga({"secondi", "canale_A", "nota_A", "scarto_A_cent", "residuo_A_cent", "canale_B", "nota_B", "scarto_B_cent",
              "residuo_B_cent", "differenza_cent"})};
    TDecodificheAnticipate& anticipate = *d.Decodifiche;
    const TDecodifica decodifica = [&anticipate](const std::string& wav, TCampioniTune& campioni) {
        return anticipate.Attendi(wav, campioni);
    };
    std::vector<TTracciaInsieme> analisi;
    for (const std::optional<TRenderTune>& r : d.Registrati) {
        if (!ContinuaIntonazione()) return;
        if (!r) continue;
        analisi.emplace_back();
        AnalizzaTraccia(*r, decodifica, analisi.back());
        const TTracciaInsieme& t = analisi.back();
        righe.push_back("# " + NomeFile(t.Wav) + ": " + std::to_string(t.Valide) + " finestre valide, " +
                        std::to_string(t.NonValutabili) + " non valutabili");
        char testo[512];
        std::snprintf(testo, sizeof testo, "insieme %s: %d finestre valide, %d non valutabili", NomeFile(t.Wav).c_str(),
                      t.Valide, t.NonValutabili);
        LogIntonazione(testo);
    }
    int32_t confronti = 0, intervalli = 0;
    for (size_t ia = 0; ia < analisi.size(); ++ia) {
        for (size_t ib = ia + 1; ib < analisi.size(); ++ib) {
            const TTracciaInsieme& a = analisi[ia];
            const TTracciaInsieme& b = analisi[ib];
            // Windows of the same index start at the same time in both tracks, so they pair
            // directly up to the shorter one's end.
            const auto n = static_cast<int32_t>(std::min(a.Finestre.size(), b.Finestre.size()));
            // inizio is the first window of the open run of disagreement, or -1 when none is open.
            int32_t coppia = 0, inizio = -1;
            double massimo = 0;
            for (int32_t w = 0; w < n; ++w) {
                if (!ContinuaIntonazione()) return;
                const TFinestraInsieme& fa = a.Finestre[static_cast<size_t>(w)];
                const TFinestraInsieme& fb = b.Finestre[static_cast<size_t>(w)];
                const double differenza = fa.Scarto - fb.Scarto;
                if (fa.Valida && fb.Valida) {
                    ++confronti;
                    ++coppia;
                    righe.push_back(Riga({FormattaCentInsieme(w * kPasso), std::to_string(fa.Canale + 1),
                                          std::to_string(fa.Nota), FormattaCentInsieme(fa.Scarto),
                                          FormattaCentInsieme(fa.Residuo), std::to_string(fb.Canale + 1),
                                          std::to_string(fb.Nota), FormattaCentInsieme(fb.Scarto),
                                          FormattaCentInsieme(fb.Residuo), FormattaCentInsieme(differenza)}));
                    if (std::fabs(differenza) > 10.0) {
                        if (inizio < 0) {
                            inizio = w;
                            massimo = 0;
                        }
                        massimo = std::max(massimo, std::fabs(differenza));
                        // Skips the closing code below, so the run stays open. A window within 10
                        // cents, or one that either track could not measure, closes it: with 4 and
                        // 5 over the limit, 6 not measurable, 7 and 8 over, there are two runs of
                        // two windows and neither is reported.
                        continue;
                    }
                }
                if (inizio >= 0) SegnalaIntervalloInsieme(a, b, inizio, w, massimo, intervalli);
                inizio = -1;
            }
            // A run that lasts to the end of the overlap has had no window to close it.
            if (inizio >= 0) SegnalaIntervalloInsieme(a, b, inizio, n, massimo, intervalli);
            if (coppia == 0)
                righe.push_back("# coppia senza sovrapposizioni misurabili: " + NomeFile(a.Wav) + " / " + NomeFile(b.Wav));
        }
    }
    if (!ContinuaIntonazione()) return;
    righe.push_back("# confronti=" + std::to_string(confronti) +
                    "; intervalli oltre 10 cent per almeno 750 ms=" + std::to_string(intervalli));
    // With an empty path the results go only to the log.
    if (!rapporto.empty()) SalvaRapporto(rapporto, righe);
    LogIntonazione("insieme: " + std::to_string(confronti) + " confronti, " + std::to_string(intervalli) +
                   " intervalli da riascoltare; nessuna modifica al mix");
}

}  // namespace

// The blocking form: everything runs on the calling thread.
void AnalizzaIntonazioneInsieme(const std::vector<std::string>& tracce, const std::string& ffmpeg,
                                const std::string& rapporto) {
    const std::unique_ptr<TDiagnosiInsieme> d = PreparaDiagnosi(tracce, ffmpeg, false);
    if (d) EseguiDiagnosi(*d, rapporto);
}

// The preparation runs here, on the constructing thread, because it reads the shared registry of
// renders; the worker then uses only the copies.
TIntonazioneInsiemeAccanto::TIntonazioneInsiemeAccanto(const std::vector<std::string>& tracce,
                                                       const std::string& ffmpeg, std::string rapporto)
    : diagnosi_(PreparaDiagnosi(tracce, ffmpeg, true)), rapporto_(std::move(rapporto)), filo_(TWorkerTune::kStack) {
    if (!diagnosi_) return;
    // Cleared before the thread starts: done afterwards, it could overwrite the worker's true and
    // leave Concludi waiting without end.
    fatto_ = false;
    filo_.Avvia([this] {
        CedeUIDisabilitata = true;
        // Set before the work begins, since stato_ holds the cancel flag and the log lines that
        // Concludi passes on.
        WorkerTuneCorrente = &stato_;
        try {
            EseguiDiagnosi(*diagnosi_, rapporto_);
        } catch (const std::exception& e) {
            // The error is kept as text for Concludi to return on the caller's thread.
            errore_ = e.what();
        }
        diagnosi_.reset();  // the decodes nobody took stop now, not when the mix is done
        // Comes last, after the error text and the release of the decodes, because it lets
        // Concludi go on.
        fatto_ = true;
    });
}

// The worker uses this object's members, so it is told to stop and waited for before they are
// destroyed.
TIntonazioneInsiemeAccanto::~TIntonazioneInsiemeAccanto() {
    stato_.Annulla = 1;
    filo_.Attendi();
}

// Waits for the worker, cancelling it first when ferma is true, then passes its log lines on from
// the caller's thread. Returns the text of the exception that ended the diagnosis, or an empty
// string.
std::string TIntonazioneInsiemeAccanto::Concludi(bool ferma) {
    if (ferma) stato_.Annulla = 1;
    AttendiCedendoUI([this] { return fatto_.load(); });
    // The log and the error text are read only after this wait, when the worker no longer writes
    // them.
    filo_.Attendi();
    if (TuneLog)
        for (const std::string& riga : stato_.Log) TuneLog(riga);
    // The lines and the error are handed over once; a second call gives neither again.
    stato_.Log.clear();
    return std::exchange(errore_, std::string());
}
