#include "services/operazioni_in_corso.h"

#include <array>

#include "platform/dialoghi.h"

namespace {

struct TRigaOperazione {
    const char* Italiano;
    const char* Inglese;
};

constexpr std::array<TRigaOperazione, 5> kRighe = {{
    {"Velisto: creazione del video in corso", "Velisto: video creation in progress"},
    {"Brevinto: creazione del file audio in corso", "Brevinto: audio file creation in progress"},
    {"Dalvento Lyrics: sincronizzazione in corso", "Dalvento Lyrics: synchronization in progress"},
    {"Trasforma Audio/MIDI: conversione in corso", "Audio to MIDI: conversion in progress"},
    {"Inventa da audio: generazione in corso", "Invent from audio: generation in progress"},
}};

std::array<TDomandaOccupato, kRighe.size()> gDomande;

}  // namespace

void RegistraFinestraOperazioni(TFinestraOperazioni finestra, TDomandaOccupato occupata) {
    gDomande.at(static_cast<size_t>(finestra)) = std::move(occupata);
}

void TogliFinestraOperazioni(TFinestraOperazioni finestra) { gDomande.at(static_cast<size_t>(finestra)) = nullptr; }

void AggiungiOperazione(std::string& elenco, const std::string& italiano, const std::string& inglese,
                        TLanguage lingua) {
    elenco += "- " + (lingua == langEN ? inglese : italiano) + "\n";
}

std::string ElencoOperazioniInCorso() {
    const TLanguage lingua = GetLanguage();
    std::string elenco;
    for (size_t i = 0; i < kRighe.size(); ++i) {
        if (gDomande[i] && gDomande[i]()) AggiungiOperazione(elenco, kRighe[i].Italiano, kRighe[i].Inglese, lingua);
    }
    return elenco;
}

void MostraOperazioniInCorso(const std::string& elenco) {
    if (elenco.empty()) return;
    const bool inglese = GetLanguage() == langEN;
    const std::string testo =
        inglese ? "Tobrisa is still working:\n\n" + elenco +
                      "\nWait for the operation to finish (or stop it) before closing."
                : "Tobrisa sta ancora lavorando:\n\n" + elenco +
                      "\nAttendi il termine dell'operazione (o fermala) prima di chiudere.";
    platform::MostraMessaggio(testo);
}

void AvvisaOperazioneInCorso() { MostraOperazioniInCorso(ElencoOperazioniInCorso()); }
