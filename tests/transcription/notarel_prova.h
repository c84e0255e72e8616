#pragma once
// The audio-to-MIDI tests' surroundings: a home folder of their own, the project's notarel
// started straight from its source folder, songs built in code and rendered by fluidsynth.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "midi/evento_midi.h"
#include "platform/cartella_temp.h"
#include "platform/processo.h"
#include "support/ambiente_prova.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"
#include "transcription/brano_prova.h"

namespace notarel_prova {

using brano_prova::kDivisione;
using brano_prova::RenderizzaWav;

inline std::string LeggiTesto(const std::string& percorso) { return ContenutoFile(percorso); }

inline void ScriviTesto(const std::string& percorso, const std::string& testo) {
    std::filesystem::create_directories(std::filesystem::path(percorso).parent_path());
    std::ofstream(percorso, std::ios::binary | std::ios::trunc) << testo;
}

// A home of the test's own; the data folder follows it. No override of the tool is set.
class CasaProva {
public:
    CasaProva() {
        ambiente_.Imposta("HOME", cartella_.percorso().string());
        ambiente_.Togli("XDG_DATA_HOME");
        ambiente_.Togli("ZOR_NOTAREL_EXECUTABLE");
        ambiente_.Togli("ZOR_FFPROBE_EXECUTABLE");
        ambiente_.Togli("ZOR_NOTAREL_DIAGNOSTICS_SCRIPT");
        ambiente_.Togli("ZOR_NOTAREL_FINTO");
    }
    std::string file(const std::string& nome) const { return cartella_.file(nome); }
    std::string Ambiente() const { return file(".local/share/Tobrisa/notarel-venv/"); }
    AmbienteProva& Variabili() { return ambiente_; }

    // A notarel program that starts the project's own from its source folder.
    std::string NotarelDiProgetto() {
        const std::string programma = std::string(TOBRISA_SOURCE_DIR) + "/resources/notarel/notarel.js";
        return ScriviProgrammaFinto(cartella_.percorso() / "bin", "notarel", "exec node '" + programma + "' \"$@\"");
    }
    // The environment's python as the bootstrap makes it: Debian's, which sees mido.
    void PythonDiSistema() {
        std::filesystem::create_directories(Ambiente() + "bin");
        std::filesystem::create_symlink("/usr/bin/python3", Ambiente() + "bin/python");
    }

private:
    CartellaTest cartella_;
    AmbienteProva ambiente_;
};

inline std::string ScriviCanzoneProva(const std::string& percorso, std::vector<TArrayEventi> tracce) {
    tracce.insert(tracce.begin(), TArrayEventi{canzone_prova::Tempo(0, 600000)});
    return canzone_prova::ScriviCanzone(percorso, std::move(tracce), kDivisione);
}

// What the private temporary folder holds whose name begins with the prefix.
inline std::vector<std::string> RimastiInTemp(const std::string& prefisso) {
    std::vector<std::string> rimasti;
    for (const auto& e : std::filesystem::directory_iterator(platform::CartellaTemporanea())) {
        const std::string nome = e.path().filename().string();
        if (nome.rfind(prefisso, 0) == 0) rimasti.push_back(nome);
    }
    return rimasti;
}

}  // namespace notarel_prova
