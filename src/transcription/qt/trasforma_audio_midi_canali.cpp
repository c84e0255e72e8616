// The channel list and option editor of the audio-to-MIDI window, and the mapping of its
// controls to the tool's settings file.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <filesystem>

#include "analysis/analisi_canali.h"
#include "analysis/gm_strumenti.h"
#include "platform/processo.h"
#include "platform/qt/controlli.h"
#include "services/lingua_avvio.h"
#include "transcription/qt/trasforma_audio_midi.h"

namespace {

constexpr int32_t kCanaleBatteria = 9;

QString Q(const std::string& testo) { return QString::fromStdString(testo); }

// Sets a control without its change handlers seeing it as the user's change.
template <typename F>
void Caricando(bool& caricamento, F&& riempi) {
    const bool prima = caricamento;
    caricamento = true;
    try {
        riempi();
    } catch (...) {
        caricamento = prima;
        throw;
    }
    caricamento = prima;
}

std::string TestoRigaCanale(int32_t canale, int32_t programma) {
    const std::string numero = std::to_string(canale + 1);
    if (canale == kCanaleBatteria) return TestoLingua("Batteria", "Drums");
    if (programma < 0) {
        return TestoLingua("Canale " + numero + " — strumento non indicato",
                           "Channel " + numero + " — instrument not specified");
    }
    return TestoLingua("Canale " + numero + " — " + NomeStrumentoGM(programma),
                       "Channel " + numero + " — GM " + std::to_string(programma + 1));
}

}  // namespace

void TFormTrasformaAudioMidi::CaricaRisultatoMidi(const std::string& percorso) {
    bool letto = false;
    Caricando(FCaricamento, [&] {
        PulisciAnteprima();
        FOutputPath->setText(Q(percorso));
        FCanali->clear();
        FCanaliUsati.clear();
        FCanali->setEnabled(false);
        NascondiRisultato();
        for (QWidget* w : std::initializer_list<QWidget*>{FAnteprima, FPause, FStop, FTimeline}) {
            w->setEnabled(false);
        }
        TCanaliInfoArray info;
        if (!AnalizzaMidiCanali(percorso, info)) return;
        letto = true;
        for (int32_t c = 0; c < 16; ++c) {
            FVolumeCanale[c] = 100;
            FTrasposizioneCanale[c] = 0;
            // Each channel keeps its own instrument until the user picks another one, so the
            // preview and the copy change a program only on request.
            FProgrammaCanale[c] = std::max(info[c].Programma, 0);
            FProgrammaOriginale[c] = FProgrammaCanale[c];
        }
        FAnteprima->setEnabled(true);
        for (QCheckBox* c : {FOptCanali, FOptVolumeMidi, FOptTonalitaMidi, FOptProgrammaGM}) c->setChecked(true);
        for (int32_t c = 0; c < 16; ++c) {
            if (!info[c].Usato) continue;
            auto* riga = new QListWidgetItem(Q(TestoRigaCanale(c, info[c].Programma)), FCanali);
            riga->setFlags(riga->flags() | Qt::ItemIsUserCheckable);
            riga->setCheckState(Qt::Checked);
            FCanaliUsati.push_back(c);
        }
        const bool conRighe = FCanali->count() > 0;
        FCanali->setEnabled(conRighe);
        if (conRighe) FCanali->setCurrentRow(0);
        CaricaImpostazioniBrano(percorso);
        if (conRighe) {
            for (QPushButton* b : {FSalvaMute, FBtnAnalisi}) {
                b->setEnabled(true);
                b->show();
            }
            const std::string n = std::to_string(FCanali->count());
            Stato("Rilevati " + n + " canali. Premi Ascolta per riprodurre il MIDI.",
                  n + " channels detected. Press Play to listen to the MIDI.");
        }
    });
    if (!letto) return;
    AggiornaControlliCanale();
    SalvaImpostazioniBrano();
}

int TFormTrasformaAudioMidi::RigaSelezionata() const {
    const int riga = FCanali->currentRow();
    return riga >= 0 && riga < static_cast<int>(FCanaliUsati.size()) ? riga : -1;
}

void TFormTrasformaAudioMidi::CanaleSelezionato() { AggiornaControlliCanale(); }

