#include "lyrics/revisione_video.h"

#include <sys/stat.h>

#include <algorithm>

#include "lyrics/testo_base.h"
#include "platform/file_semplici.h"
#include "platform/md5.h"
#include "platform/testo_ascii.h"

TRigheVideo PreparaRigheVideo(const std::vector<std::string>& testi) {
    TRigheVideo righe;
    for (size_t i = 0; i < testi.size(); ++i) {
        for (const std::string& riga : DividiRighe(testi[i])) {
            std::string testo = Rifilato(riga);
            if (!testo.empty()) righe.push_back({static_cast<int32_t>(i), std::move(testo), true});
        }
    }
    return righe;
}

void FiltraRigheVideo(const TRigheVideo& righe, std::vector<std::string>& testi, int32_t conta) {
    testi.assign(static_cast<size_t>(std::max(0, conta)), std::string());
    for (const TRigaVideo& r : righe) {
        if (!r.Inclusa || r.Indice < 0 || static_cast<size_t>(r.Indice) >= testi.size()) continue;
        std::string& t = testi[static_cast<size_t>(r.Indice)];
        t += (t.empty() ? "" : " ") + r.Testo;
    }
}

void RiprendiScelte(TRigheVideo& fresche, const TRigheVideo& precedenti) {
    if (fresche.size() != precedenti.size()) return;
    for (size_t i = 0; i < fresche.size(); ++i)
        if (fresche[i].Indice == precedenti[i].Indice && fresche[i].Testo == precedenti[i].Testo)
            fresche[i].Inclusa = precedenti[i].Inclusa;
}

std::string FirmaRevisione(const std::string& audio, const std::string& srt) {
    if (!platform::FileEsiste(audio) || !platform::FileEsiste(srt)) return "";
    const std::string a = platform::PercorsoCompleto(audio);
    struct stat info {};
    if (::stat(a.c_str(), &info) != 0) return "";
    return a + "|" + std::to_string(static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec) + "|" + platform::PercorsoCompleto(srt) +
           "|" + platform::Md5DiFile(srt);
}
