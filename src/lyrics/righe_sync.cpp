#include "lyrics/righe_sync.h"

#include <algorithm>

#include "lyrics/file_lrc.h"
#include "lyrics/file_srt.h"
#include "lyrics/testo_base.h"
#include "platform/testo_ascii.h"

namespace {

int64_t FineOutro(int64_t adesso, double durataSec) {
    const auto fine = static_cast<int64_t>(durataSec * 1000.0);
    return fine <= adesso ? adesso + 5000 : fine;
}

}  // namespace

TRigheSync RigheDaTesto(std::string_view testo) {
    TRigheSync righe;
    for (const std::string& riga : DividiRighe(testo)) righe.push_back({riga, -1, -1});
    righe.push_back({kRigaOutro, -1, -1});
    righe.front().Inizio = 0;
    return righe;
}

TRigheSync RigheDaLrc(std::string_view testo, int64_t durataMs, std::vector<std::string>& testi) {
    TRigheSync righe;
    testi.clear();
    for (const std::string& riga : DividiRighe(testo)) {
        int64_t ms = 0;
        std::string t;
        if (!LeggiRigaLrcSync(riga, ms, t)) continue;
        righe.push_back({t, ms, -1});
        testi.push_back(t);
    }
    if (righe.empty()) return righe;
    for (size_t i = 0; i + 1 < righe.size(); ++i) righe[i].Fine = righe[i + 1].Inizio;
    TRigaSync outro{kRigaOutro, righe.back().Inizio + 5000, durataMs};
    if (durataMs > 0 && durataMs < outro.Inizio) outro.Inizio = durataMs;
    righe.back().Fine = outro.Inizio;
    if (outro.Fine <= outro.Inizio) outro.Fine = outro.Inizio + 5000;
    righe.push_back(outro);
    return righe;
}

int32_t BattiRiga(TRigheSync& righe, int32_t corrente, int64_t adesso, double durataSec) {
    const auto ultima = static_cast<int32_t>(righe.size()) - 1;
    if (corrente < 0 || corrente >= ultima) return -1;
    righe[size_t(corrente)].Fine = adesso;
    if (corrente == ultima - 1) {
        righe[size_t(ultima)].Inizio = adesso;
        righe[size_t(ultima)].Fine = FineOutro(adesso, durataSec);
        return ultima;
    }
    righe[size_t(corrente) + 1].Inizio = std::max<int64_t>(0, adesso - 1000);
    return corrente + 1;
}

bool FermaSuRiga(TRigheSync& righe, int32_t corrente, int64_t adesso, double durataSec) {
    const auto ultima = static_cast<int32_t>(righe.size()) - 1;
    if (corrente < 0 || corrente > ultima) return false;
    TRigaSync& outro = righe[size_t(ultima)];
    if (corrente < ultima) {
        righe[size_t(corrente)].Fine = adesso;
        outro.Inizio = adesso;
    } else if (outro.Inizio < 0) {
        outro.Inizio = adesso;
    }
    outro.Fine = FineOutro(adesso, durataSec);
    return true;
}

int64_t RipartiDaRiga(TRigheSync& righe, int32_t& riga) {
    int64_t inizio = 0;
    if (righe[size_t(riga)].Inizio >= 0) {
        inizio = righe[size_t(riga)].Inizio;
    } else {
        for (int32_t su = riga - 1; su >= 0; --su) {
            if (righe[size_t(su)].Inizio >= 0) {
                riga = su;
                inizio = righe[size_t(su)].Inizio;
                break;
            }
        }
    }
    for (size_t i = size_t(riga) + 1; i < righe.size(); ++i) righe[i].Inizio = righe[i].Fine = -1;
    righe[size_t(riga)].Fine = -1;
    return inizio;
}

std::string RigaDisplay(const TRigheSync& righe, int32_t i) {
    if (i < 0 || size_t(i) >= righe.size()) return "";
    const TRigaSync& r = righe[size_t(i)];
    return r.Inizio < 0 ? r.Testo : "[" + MsToLrcTime(r.Inizio) + "] " + r.Testo;
}

std::string MsToSrtTime(int64_t ms) { return TempoSrt(ms); }

std::string TestoSrtSync(const TRigheSync& righe) {
    std::vector<TCueMs> cue;
    for (const TRigaSync& r : righe)
        if (r.Inizio >= 0 && r.Fine >= 0 && !Rifilato(r.Testo).empty()) cue.push_back({r.Inizio, r.Fine, r.Testo});
    return TestoSrt(cue);
}

std::string TestoLrcSync(const TRigheSync& righe) {
    std::vector<TRigaLrcMs> lrc;
    for (const TRigaSync& r : righe) lrc.push_back({r.Inizio, r.Testo});
    return TestoLrcDaMs(lrc);
}