void TFormTrasformaAudioMidi::AggiornaControlliCanale() {
    if (FCaricamento) return;
    const int riga = RigaSelezionata();
    if (riga < 0) {
        FLblCanaleEditor->setText(Q(TestoLingua("Scegli un canale dall’elenco", "Pick a channel from the list")));
        for (QWidget* w : std::initializer_list<QWidget*>{FProgrammaCanaleCombo, FVolumeCanaleTrack,
                                                          FTrasposizioneCanaleCombo}) {
            w->setEnabled(false);
        }
        FLblVolumeCanaleValore->setText(QStringLiteral("100%"));
        return;
    }
    const int32_t ch = FCanaliUsati[riga];
    FLblCanaleEditor->setText(Q(TestoLingua("Canale ", "Channel ") + std::to_string(ch + 1)));
    Caricando(FCaricamento, [&] {
        const int32_t programma = FProgrammaCanale[ch];
        FProgrammaCanaleCombo->setCurrentIndex(programma >= 0 && programma < FProgrammaCanaleCombo->count() ? programma
                                                                                                           : 0);
        FVolumeCanaleTrack->setValue(std::clamp(FVolumeCanale[ch], FVolumeCanaleTrack->minimum(),
                                                FVolumeCanaleTrack->maximum()));
        FLblVolumeCanaleValore->setText(QString::number(FVolumeCanaleTrack->value()) + "%");
        FTrasposizioneCanaleCombo->setCurrentIndex(
            std::clamp(FTrasposizioneCanale[ch] + 12, 0, FTrasposizioneCanaleCombo->count() - 1));
    });
    const bool modificabile = ch != kCanaleBatteria;
    FProgrammaCanaleCombo->setEnabled(modificabile && FOptProgrammaGM->isChecked());
    FVolumeCanaleTrack->setEnabled(modificabile && FOptVolumeMidi->isChecked());
    FTrasposizioneCanaleCombo->setEnabled(modificabile && FOptTonalitaMidi->isChecked());
}

void TFormTrasformaAudioMidi::ModificaCanale(QObject* mittente) {
    if (FCaricamento) return;
    const int riga = RigaSelezionata();
    if (riga < 0) return;
    const int32_t ch = FCanaliUsati[riga];
    if (ch != kCanaleBatteria) {
        if (mittente == FProgrammaCanaleCombo && FProgrammaCanaleCombo->currentIndex() >= 0) {
            FProgrammaCanale[ch] = FProgrammaCanaleCombo->currentIndex();
        } else if (mittente == FVolumeCanaleTrack) {
            FVolumeCanale[ch] = FVolumeCanaleTrack->value();
            FLblVolumeCanaleValore->setText(QString::number(FVolumeCanale[ch]) + "%");
        } else if (mittente == FTrasposizioneCanaleCombo && FTrasposizioneCanaleCombo->currentIndex() >= 0) {
            FTrasposizioneCanale[ch] = FTrasposizioneCanaleCombo->currentIndex() - 12;
        }
    }
    SalvaImpostazioniBrano();
    const bool opzioneAttiva = (mittente == FProgrammaCanaleCombo && FOptProgrammaGM->isChecked()) ||
                               (mittente == FVolumeCanaleTrack && FOptVolumeMidi->isChecked()) ||
                               (mittente == FTrasposizioneCanaleCombo && FOptTonalitaMidi->isChecked());
    if (opzioneAttiva) AggiornaCanaliInAnteprima(mittente);
}

