#include "pipeline/controllo_stile_log.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <vector>

#include "services/log_diagnosi.h"
#include "services/sidecar.h"
#include "styles/catalogo_stili.h"
#include "styles/controllo_arrangiamento.h"

namespace {

int32_t OttavaCella(const TTestiGriglia& griglia, int32_t canale) {
    const std::string& testo = griglia.Cella(5, canale + 2);
    const size_t a = testo.find_first_not_of(" \t"), b = testo.find_last_not_of(" \t");
    int32_t ottava = 0;
    if (a == std::string::npos) return 0;
    const auto [fine, errore] = std::from_chars(testo.data() + a, testo.data() + b + 1, ottava);
    return errore == std::errc() && fine == testo.data() + b + 1 ? ottava : 0;
}

}  // namespace

void ControllaStileNelLog(const std::string& midi, const TTestiGriglia& griglia, int32_t tonalita,
                          std::string& ultimaFirma) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (midi.empty() || !fs::is_regular_file(midi, ec)) return;
    TSceltaStile scelta;
    std::string origine;
    LeggiStileIni(PercorsoSidecar(midi), "Stile", scelta, origine);
    if (scelta.Stile < 0 || origine.empty() || !fs::exists(origine, ec)) return;
    std::array<int32_t, 16> spostamenti{};
    std::string firma = midi + "|" + std::to_string(fs::last_write_time(midi, ec).time_since_epoch().count());
    for (int32_t c = 0; c < 16; ++c) {
        spostamenti[c] = tonalita + 12 * OttavaCella(griglia, c);
        firma += "|" + std::to_string(spostamenti[c]);
    }
    if (firma == ultimaFirma) return;
    ultimaFirma = firma;
    std::vector<std::string> righe;
    int32_t punti = 0;
    try {
        punti = ControllaArrangiamento(origine, midi, spostamenti, righe);
    } catch (const std::exception& e) {
        punti = -1;
        righe.push_back(std::string("  errore nel controllo: ") + e.what());
    }
    if (PercorsoLogDiagnosi().empty()) ApriLogDiagnosi(midi);
    char intestazione[256];
    std::snprintf(intestazione, sizeof intestazione,
                  "===== CONTROLLO ARRANGIAMENTO (stile \"%s\", tonalita %d): %d punti sospetti",
                  NomeStileGenere(scelta.Stile).c_str(), tonalita, punti);
    LogDiagnosi("");
    LogDiagnosi(intestazione);
    for (const std::string& r : righe) LogDiagnosi(r);
}
