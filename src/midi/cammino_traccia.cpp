/*
 * Walks the bytes of one track body and hands out one event per call of Prossimo. Each call reads
 * a delta, then a status, then either the fixed data bytes of a message or the length and payload
 * of a meta or system event, all moving the shared pos_. The helpers return false only through
 * Termina or by passing on such a false, so finito_ and fine_ are set whenever Prossimo returns
 * false. Dati and Corpo are views into the caller's bytes, which must outlive them.
 */
#include "midi/cammino_traccia.h"

#include "midi/evento_midi.h"

bool TCamminoTraccia::Prossimo(TPassoTraccia& passo) {
    for (;;) {
        if (finito_) return false;
        if (pos_ >= corpo_.size()) return Termina(TFineCammino::fcIntera);
        uint64_t delta = 0;
        if (!LeggiQuantita(delta)) return false;
        // Added before the status is read, so the delta of a dropped data byte, or one with
        // nothing after it, still counts in Tick().
        tick_ += static_cast<int64_t>(delta);
        uint8_t stato = 0;
        if (!LeggiStato(stato)) return false;
        if (stato == 0) continue;  // a dropped data byte
        passo = TPassoTraccia{};
        passo.Delta = delta;
        passo.Tick = tick_;
        passo.Stato = stato;
        const size_t inizio = pos_;
        if (!(ECanale(stato) ? LeggiMessaggio(passo) : LeggiCarico(passo))) return false;
        passo.Corpo = corpo_.subspan(inizio, pos_ - inizio);
        return true;
    }
}

bool TCamminoTraccia::Termina(TFineCammino perche) {
    finito_ = true;
    fine_ = perche;
    return false;
}

bool TCamminoTraccia::LeggiQuantita(uint64_t& valore) {
    switch (LeggiQuantitaVLQ(corpo_, pos_, valore, regole_.MassimoByteVLQ)) {
        case TEsitoVLQ::evLetta: break;
        case TEsitoVLQ::evTroncata: return Termina(TFineCammino::fcTaglio);
        case TEsitoVLQ::evLunga:
            if (regole_.QuantitaLunga == TQuantitaLunga::qlTermina) return Termina(TFineCammino::fcQuantitaLunga);
            break;
    }
    if (!regole_.Quantita64Bit) valore = static_cast<uint32_t>(valore);
    return true;
}

// The status of the event at pos_, consuming it when it is written; 0 (and true) for a data
// byte dropped with the byte after it.
bool TCamminoTraccia::LeggiStato(uint8_t& stato) {
    if (pos_ >= corpo_.size()) return Termina(TFineCammino::fcTaglio);
    const uint8_t primo = corpo_[pos_];
    if (primo >= 0x80) {
        ++pos_;
        // 0xF0, 0xF7 and 0xFF never pass ECanale, so a sysex or meta event between two messages
        // leaves the running status in force.
        if (ECanale(primo)) corrente_ = primo;
        stato = primo;
        return true;
    }
    if (corrente_ != 0) {
        stato = corrente_;
        return true;
    }
    if (regole_.DatoSenzaStato == TDatoSenzaStatoTraccia::dtTermina) return Termina(TFineCammino::fcSenzaStato);
    if (corpo_.size() - pos_ < 2) return Termina(TFineCammino::fcTaglio);
    pos_ += 2;
    stato = 0;
    return true;
}

bool TCamminoTraccia::LeggiMessaggio(TPassoTraccia& passo) {
    const uint8_t tipo = TipoStato(passo.Stato);
    const size_t n = tipo == 0xC0 || tipo == 0xD0 ? 1 : 2;
    if (corpo_.size() - pos_ < n) return Termina(TFineCammino::fcTaglio);
    passo.Dati = corpo_.subspan(pos_, n);
    pos_ += n;
    return true;
}

bool TCamminoTraccia::LeggiCarico(TPassoTraccia& passo) {
    if (passo.EMeta()) {
        if (pos_ >= corpo_.size()) return Termina(TFineCammino::fcTaglio);
        passo.TipoMeta = corpo_[pos_++];
    }
    uint64_t lunghezza = 0;
    if (!LeggiQuantita(lunghezza)) return false;
    const size_t resto = corpo_.size() - pos_;
    // Compared in 64 bits before any cast, so a huge length cannot wrap when narrowed to size_t.
    if (lunghezza > resto) {
        if (regole_.CaricoOltre == TCaricoOltre::coTermina) return Termina(TFineCammino::fcTaglio);
        // The event is given; the walk ends at the next call.
        lunghezza = resto;
        // Set here instead of through Termina, whose false would make Prossimo withhold the
        // clipped event.
        finito_ = true;
        fine_ = TFineCammino::fcTaglio;
    }
    passo.Dati = corpo_.subspan(pos_, static_cast<size_t>(lunghezza));
    pos_ += static_cast<size_t>(lunghezza);
    return true;
}

bool TCamminoTraccia::ECanale(uint8_t stato) const {
    if (stato < 0xF0) return true;
    return regole_.AltroSistema == TAltroSistema::asComeCanale && stato != 0xF0 && stato != 0xF7 && stato != 0xFF;
}