void TFormTrasformaAudioMidi::AggiornaCanaliInAnteprima(QObject* mittente) {
    if (FCaricamento) return;
    if (FBilanciamentoInCorso) {
        FAnnullaBilanciamento = true;
        Stato("Modifiche ricevute: annullo il render corrente. Premi Ascolta dopo l’annullamento.",
              "Settings changed: cancelling the current render. Press Play after cancellation.");
        return;
    }
    AggiornaControlliVariante();
    SalvaImpostazioniGenerali();
    SalvaImpostazioniBrano();
    AggiornaControlliCanale();
    if (mittente == FCanali && !FOptCanali->isChecked()) return;
    std::error_code errore;
    const std::string destinazione = FOutputPath->text().trimmed().toStdString();
    if (destinazione.empty() || !std::filesystem::is_regular_file(destinazione, errore)) return;
    const bool suona = FPlayerAnteprima.InEsecuzione();
    const bool pausa = FAnteprimaInPausa && std::filesystem::exists(FWavAnteprima);
    const bool render = FRenderAnteprima && FRenderAnteprima->InEsecuzione();
    if (!suona && !pausa && !render) {
        PulisciAnteprima();
        FAnteprima->setEnabled(true);
        Stato("Opzioni MIDI salvate; saranno applicate al prossimo ascolto.",
              "MIDI options saved; they will be applied on the next playback.");
        return;
    }
    // A new style or kit starts the song again from the beginning.
    const bool daCapo = mittente == FStileMidiCombo || mittente == FOptStileMidi || mittente == FKitBatteriaCombo ||
                        mittente == FOptKitBatteriaMidi;
    FRiavvioPendente = true;
    FPosizioneRiavvio = daCapo ? 0 : suona ? FPosizioneTimeline : pausa ? FPosizioneAnteprima : 0;
    FAvviaDopoRender = suona || render || daCapo;
    PulisciAnteprima();
    Stato("Aggiorno il preascolto con le opzioni MIDI…", "Updating preview with the MIDI options…");
    AvviaAnteprima();
}

void TFormTrasformaAudioMidi::AggiornaControlliVariante() {
    FStileMidiCombo->setEnabled(FOptStileMidi->isChecked());
    FRiverberoMidiCombo->setEnabled(FOptRiverberoMidi->isChecked());
    FKitBatteriaCombo->setEnabled(FOptKitBatteriaMidi->isChecked());
}

void TFormTrasformaAudioMidi::SincronizzaCorrezioniAvanzate() {
    Caricando(FCaricamento, [&] {
        for (int r = 0; r < FCorrezioniAvanzate->count() && r < static_cast<int>(kNumCorrezioniMidi); ++r) {
            FCorrezioniAvanzate->item(r)->setCheckState(FCorrezioni[r] ? Qt::Checked : Qt::Unchecked);
        }
    });
}

void TFormTrasformaAudioMidi::CorrezioneAvanzataCambiata() {
    if (FCaricamento) return;
    for (int r = 0; r < FCorrezioniAvanzate->count() && r < static_cast<int>(kNumCorrezioniMidi); ++r) {
        FCorrezioni[r] = FCorrezioniAvanzate->item(r)->checkState() == Qt::Checked;
    }
    SalvaImpostazioniGenerali();
    SalvaImpostazioniBrano();
    AggiornaCanaliInAnteprima(FCorrezioniAvanzate);
}

TVociVarianti TFormTrasformaAudioMidi::VociVarianti() const {
    return {FStileMidiCombo->count(), FRiverberoMidiCombo->count(), FKitBatteriaCombo->count()};
}

TOpzioniVarianti TFormTrasformaAudioMidi::LeggiOpzioniVarianti() const {
    TOpzioniVarianti o;
    o.UsaStileVarianteMidi = FOptStileMidi->isChecked();
    o.UsaMandataRiverberoMidi = FOptRiverberoMidi->isChecked();
    o.UsaKitBatteriaMidi = FOptKitBatteriaMidi->isChecked();
    o.StileVarianteMidi = FStileMidiCombo->currentIndex();
    o.MandataRiverberoMidi = FRiverberoMidiCombo->currentIndex();
    o.KitBatteriaMidi = FKitBatteriaCombo->currentIndex();
    o.Correzioni = FCorrezioni;
    return o;
}

void TFormTrasformaAudioMidi::MostraOpzioniVarianti(const TOpzioniVarianti& o) {
    Caricando(FCaricamento, [&] {
        FOptStileMidi->setChecked(o.UsaStileVarianteMidi);
        FOptRiverberoMidi->setChecked(o.UsaMandataRiverberoMidi);
        FOptKitBatteriaMidi->setChecked(o.UsaKitBatteriaMidi);
        FStileMidiCombo->setCurrentIndex(o.StileVarianteMidi);
        FRiverberoMidiCombo->setCurrentIndex(o.MandataRiverberoMidi);
        FKitBatteriaCombo->setCurrentIndex(o.KitBatteriaMidi);
        FCorrezioni = o.Correzioni;
    });
}

