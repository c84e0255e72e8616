// "Salva copia MIDI" and "Analizza criticità MIDI" of the audio-to-MIDI window: the options
// gathered from the controls and handed to the copy command, and the check of the shown MIDI.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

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
#include "transcription/qt/scelte_audio_midi.h"
#include "transcription/qt/trasforma_audio_midi.h"

void TFormTrasformaAudioMidi::SalvaMidiConMute() {
    TRichiestaCopiaMidi r;
    r.Sorgente = GruppoIngresso->FOutputPath->text().trimmed().toStdString();
    if (!platform::FileEsiste(r.Sorgente)) {
        GruppoAscolto->Stato("Il file MIDI sorgente non è disponibile.", "The source MIDI file is not available.");
        return;
    }
    r.Opzioni = OpzioniVariante(*GruppoIngresso, *GruppoCanali, *GruppoOpzioni);
    r.Esclusi =
        GruppoCanali->CanaliEsclusi(GruppoOpzioni->FOptCanali->isChecked(), GruppoOpzioni->FOptVolumeMidi->isChecked());
    if (r.Opzioni.Stile > 0) r.NomeStile = NomeStile(StileDaIndice(r.Opzioni.Stile - 1));
    r.Modifiche = !r.Esclusi.empty() || OpzioniMidiAttive(r.Opzioni);
    r.BilanciamentoCalcolato = !GruppoAscolto->FFirmaBilanciamento.empty();
    r.BilanciamentoValido =
        r.BilanciamentoCalcolato &&
        GruppoAscolto->FFirmaBilanciamento == FirmaBilanciamento(*GruppoIngresso, *GruppoCanali, *GruppoOpzioni);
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
            GruppoAscolto->AvviaRiproduzione(secondo);
            return;
        }
        GruppoAscolto->FRiavvioPendente = true;
        GruppoAscolto->FPosizioneRiavvio = secondo;
        GruppoAscolto->FAvviaDopoRender = true;
        AvviaAnteprima();
    };
    GruppoCanali->FSecondoReport = ::AnalizzaMidi(lavoro);
}
