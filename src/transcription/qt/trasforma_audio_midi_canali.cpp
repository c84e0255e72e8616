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
#include "transcription/qt/ascolto_audio_midi.h"
#include "transcription/qt/canali_audio_midi.h"
#include "transcription/qt/ingresso_audio_midi.h"
#include "transcription/qt/opzioni_audio_midi.h"
#include "transcription/qt/trasforma_audio_midi.h"

namespace {

// Channels are counted from 0 in this code, so 9 is channel 10 of General MIDI, the drums. The
// editor does not let its instrument, volume or transposition be changed.
constexpr int32_t kCanaleBatteria = 9;

QString Q(const std::string& testo) { return QString::fromStdString(testo); }

// Sets a control without its change handlers seeing it as the user's change.
template <typename F>
void Caricando(bool& caricamento, F&& riempi) {
    // The earlier value is restored, not plain false, because calls nest: CaricaRisultatoMidi
    // fills the window under this guard and calls CaricaImpostazioniBrano, which uses it again.
    // Resetting to false there would expose the rest of the outer fill to the change handlers. An
    // exception restores it too, or later edits would be ignored.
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

// Numbers are shown counted from 1: canale 0 with programma 40 gives "Channel 1 — GM 41" in
// English, while the Italian text uses the instrument name. Drums are tested first, so their row
// needs no program; a negative programma means that none was found.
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

// The song's record as the switches and the channel list show it.
TImpostazioniBrano ImpostazioniBranoAttuali(const TOpzioniAudioMidi& opzioni, const TCanaliAudioMidi& canali) {
    TImpostazioniBrano brano;
    brano.EscludiCanali = opzioni.FOptCanali->isChecked();
    brano.VolumeMidi = opzioni.FOptVolumeMidi->isChecked();
    brano.TonalitaMidi = opzioni.FOptTonalitaMidi->isChecked();
    brano.ProgrammaGM = opzioni.FOptProgrammaGM->isChecked();
    brano.Varianti = opzioni.LeggiOpzioniVarianti(canali.FCorrezioni);
    // Row r of the list and entry r of FCanaliUsati describe the same channel, and the loop stops
    // at the shorter of the two. The volume, transposition and program arrays are indexed by
    // channel number n, not by row.
    for (int r = 0; r < canali.FCanali->count() && r < static_cast<int>(canali.FCanaliUsati.size()); ++r) {
        const int32_t n = canali.FCanaliUsati[r];
        brano.Canali.push_back({n, canali.FCanali->item(r)->checkState() == Qt::Checked, canali.FVolumeCanale[n],
                                canali.FTrasposizioneCanale[n], canali.FProgrammaCanale[n]});
    }
    return brano;
}

}  // namespace

void TFormTrasformaAudioMidi::CaricaRisultatoMidi(const std::string& percorso) {
    bool letto = false;
    // The handlers must stay quiet until the fill is complete, otherwise a half-filled list could
    // be saved as this song's settings. A return inside the lambda leaves only the lambda, so
    // letto carries the outcome to the code after it.
    Caricando(FCaricamento, [&] {
        GruppoAscolto->PulisciAnteprima();
        GruppoIngresso->FOutputPath->setText(Q(percorso));
        GruppoCanali->FCanali->clear();
        GruppoCanali->FCanaliUsati.clear();
        GruppoCanali->FCanali->setEnabled(false);
        NascondiRisultato();
        for (QWidget* w : std::initializer_list<QWidget*>{GruppoAscolto->FAnteprima, GruppoAscolto->FPause,
                                                          GruppoAscolto->FStop, GruppoAscolto->FTimeline}) {
            w->setEnabled(false);
        }
        TCanaliInfoArray info;
        // An unreadable MIDI leaves the list empty and the playback controls disabled, and nothing
        // is saved for it.
        if (!AnalizzaMidiCanali(percorso, info)) return;
        letto = true;
        for (int32_t c = 0; c < 16; ++c) {
            GruppoCanali->FVolumeCanale[c] = 100;
            GruppoCanali->FTrasposizioneCanale[c] = 0;
            // Each channel keeps its own instrument until the user picks another one, so the
            // preview and the copy change a program only on request.
            GruppoCanali->FProgrammaCanale[c] = std::max(info[c].Programma, 0);
            // The starting program is kept apart because FProgrammaCanale may be replaced by the
            // song's saved settings or by the user. A channel without a program, such as -1,
            // starts from 0 in both arrays.
            GruppoCanali->FProgrammaOriginale[c] = GruppoCanali->FProgrammaCanale[c];
        }
        GruppoAscolto->FAnteprima->setEnabled(true);
        // Switching these on changes nothing yet: the channels start included, at volume 100,
        // transposition 0 and their own program.
        for (QCheckBox* c : {GruppoOpzioni->FOptCanali, GruppoOpzioni->FOptVolumeMidi, GruppoOpzioni->FOptTonalitaMidi,
                             GruppoOpzioni->FOptProgrammaGM})
            c->setChecked(true);
        for (int32_t c = 0; c < 16; ++c) {
            if (!info[c].Usato) continue;
            auto* riga = new QListWidgetItem(Q(TestoRigaCanale(c, info[c].Programma)), GruppoCanali->FCanali);
            riga->setFlags(riga->flags() | Qt::ItemIsUserCheckable);
            riga->setCheckState(Qt::Checked);
            // Added in step with the row above, which keeps the two lists parallel: used channels
            // 0, 3 and 9 become rows 0, 1 and 2.
            GruppoCanali->FCanaliUsati.push_back(c);
        }
        const bool conRighe = GruppoCanali->FCanali->count() > 0;
        GruppoCanali->FCanali->setEnabled(conRighe);
        if (conRighe) GruppoCanali->FCanali->setCurrentRow(0);
        // This has to follow the defaults and the rows, since it starts from what the controls
        // show and then ticks rows by index.
        CaricaImpostazioniBrano(percorso);
        if (conRighe) {
            for (QPushButton* b : {GruppoCanali->FSalvaMute, GruppoOpzioni->FBtnAnalisi}) {
                b->setEnabled(true);
                b->show();
            }
            const std::string n = std::to_string(GruppoCanali->FCanali->count());
            GruppoAscolto->Stato("Rilevati " + n + " canali. Premi Ascolta per riprodurre il MIDI.",
                                 n + " channels detected. Press Play to listen to the MIDI.");
        }
    });
    // Both calls below return at once while FCaricamento is set, so they wait until the guard is
    // released. The row selected during the fill reaches the editor only through the first of
    // them.
    if (!letto) return;
    AggiornaControlliCanale();
    SalvaImpostazioniBrano();
}

void TFormTrasformaAudioMidi::CanaleSelezionato() { AggiornaControlliCanale(); }

void TFormTrasformaAudioMidi::AggiornaControlliCanale() {
    if (FCaricamento) return;
    const int riga = GruppoCanali->RigaSelezionata();
    if (riga < 0) {
        GruppoOpzioni->FLblCanaleEditor->setText(
            Q(TestoLingua("Scegli un canale dall’elenco", "Pick a channel from the list")));
        for (QWidget* w :
             std::initializer_list<QWidget*>{GruppoOpzioni->FProgrammaCanaleCombo, GruppoOpzioni->FVolumeCanaleTrack,
                                             GruppoOpzioni->FTrasposizioneCanaleCombo}) {
            w->setEnabled(false);
        }
        GruppoOpzioni->FLblVolumeCanaleValore->setText(QStringLiteral("100%"));
        return;
    }
    const int32_t ch = GruppoCanali->FCanaliUsati[riga];
    GruppoOpzioni->FLblCanaleEditor->setText(Q(TestoLingua("Canale ", "Channel ") + std::to_string(ch + 1)));
    Caricando(FCaricamento, [&] {
        const int32_t programma = GruppoCanali->FProgrammaCanale[ch];
        // A program without an entry in the combo shows the first one; the stored value is not
        // touched.
        GruppoOpzioni->FProgrammaCanaleCombo->setCurrentIndex(
            programma >= 0 && programma < GruppoOpzioni->FProgrammaCanaleCombo->count() ? programma : 0);
        GruppoOpzioni->FVolumeCanaleTrack->setValue(std::clamp(GruppoCanali->FVolumeCanale[ch],
                                                               GruppoOpzioni->FVolumeCanaleTrack->minimum(),
                                                               GruppoOpzioni->FVolumeCanaleTrack->maximum()));
        GruppoOpzioni->FLblVolumeCanaleValore->setText(QString::number(GruppoOpzioni->FVolumeCanaleTrack->value()) +
                                                       "%");
        // The combo runs from -12 upward, so the index is the transposition plus 12: -12 gives 0,
        // no change gives 12 and +3 gives 15.
        GruppoOpzioni->FTrasposizioneCanaleCombo->setCurrentIndex(std::clamp(
            GruppoCanali->FTrasposizioneCanale[ch] + 12, 0, GruppoOpzioni->FTrasposizioneCanaleCombo->count() - 1));
    });
    // A control is editable when the channel is not the drums and the matching switch is on. Its
    // value is shown in either case.
    const bool modificabile = ch != kCanaleBatteria;
    GruppoOpzioni->FProgrammaCanaleCombo->setEnabled(modificabile && GruppoOpzioni->FOptProgrammaGM->isChecked());
    GruppoOpzioni->FVolumeCanaleTrack->setEnabled(modificabile && GruppoOpzioni->FOptVolumeMidi->isChecked());
    GruppoOpzioni->FTrasposizioneCanaleCombo->setEnabled(modificabile && GruppoOpzioni->FOptTonalitaMidi->isChecked());
}

void TFormTrasformaAudioMidi::ModificaCanale(QObject* mittente) {
    if (FCaricamento) return;
    const int riga = GruppoCanali->RigaSelezionata();
    if (riga < 0) return;
    const int32_t ch = GruppoCanali->FCanaliUsati[riga];
    if (ch != kCanaleBatteria) {
        // An index of -1 means that the combo has no selection, and it must not be stored as a
        // program.
        if (mittente == GruppoOpzioni->FProgrammaCanaleCombo &&
            GruppoOpzioni->FProgrammaCanaleCombo->currentIndex() >= 0) {
            GruppoCanali->FProgrammaCanale[ch] = GruppoOpzioni->FProgrammaCanaleCombo->currentIndex();
        } else if (mittente == GruppoOpzioni->FVolumeCanaleTrack) {
            GruppoCanali->FVolumeCanale[ch] = GruppoOpzioni->FVolumeCanaleTrack->value();
            GruppoOpzioni->FLblVolumeCanaleValore->setText(QString::number(GruppoCanali->FVolumeCanale[ch]) + "%");
        } else if (mittente == GruppoOpzioni->FTrasposizioneCanaleCombo &&
                   GruppoOpzioni->FTrasposizioneCanaleCombo->currentIndex() >= 0) {
            GruppoCanali->FTrasposizioneCanale[ch] = GruppoOpzioni->FTrasposizioneCanaleCombo->currentIndex() - 12;
        }
    }
    // The value is saved even while its switch is off, so it is there when the switch comes on.
    // The preview is refreshed only if the switch is on, since otherwise the change cannot be
    // heard.
    SalvaImpostazioniBrano();
    const bool opzioneAttiva =
        (mittente == GruppoOpzioni->FProgrammaCanaleCombo && GruppoOpzioni->FOptProgrammaGM->isChecked()) ||
        (mittente == GruppoOpzioni->FVolumeCanaleTrack && GruppoOpzioni->FOptVolumeMidi->isChecked()) ||
        (mittente == GruppoOpzioni->FTrasposizioneCanaleCombo && GruppoOpzioni->FOptTonalitaMidi->isChecked());
    if (opzioneAttiva) AggiornaCanaliInAnteprima(mittente);
}

void TFormTrasformaAudioMidi::AggiornaCanaliInAnteprima(QObject* mittente) {
    if (FCaricamento) return;
    // The balanced render is further up the call stack, so starting another from here would nest
    // the two. It is only asked to stop, and the user presses Play again.
    if (GruppoAscolto->FBilanciamentoInCorso) {
        GruppoAscolto->FAnnullaBilanciamento = true;
        GruppoAscolto->Stato("Modifiche ricevute: annullo il render corrente. Premi Ascolta dopo l’annullamento.",
                             "Settings changed: cancelling the current render. Press Play after cancellation.");
        return;
    }
    GruppoOpzioni->AggiornaControlliVariante();
    SalvaImpostazioniGenerali();
    SalvaImpostazioniBrano();
    AggiornaControlliCanale();
    // Ticks in the channel list matter to the sound only while exclusion is on; they have been
    // saved above in any case.
    if (mittente == GruppoCanali->FCanali && !GruppoOpzioni->FOptCanali->isChecked()) return;
    std::error_code errore;
    const std::string destinazione = GruppoIngresso->FOutputPath->text().trimmed().toStdString();
    if (destinazione.empty() || !std::filesystem::is_regular_file(destinazione, errore)) return;
    // These states are read before PulisciAnteprima because they decide whether to restart and
    // from where.
    const bool suona = GruppoAscolto->FPlayerAnteprima.InEsecuzione();
    const bool pausa = GruppoAscolto->FAnteprimaInPausa && std::filesystem::exists(GruppoAscolto->FWavAnteprima);
    const bool render = GruppoAscolto->FRenderAnteprima && GruppoAscolto->FRenderAnteprima->InEsecuzione();
    // With nothing active, clearing the old files is enough: the next Play finds no WAV to reuse
    // and renders with the new options.
    if (!suona && !pausa && !render) {
        GruppoAscolto->PulisciAnteprima();
        GruppoAscolto->FAnteprima->setEnabled(true);
        GruppoAscolto->Stato("Opzioni MIDI salvate; saranno applicate al prossimo ascolto.",
                             "MIDI options saved; they will be applied on the next playback.");
        return;
    }
    // A new style or kit starts the song again from the beginning.
    const bool daCapo = mittente == GruppoOpzioni->FStileMidiCombo || mittente == GruppoOpzioni->FOptStileMidi ||
                        mittente == GruppoOpzioni->FKitBatteriaCombo || mittente == GruppoOpzioni->FOptKitBatteriaMidi;
    // Tells AvviaAnteprima to keep the position and the start choice set here instead of resetting
    // them to 0 and true.
    GruppoAscolto->FRiavvioPendente = true;
    // A change while playing at 42 restarts at 42, and one while paused at 30 restarts at 30. A
    // render still in progress has nothing heard yet and restarts at 0.
    GruppoAscolto->FPosizioneRiavvio = daCapo  ? 0
                                       : suona ? GruppoAscolto->FPosizioneTimeline
                                       : pausa ? GruppoAscolto->FPosizioneAnteprima
                                               : 0;
    // A preview that was merely paused is rendered again without being marked to start, unless the
    // change calls for a restart from the beginning.
    GruppoAscolto->FAvviaDopoRender = suona || render || daCapo;
    GruppoAscolto->PulisciAnteprima();
    GruppoAscolto->Stato("Aggiorno il preascolto con le opzioni MIDI…", "Updating preview with the MIDI options…");
    AvviaAnteprima();
}

void TFormTrasformaAudioMidi::SincronizzaCorrezioniAvanzate() {
    // Without the guard, ticking the first row could make CorrezioneAvanzataCambiata read the rows
    // not yet updated back into FCorrezioni and lose their values.
    Caricando(FCaricamento, [&] {
        for (int r = 0; r < GruppoOpzioni->FCorrezioniAvanzate->count() && r < static_cast<int>(kNumCorrezioniMidi);
             ++r) {
            GruppoOpzioni->FCorrezioniAvanzate->item(r)->setCheckState(GruppoCanali->FCorrezioni[r] ? Qt::Checked
                                                                                                    : Qt::Unchecked);
        }
    });
}

void TFormTrasformaAudioMidi::CorrezioneAvanzataCambiata() {
    if (FCaricamento) return;
    for (int r = 0; r < GruppoOpzioni->FCorrezioniAvanzate->count() && r < static_cast<int>(kNumCorrezioniMidi); ++r) {
        GruppoCanali->FCorrezioni[r] = GruppoOpzioni->FCorrezioniAvanzate->item(r)->checkState() == Qt::Checked;
    }
    // Saved before the refresh, because AggiornaCanaliInAnteprima returns without saving when a
    // balanced render is running.
    SalvaImpostazioniGenerali();
    SalvaImpostazioniBrano();
    AggiornaCanaliInAnteprima(GruppoOpzioni->FCorrezioniAvanzate);
}

void TFormTrasformaAudioMidi::CaricaImpostazioniGenerali() {
    TImpostazioniGenerali generali;
    // The record is filled from the controls before loading, so the load starts from what the
    // window shows. If it reports false, the controls stay as they are.
    generali.SoundFontPath = GruppoOpzioni->FSf2Path->text().toStdString();
    generali.UsaSoundFont = GruppoOpzioni->FOptSoundFont->isChecked();
    generali.Varianti = GruppoOpzioni->LeggiOpzioniVarianti(GruppoCanali->FCorrezioni);
    // The leading :: picks the free function; without it the name would mean this method.
    if (!::CaricaImpostazioniGenerali(FPercorsoIni, generali, GruppoOpzioni->VociVarianti())) return;
    Caricando(FCaricamento, [&] {
        GruppoOpzioni->FSf2Path->setText(Q(generali.SoundFontPath));
        GruppoOpzioni->FOptSoundFont->setChecked(generali.UsaSoundFont);
        GruppoOpzioni->MostraOpzioniVarianti(generali.Varianti);
        GruppoCanali->FCorrezioni = generali.Varianti.Correzioni;
    });
}

void TFormTrasformaAudioMidi::SalvaImpostazioniGenerali() {
    // An empty FPercorsoIni, tested above, means there is no settings file to write to. The status
    // line is changed only when saving fails.
    if (FPercorsoIni.empty()) return;
    TImpostazioniGenerali generali;
    generali.SoundFontPath = GruppoOpzioni->FSf2Path->text().trimmed().toStdString();
    generali.UsaSoundFont = GruppoOpzioni->FOptSoundFont->isChecked();
    generali.Varianti = GruppoOpzioni->LeggiOpzioniVarianti(GruppoCanali->FCorrezioni);
    std::string stato;
    if (!::SalvaImpostazioniGenerali(FPercorsoIni, generali, stato)) GruppoAscolto->FStatus->setText(Q(stato));
}

void TFormTrasformaAudioMidi::CaricaImpostazioniBrano(const std::string& percorsoMidi) {
    TImpostazioniBrano brano = ImpostazioniBranoAttuali(*GruppoOpzioni, *GruppoCanali);
    if (!::CaricaImpostazioniBrano(FPercorsoIni, percorsoMidi, brano, GruppoOpzioni->VociVarianti())) return;
    Caricando(FCaricamento, [&] {
        GruppoOpzioni->FOptCanali->setChecked(brano.EscludiCanali);
        GruppoOpzioni->FOptVolumeMidi->setChecked(brano.VolumeMidi);
        GruppoOpzioni->FOptTonalitaMidi->setChecked(brano.TonalitaMidi);
        GruppoOpzioni->FOptProgrammaGM->setChecked(brano.ProgrammaGM);
        // Entry r is applied to row r, so the load must keep the entries in the order in which
        // ImpostazioniBranoAttuali built them, one for a listed channel. The other values go to
        // the channel number stored in the entry.
        for (size_t r = 0; r < brano.Canali.size(); ++r) {
            const TCanaleBrano& c = brano.Canali[r];
            GruppoCanali->FCanali->item(static_cast<int>(r))->setCheckState(c.Incluso ? Qt::Checked : Qt::Unchecked);
            GruppoCanali->FVolumeCanale[c.Canale] = c.Volume;
            GruppoCanali->FTrasposizioneCanale[c.Canale] = c.Trasposizione;
            GruppoCanali->FProgrammaCanale[c.Canale] = c.Programma;
        }
        GruppoOpzioni->MostraOpzioniVarianti(brano.Varianti);
        GruppoCanali->FCorrezioni = brano.Varianti.Correzioni;
    });
    // These follow the fill because they work from its result: SincronizzaCorrezioniAvanzate
    // copies the FCorrezioni just loaded into the ticks of the list.
    GruppoOpzioni->AggiornaControlliVariante();
    SincronizzaCorrezioniAvanzate();
}

void TFormTrasformaAudioMidi::SalvaImpostazioniBrano() {
    // Ignoring calls during a fill keeps a partly loaded song from overwriting its own record. The
    // path in the output field selects the record, so an empty field has nowhere to save.
    if (FCaricamento || FPercorsoIni.empty()) return;
    const std::string midi = GruppoIngresso->FOutputPath->text().trimmed().toStdString();
    if (midi.empty()) return;
    TImpostazioniBrano brano = ImpostazioniBranoAttuali(*GruppoOpzioni, *GruppoCanali);
    std::string stato;
    if (!::SalvaImpostazioniBrano(FPercorsoIni, midi, brano, stato)) GruppoAscolto->FStatus->setText(Q(stato));
}

void TFormTrasformaAudioMidi::ImpostazioniGeneraliCambiate() {
    // Filling the fields from the settings file must not write them straight back.
    if (!FCaricamento) SalvaImpostazioniGenerali();
}
