#pragma once
#include <string>

// Where the AI engine lives: its private Python environment "sa3-venv" in the user's data
// folder, the model weights in "pesi" beside it, and the helper scripts shipped in the
// resources folder. Everything is computed afresh at every call.

// <data folder>/Tobrisa/sa3-venv/bin/python.
std::string PercorsoPythonSa3();
// The "stable-audio" program beside the engine's python.
std::string PercorsoSa3Exe();
// <data folder>/Tobrisa/pesi, without a final "/".
std::string CartellaDatiIA();
// <resources>/tools/inventa/ when that folder exists, else <program folder>/tools/inventa/.
std::string CartellaHelper();
// The engine is installed: its python exists.
bool RuntimePronto();
// The installed engine has no generation model: its installer left "zor-senza-modello" in
// the environment, and its stable-audio program re-shapes the input instead of composing.
bool MotoreSenzaModello();
// A generation model is installed and its weights are in place.
bool ModelloGenerazioneInstallato();

// The weights of a model ("medium" or "small-music"), as the status script answers:
// "default" (usable from their standard place), "zor" (in the data folder), "MISSING", or
// "NOHELPER" when the helper folder lacks zor_pesi.py or zor_audio.py.
std::string StatoPesi(const std::string& modello);
// The same with the engine's python, helper folder and data folder given.
std::string StatoPesi(const std::string& modello, const std::string& python, const std::string& cartellaHelper,
                      const std::string& cartellaDati);
