#include "lyrics/file_intro.h"

#include <cstdint>
#include <vector>

#include "lyrics/testo_base.h"
#include "platform/file_binario.h"
#include "platform/sostituzione_sicura.h"
#include "platform/testo_ascii.h"

bool ScriviFileIntro(const std::string& percorso, const std::string& riga1, const std::string& riga2) {
    std::string messaggio;
    return platform::SostituisciFileConTesto(CambiaEstensione(percorso, ".intro.txt"), riga1 + "\n" + riga2 + "\n",
                                             messaggio);
}

bool LeggiIntroTxt(const std::string& percorso, std::string& riga1, std::string& riga2) {
    riga1.clear();
    riga2.clear();
    if (percorso.empty()) return false;
    std::vector<uint8_t> byte;
    if (!platform::LeggiFileBinario(CambiaEstensione(percorso, ".intro.txt"), byte)) return false;
    const std::vector<std::string> righe = DividiRighe(std::string(byte.begin(), byte.end()));
    if (!righe.empty()) riga1 = Rifilato(righe[0]);
    if (righe.size() > 1) riga2 = Rifilato(righe[1]);
    return !riga1.empty() || !riga2.empty();
}
