#include "lyrics/mlive.h"

#include <array>

#include "lyrics/testo_base.h"
#include "platform/testo_ascii.h"

namespace {

constexpr int64_t kLontano = -100000;
constexpr int64_t kFinestraComando = 32;

// M-Live sends its lyric commands on the first channel only.
bool EController(const TEventoMidi& e, uint8_t numero) { return e.Canale == 0 && e.EControllo(numero); }

// The kind of an M-Live SysEx block, -1 for any other event.
int32_t TipoBloccoMLive(const TEventoMidi& e) {
    const std::vector<uint8_t>& d = e.Dati;
    if (e.Tipo != 0xF0 || d.size() < 6 || d[0] != 0x00 || d[1] != 0x20 || d[2] != 0x24 || d[3] != 0x00 ||
        d.back() != 0xF7) {
        return -1;
    }
    return d[4];
}

size_t NonBlank(const std::string& testo) {
    size_t n = 0;
    for (char c : testo) n += EBlank(c) ? 0 : 1;
    return n;
}

struct TLettoreMLive {
    TSillabeMLive Sillabe;
    std::string Titolo, Artista;
    std::array<std::string, 4> Testi;  // slots 4-7
    int32_t Prossimo = 4;
    std::string Riga;
    size_t Posizione = 0;  // next byte of Riga to sing
    size_t Cantati = 0;    // non-blank bytes of Riga sung so far
    bool BloccoVisto = false;
    int32_t ComandoTipo = -1;
    int64_t ComandoTick = kLontano;
    int32_t Ultimo98 = -1;
    int64_t Ultimo98Tick = kLontano;
    size_t SillabeCantate = 0;

    void CambiaRiga(int32_t tipo, int64_t tick) {
        if (tipo == 9) {
            Prossimo = 4;
            Riga.clear();
        } else {
            if (Cantati > 0 && !Riga.empty()) Sillabe.push_back({tick, "\n"});
            Riga = Testi[static_cast<size_t>(Prossimo - 4)];
            Prossimo = Prossimo == 7 ? 4 : Prossimo + 1;
        }
        Posizione = 0;
        Cantati = 0;
        ComandoTipo = -1;
        ComandoTick = kLontano;
    }

    void Controller98(const TEventoMidi& e) {
        Ultimo98 = e.Dato2;
        Ultimo98Tick = e.Tick;
        if (ComandoTipo == e.Dato2 && e.Tick >= ComandoTick && e.Tick - ComandoTick <= kFinestraComando) {
            CambiaRiga(ComandoTipo, ComandoTick);
        }
    }

    void BloccoTesto(const TEventoMidi& e, int32_t tipo) {
        Testi[static_cast<size_t>(tipo - 4)] = std::string(e.Dati.begin() + 5, e.Dati.end() - 1);
        BloccoVisto = true;
        const std::string t = Rifilato(Testi[static_cast<size_t>(tipo - 4)]);
        if (t.size() <= 2) return;
        const std::string interno = t.substr(1, t.size() - 2);
        if (Titolo.empty() && t.front() == '"' && t.back() == '"') Titolo = interno;
        const std::string minuscolo = MinuscoleAscii(t);
        if (Artista.empty() && t.front() == '(' && t.back() == ')' && minuscolo != "(instrumental)" &&
            minuscolo != "(strumentale)") {
            Artista = interno;
        }
    }

    void Comando(const TEventoMidi& e, int32_t tipo) {
        if (!BloccoVisto) return;
        if (Ultimo98 == tipo && e.Tick >= Ultimo98Tick && e.Tick - Ultimo98Tick <= kFinestraComando) {
            CambiaRiga(tipo, e.Tick);
        } else {
            ComandoTipo = tipo;
            ComandoTick = e.Tick;
        }
    }

    void Sillaba(const TEventoMidi& e) {
        const size_t valore = e.Dato2;
        if (valore == 0 || valore == 127) return;
        if (valore <= Cantati || valore > NonBlank(Riga)) {
            Riga.clear();  // the count ran backwards or past the line: the line is given up
            return;
        }
        std::string presi;
        while (Cantati < valore) {
            const char c = Riga[Posizione++];
            presi += c;
            if (!EBlank(c)) ++Cantati;
        }
        while (Posizione < Riga.size() && EBlank(Riga[Posizione])) presi += Riga[Posizione++];
        Sillabe.push_back({e.Tick, std::move(presi)});
        ++SillabeCantate;
    }

    void Evento(const TEventoMidi& e) {
        if (EController(e, 98)) Controller98(e);
        const int32_t tipo = TipoBloccoMLive(e);
        if (tipo >= 4 && tipo <= 7) BloccoTesto(e, tipo);
        if (tipo == 8 || tipo == 9) Comando(e, tipo);
        if (EController(e, 31) && !Riga.empty()) Sillaba(e);
    }
};

}  // namespace

bool EstraiTestiMLive(const TArrayEventi& eventi, TSillabeMLive& sillabe, std::string& titolo, std::string& artista) {
    TLettoreMLive lettore;
    for (const TEventoMidi& e : eventi) lettore.Evento(e);
    if (lettore.SillabeCantate < 2) {
        sillabe.clear();
        titolo.clear();
        artista.clear();
        return false;
    }
    sillabe = std::move(lettore.Sillabe);
    titolo = std::move(lettore.Titolo);
    artista = std::move(lettore.Artista);
    return true;
}

bool EControllerSyncMLive(const TEventoMidi& e) {
    return e.Tipo == 0xB0 && e.Canale == 0 && (e.Dato1 == 31 || e.Dato1 == 98 || e.Dato1 == 99 || e.Dato1 == 100);
}
