#include "transcription/qt/scelte_audio_midi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <filesystem>

#include "platform/file_semplici.h"
#include "transcription/bilanciamento_archi.h"
#include "transcription/qt/canali_audio_midi.h"
#include "transcription/qt/ingresso_audio_midi.h"
#include "transcription/qt/opzioni_audio_midi.h"

TOpzioniVariante OpzioniVariante(const TIngressoAudioMidi& ingresso, const TCanaliAudioMidi& canali,
                                 const TOpzioniAudioMidi& opzioni) {
    TOpzioniVariante o;
    o.Correzioni = canali.FCorrezioni;
    o.CanaliUsati = canali.FCanaliUsati;
    for (size_t r = 0; r < canali.FCanaliUsati.size(); ++r) {
        const int riga = static_cast<int>(r);
        o.Partecipa.push_back(!opzioni.FOptCanali->isChecked() || riga >= canali.FCanali->count() ||
                              canali.FCanali->item(riga)->checkState() == Qt::Checked);
    }
    o.ProgrammaCanale = canali.FProgrammaCanale;
    o.ProgrammaOriginale = canali.FProgrammaOriginale;
    o.VolumeCanale = canali.FVolumeCanale;
    o.TrasposizioneCanale = canali.FTrasposizioneCanale;
    o.ProgrammaGM = opzioni.FOptProgrammaGM->isChecked();
    o.VolumeMidi = opzioni.FOptVolumeMidi->isChecked();
    o.TonalitaMidi = opzioni.FOptTonalitaMidi->isChecked();
    o.Stile = opzioni.FOptStileMidi->isChecked() ? opzioni.FStileMidiCombo->currentIndex() : 0;
    o.Riverbero = opzioni.FOptRiverberoMidi->isChecked() ? opzioni.FRiverberoMidiCombo->currentIndex() : 0;
    o.Kit = opzioni.FOptKitBatteriaMidi->isChecked() ? opzioni.FKitBatteriaCombo->currentIndex() : 0;
    o.NomeBrano = ingresso.FAudioPath->text().trimmed().toStdString();
    if (o.NomeBrano.empty())
        o.NomeBrano = std::filesystem::path(ingresso.FOutputPath->text().trimmed().toStdString()).filename().string();
    return o;
}

bool OpzioniMidiAttive(const TOpzioniVariante& o) {
    const bool correzioni = std::find(o.Correzioni.begin(), o.Correzioni.end(), true) != o.Correzioni.end();
    return o.VolumeMidi || o.TonalitaMidi || o.ProgrammaGM || o.Stile > 0 || o.Kit > 0 || o.Riverbero > 0 || correzioni;
}

std::string FirmaBilanciamento(const TIngressoAudioMidi& ingresso, const TCanaliAudioMidi& canali,
                               const TOpzioniAudioMidi& opzioni) {
    const auto b = [](bool v) { return std::string(v ? "1" : "0"); };
    std::string testo =
        platform::PercorsoCompleto(opzioni.FSf2Path->text().trimmed().toStdString()) + "|" +
        b(opzioni.FOptCanali->isChecked()) + "|" + b(opzioni.FOptVolumeMidi->isChecked()) + "|" +
        b(opzioni.FOptTonalitaMidi->isChecked()) + "|" + b(opzioni.FOptProgrammaGM->isChecked()) + "|" +
        b(opzioni.FOptStileMidi->isChecked()) + ":" + std::to_string(opzioni.FStileMidiCombo->currentIndex()) + "|" +
        b(opzioni.FOptKitBatteriaMidi->isChecked()) + ":" + std::to_string(opzioni.FKitBatteriaCombo->currentIndex()) +
        "|" + b(opzioni.FOptRiverberoMidi->isChecked()) + ":" +
        std::to_string(opzioni.FRiverberoMidiCombo->currentIndex());
    for (int i = 0; i < canali.FCanali->count() && i < static_cast<int>(canali.FCanaliUsati.size()); ++i) {
        const int32_t c = canali.FCanaliUsati[i];
        testo += "|" + std::to_string(c) + ":" + b(canali.FCanali->item(i)->checkState() == Qt::Checked) + ":" +
                 std::to_string(canali.FVolumeCanale[c]) + ":" + std::to_string(canali.FTrasposizioneCanale[c]) + ":" +
                 std::to_string(canali.FProgrammaCanale[c]);
    }
    for (bool c : canali.FCorrezioni) testo += "|" + b(c);
    return FirmaBilanciamentoMidi(ingresso.FOutputPath->text().trimmed().toStdString(), testo);
}
