// "Salva copia MIDI" and "Analizza criticità MIDI" of the audio-to-MIDI window: the options
// gathered from the controls and handed to the copy command, and the check of the shown MIDI.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <filesystem>

#include "midi/stili_midi.h"
#include "platform/file_semplici.h"
#include "platform/qt/chiamate_accodate.h"
#include "services/lingua_avvio.h"
#include "transcription/copia_midi.h"
#include "transcription/diagnostica_midi.h"
#include "transcription/qt/ascolto_audio_midi.h"
#include "transcription/qt/canali_audio_midi.h"
#include "transcription/qt/ingresso_audio_midi.h"
#include "transcription/qt/opzioni_audio_midi.h"
#include "transcription/qt/report_diagnostica.h"
#include "transcription/qt/trasforma_audio_midi.h"

TOpzioniVariante TFormTrasformaAudioMidi::OpzioniVariante() const {
    TOpzioniVariante o;
    o.Correzioni = GruppoCanali->FCorrezioni;
    o.CanaliUsati = GruppoCanali->FCanaliUsati;
    for (size_t r = 0; r < GruppoCanali->FCanaliUsati.size(); ++r) {
        const int riga = static_cast<int>(r);
        o.Partecipa.push_back(!GruppoOpzioni->FOptCanali->isChecked() || riga >= GruppoCanali->FCanali->count() ||
                              GruppoCanali->FCanali->item(riga)->checkState() == Qt::Checked);
    }
    o.ProgrammaCanale = GruppoCanali->FProgrammaCanale;
    o.ProgrammaOriginale = GruppoCanali->FProgrammaOriginale;
    o.VolumeCanale = GruppoCanali->FVolumeCanale;
    o.TrasposizioneCanale = GruppoCanali->FTrasposizioneCanale;
    o.ProgrammaGM = GruppoOpzioni->FOptProgrammaGM->isChecked();
    o.VolumeMidi = GruppoOpzioni->FOptVolumeMidi->isChecked();
    o.TonalitaMidi = GruppoOpzioni->FOptTonalitaMidi->isChecked();
    o.Stile = GruppoOpzioni->FOptStileMidi->isChecked() ? GruppoOpzioni->FStileMidiCombo->currentIndex() : 0;
    o.Riverbero =
        GruppoOpzioni->FOptRiverberoMidi->isChecked() ? GruppoOpzioni->FRiverberoMidiCombo->currentIndex() : 0;
    o.Kit = GruppoOpzioni->FOptKitBatteriaMidi->isChecked() ? GruppoOpzioni->FKitBatteriaCombo->currentIndex() : 0;
    o.NomeBrano = GruppoIngresso->FAudioPath->text().trimmed().toStdString();
    if (o.NomeBrano.empty())
        o.NomeBrano =
            std::filesystem::path(GruppoIngresso->FOutputPath->text().trimmed().toStdString()).filename().string();
    return o;
}

std::vector<int32_t> TFormTrasformaAudioMidi::CanaliEsclusi() const {
    std::vector<int32_t> esclusi;
    for (int i = 0; i < GruppoCanali->FCanali->count() && i < static_cast<int>(GruppoCanali->FCanaliUsati.size());
         ++i) {
        const int32_t ch = GruppoCanali->FCanaliUsati[i];
        if ((GruppoOpzioni->FOptCanali->isChecked() && GruppoCanali->FCanali->item(i)->checkState() != Qt::Checked) ||
            (GruppoOpzioni->FOptVolumeMidi->isChecked() && GruppoCanali->FVolumeCanale[ch] == 0)) {
            esclusi.push_back(ch);
        }
    }
    return esclusi;
}

bool TFormTrasformaAudioMidi::OpzioniMidiAttive() const {
    const TOpzioniVariante o = OpzioniVariante();
    const bool correzioni = std::find(GruppoCanali->FCorrezioni.begin(), GruppoCanali->FCorrezioni.end(), true) !=
                            GruppoCanali->FCorrezioni.end();
    return o.VolumeMidi || o.TonalitaMidi || o.ProgrammaGM || o.Stile > 0 || o.Kit > 0 || o.Riverbero > 0 || correzioni;
}

void TFormTrasformaAudioMidi::SalvaMidiConMute() {
    TRichiestaCopiaMidi r;
    r.Sorgente = GruppoIngresso->FOutputPath->text().trimmed().toStdString();
    if (!platform::FileEsiste(r.Sorgente)) {
        GruppoAscolto->Stato("Il file MIDI sorgente non è disponibile.", "The source MIDI file is not available.");
        return;
    }
    r.Opzioni = OpzioniVariante();
    r.Esclusi = CanaliEsclusi();
    if (r.Opzioni.Stile > 0) r.NomeStile = NomeStile(StileDaIndice(r.Opzioni.Stile - 1));
    r.Modifiche = !r.Esclusi.empty() || OpzioniMidiAttive();
    r.BilanciamentoCalcolato = !GruppoAscolto->FFirmaBilanciamento.empty();
    r.BilanciamentoValido = r.BilanciamentoCalcolato && GruppoAscolto->FFirmaBilanciamento == FirmaBilanciamento();
    r.CurveArchi = GruppoAscolto->FCurveArchi;
    const std::filesystem::path sorgente(r.Sorgente);
    const auto scelto = platform::DialoghiAttivi().SalvaFile(
        GruppoCanali->FSaveDialog.Titolo, sorgente.parent_path().string(),
        NomeCopiaSuggerito(r.Sorgente, r.NomeStile, r.Modifiche), GruppoCanali->FSaveDialog.Filtri);
    if (!scelto) return;
    if (StessoPercorsoSenzaMaiuscole(*scelto, r.Sorgente)) {
        GruppoAscolto->Stato("Scegli un nome diverso: il MIDI originale non viene sovrascritto.",
                             "Choose a different name: the original MIDI will not be overwritten.");
        return;
    }
    platform::GestisciErrori(
        [&] { GruppoAscolto->FStatus->setText(QString::fromStdString(SalvaCopiaMidi(r, *scelto))); });
}

void TFormTrasformaAudioMidi::AnalizzaMidi() {
    TLavoroAnalisiMidi lavoro;
    lavoro.PercorsoMidi = [this] { return GruppoIngresso->FOutputPath->text().toStdString(); };
    lavoro.ImpostaStato = [this](const std::string& testo) {
        GruppoAscolto->FStatus->setText(QString::fromStdString(testo));
    };
    lavoro.MostraReport = [this](const std::string& titolo, const std::string& testo) {
        int32_t secondo = -1;
        MostraReportDiagnostica(this, titolo, testo, [&secondo](const std::string& riga, int colonna) {
            const auto scelto = SecondoTimestampVicino(riga, colonna);
            if (scelto) secondo = *scelto;
            return scelto.has_value();
        });
        return secondo;
    };
    lavoro.PreascoltaDa = [this](int32_t secondo) {
        if (!GruppoAscolto->FWavAnteprima.empty() && std::filesystem::exists(GruppoAscolto->FWavAnteprima)) {
            AvviaRiproduzione(secondo);
            return;
        }
        GruppoAscolto->FRiavvioPendente = true;
        GruppoAscolto->FPosizioneRiavvio = secondo;
        GruppoAscolto->FAvviaDopoRender = true;
        AvviaAnteprima();
    };
    GruppoCanali->FSecondoReport = ::AnalizzaMidi(lavoro);
}
