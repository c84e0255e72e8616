#include "ai/srt_da_lrc.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "ai/inventa_testi.h"
#include "lyrics/file_lrc.h"
#include "lyrics/file_srt.h"
#include "lyrics/testo_base.h"
#include "platform/sostituzione_sicura.h"
#include "services/lingua_avvio.h"

bool SrtDaLrc(const std::string& lrc, const std::string& srt) {
    std::ifstream in(lrc, std::ios::binary);
    if (!in) throw std::runtime_error(TestoLingua("Impossibile leggere il file: ", "Cannot read the file: ") + lrc);
    std::stringstream contenuto;
    contenuto << in.rdbuf();
    std::vector<TRigaLrcSecondi> righe;
    for (const std::string& riga : DividiRighe(contenuto.str())) {
        TRigaLrcSecondi r;
        std::string testo;
        if (!LeggiRigaLrcInventa(riga, r.Inizio, testo)) continue;
        r.Testo = SistemaApostrofi(testo);
        if (r.Testo.empty()) continue;
        righe.push_back(std::move(r));
    }
    if (righe.empty()) return false;
    std::string messaggio;
    if (!platform::SostituisciFileConTesto(srt, TestoSrt(CueDaRigheLrc(righe)), messaggio))
        throw std::runtime_error(messaggio);
    return true;
}