void TFormTrasformaAudioMidi::CaricaImpostazioniGenerali() {
    TImpostazioniGenerali generali;
    generali.SoundFontPath = FSf2Path->text().toStdString();
    generali.UsaSoundFont = FOptSoundFont->isChecked();
    generali.Varianti = LeggiOpzioniVarianti();
    if (!::CaricaImpostazioniGenerali(FPercorsoIni, generali, VociVarianti())) return;
    Caricando(FCaricamento, [&] {
        FSf2Path->setText(Q(generali.SoundFontPath));
        FOptSoundFont->setChecked(generali.UsaSoundFont);
    });
    MostraOpzioniVarianti(generali.Varianti);
}

void TFormTrasformaAudioMidi::SalvaImpostazioniGenerali() {
    if (FPercorsoIni.empty()) return;
    TImpostazioniGenerali generali;
    generali.SoundFontPath = FSf2Path->text().trimmed().toStdString();
    generali.UsaSoundFont = FOptSoundFont->isChecked();
    generali.Varianti = LeggiOpzioniVarianti();
    std::string stato;
    if (!::SalvaImpostazioniGenerali(FPercorsoIni, generali, stato)) FStatus->setText(Q(stato));
}

TImpostazioniBrano TFormTrasformaAudioMidi::ImpostazioniBranoAttuali() const {
    TImpostazioniBrano brano;
    brano.EscludiCanali = FOptCanali->isChecked();
    brano.VolumeMidi = FOptVolumeMidi->isChecked();
    brano.TonalitaMidi = FOptTonalitaMidi->isChecked();
    brano.ProgrammaGM = FOptProgrammaGM->isChecked();
    brano.Varianti = LeggiOpzioniVarianti();
    for (int r = 0; r < FCanali->count() && r < static_cast<int>(FCanaliUsati.size()); ++r) {
        const int32_t n = FCanaliUsati[r];
        brano.Canali.push_back({n, FCanali->item(r)->checkState() == Qt::Checked, FVolumeCanale[n],
                                FTrasposizioneCanale[n], FProgrammaCanale[n]});
    }
    return brano;
}

void TFormTrasformaAudioMidi::CaricaImpostazioniBrano(const std::string& percorsoMidi) {
    TImpostazioniBrano brano = ImpostazioniBranoAttuali();
    if (!::CaricaImpostazioniBrano(FPercorsoIni, percorsoMidi, brano, VociVarianti())) return;
    Caricando(FCaricamento, [&] {
        FOptCanali->setChecked(brano.EscludiCanali);
        FOptVolumeMidi->setChecked(brano.VolumeMidi);
        FOptTonalitaMidi->setChecked(brano.TonalitaMidi);
        FOptProgrammaGM->setChecked(brano.ProgrammaGM);
        for (size_t r = 0; r < brano.Canali.size(); ++r) {
            const TCanaleBrano& c = brano.Canali[r];
            FCanali->item(static_cast<int>(r))->setCheckState(c.Incluso ? Qt::Checked : Qt::Unchecked);
            FVolumeCanale[c.Canale] = c.Volume;
            FTrasposizioneCanale[c.Canale] = c.Trasposizione;
            FProgrammaCanale[c.Canale] = c.Programma;
        }
    });
    MostraOpzioniVarianti(brano.Varianti);
    AggiornaControlliVariante();
    SincronizzaCorrezioniAvanzate();
}

void TFormTrasformaAudioMidi::SalvaImpostazioniBrano() {
    if (FCaricamento || FPercorsoIni.empty()) return;
    const std::string midi = FOutputPath->text().trimmed().toStdString();
    if (midi.empty()) return;
    TImpostazioniBrano brano = ImpostazioniBranoAttuali();
    std::string stato;
    if (!::SalvaImpostazioniBrano(FPercorsoIni, midi, brano, stato)) FStatus->setText(Q(stato));
}

void TFormTrasformaAudioMidi::ImpostazioniGeneraliCambiate() {
    if (!FCaricamento) SalvaImpostazioniGenerali();
}
