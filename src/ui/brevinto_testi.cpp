// The Brevinto window's captions in the two interface languages and the language switch.
#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <typeinfo>

#include "pipeline/griglia_canali.h"
#include "platform/qt/controlli.h"
#include "platform/testo_ascii.h"
#include "services/cartelle.h"
#include "services/lingua.h"
#include "services/lingua_avvio.h"
#include "services/messaggi.h"
#include "services/riverberi_ir.h"
#include "ui/brevinto.h"
#include "ui/brevinto/pannello_canali.h"
#include "ui/opzioni.h"

namespace {

// The step of the language switch being run, named in the log when it fails.
std::string PassoCambioLingua;

struct TDidascalia {
    const char* italiano;
    const char* inglese;
};

std::string Testo(const TDidascalia& d) { return TestoLingua(d.italiano, d.inglese); }

void Scrivi(QLabel* etichetta, const TDidascalia& d) {
    if (etichetta) etichetta->setText(QString::fromStdString(Testo(d)));
}

void Scrivi(QPushButton* pulsante, const TDidascalia& d) {
    if (pulsante) pulsante->setText(QString::fromStdString(Testo(d)));
}

void Suggerimento(QWidget* controllo, const std::string& testo) {
    if (controllo) controllo->setToolTip(QString::fromStdString(testo));
}

// "Reverbero IR " and the file name without extension, its first letter in upper case.
std::string VoceIR(const std::string& percorso, bool inglese) {
    return (inglese ? "IR Reverb " : "Reverbero IR ") + MaiuscolaIniziale(std::filesystem::path(percorso).stem().string());
}

const char* const kSuggerimentoVolumeIt =
    "Guadagno rispetto al 100%\n100% = 0 dB   90% = -0,9 dB   75% = -2,5 dB\n50% = -6,0 dB   25% = -12,0 dB\n"
    "10% = -20,0 dB   1% = -40,0 dB";
const char* const kSuggerimentoVolumeEn =
    "Gain relative to 100%\n100% = 0 dB   90% = -0.9 dB   75% = -2.5 dB\n50% = -6.0 dB   25% = -12.0 dB\n"
    "10% = -20.0 dB   1% = -40.0 dB";

}  // namespace

void ScriviLogCambioLingua(const std::string& testo) {
    try {
        std::ofstream log(CartellaLogZor() + "/cambio_lingua_errore.log", std::ios::app);
        log << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString() << "  "
            << testo << "\n";
    } catch (...) {
        // The log must never hide the failure it records.
    }
}

void TFbrevinto::AggiornaTestiForm() {
    PassoCambioLingua = "etichette";
    try {
        AggiornaTestiFormInterno();
    } catch (const std::exception& e) {
        ScriviLogCambioLingua("passo \"" + PassoCambioLingua + "\": " + typeid(e).name() + ": " + e.what());
        throw;
    }
}

void TFbrevinto::AggiornaTestiFormInterno() {
    const bool en = GetLanguage() == langEN;
    const int32_t riverbero = Suono->cb_riverberoIR->currentIndex();
    const QSignalBlocker bloccoRiverbero(Suono->cb_riverberoIR);
    Scrivi(Label1, {"Seleziona il file midi/kar:", "Select the MIDI/KAR file:"});
    f_midikar->TitoloDialogo = TestoLingua("Seleziona il file midi/kar", "Select the MIDI/KAR file");
    Scrivi(Layout->Label2, {"Esporta Midi/Kar in audio mp3", "Export Midi/Kar to MP3 audio"});
    Scrivi(Label3, {"Seleziona un banco sf2(No sfz)", "Select an sf2 bank (No sfz)"});
    f_sf2->TitoloDialogo = TestoLingua("Seleziona il SoundFont", "Select the SoundFont");
    Scrivi(Layout->Label4, {"Imposta Tonalità(-24 a +24):", "Set Pitch (-24 to +24):"});
    Scrivi(Layout->Label5, {"Seleziona 1° Canale da Mutare:", "Select 1st Channel to Mute:"});
    Scrivi(Layout->Label6, {"Volume Generale ", "Overall Volume "});
    Scrivi(Layout->Label7, {"Intensità del Drum:", "Drum Intensity:"});
    Scrivi(Layout->LabelDrumKit, {"Batteria", "Drum kit"});
    PassoCambioLingua = "kit batteria";
    Suono->PopolaKitBatteria(en);
    PassoCambioLingua = "etichette";
    if (TestiSync->Visibile()) TestiSync->CaricaTestiSync();
    Scrivi(Layout->Label8, {"Seleziona 2° Canale da Mutare:", "Select 2nd Channel to Mute:"});
    Scrivi(Layout->Label9, {"Reverberi >", "Reverbs >"});
    Scrivi(Layout->Label11, {"Versioni del brano:", "Song versions:"});
    Scrivi(Pulsanti->bt_preascoltaLbl, {"Pre-Ascolta", "Preview"});
    Scrivi(Pulsanti->bt_stoppreascoltaLbl, {"Stop", "Stop"});
    Scrivi(Pulsanti->bt_creafileaudioLbl, {"Crea File Audio e srt per Video", "Create Audio File and SRT for Video"});
    Suono->RadioGroupMotore->setTitle(QString::fromStdString(
        TestoLingua("Motore di sintesi MIDI e Ottimizzazioni", "MIDI Synthesis Engine and Optimizations")));
    Scrivi(P_sf2->Label13, {"Seleziona sf2/sfz per canale midi", "Select sf2/sfz per MIDI channel"});
    Scrivi(Pulsanti->bt_configcanali, {"Extra Opzioni Tracce", "Extra Track Options"});
    Scrivi(P_sf2->bt_sfogliaConfig, {"Chiudi Tab", "Close Tab"});
    Scrivi(P_sf2->bt_salvaConfig, {"Salva e Applica", "Save and Apply"});
    platform::TestoAdattato(P_sf2->bt_annullaConfig,
                            QString::fromStdString(TestoLingua("Reset Totale(default)", "Full Reset (default)")));
    Scrivi(P_sf2->bt_tonpiu, {"Ottava +1", "Octave +1"});
    Scrivi(P_sf2->bt_preascoltacanale, {"Preascolta canale", "Preview channel"});
    Scrivi(P_sf2->bt_tonmeno, {"Ottava -1", "Octave -1"});
    Scrivi(Pulsanti->bt_opzioni, {"Opzioni Generali", "General Options"});
    Scrivi(Pulsanti->bt_sceltaStile, {"Arrangiamento...", "Arrangement..."});
    Scrivi(P_sf2->bt_famiglia, {"SF di famiglia...", "Family SF..."});
    Suggerimento(P_sf2->bt_famiglia,
                 TestoLingua("Assegna SF2 o SFZ di famiglia a tutti i canali attivi. Poi Salva e Applica.",
                             "Assign family SF2 or SFZ to all active channels, then Save and Apply."));
    Scrivi(Pulsanti->bt_apriCartellaMidi, {"Apri cartella del MIDI", "Open MIDI folder"});
    Scrivi(Pulsanti->bt_testiSync, {"Testi sincronizzati", "Synced lyrics"});
    Suggerimento(Pulsanti->bt_testiSync,
                 TestoLingua("Mostra o nasconde, al posto della griglia dei canali, i testi del MIDI riga per riga, "
                             "sincronizzati con il preascolto.",
                             "Shows or hides, in place of the channel grid, the MIDI lyrics line by line, in sync with "
                             "the preview."));
    Scrivi(Pulsanti->bt_regoleAudio, {"Regole audio...", "Audio rules..."});
    Suggerimento(
        Pulsanti->bt_regoleAudio,
        TestoLingua("Scegli le correzioni per famiglia, le singole regole di volume, eco e raddoppi.\nVale per "
                    "questo brano se nelle Opzioni e' spuntato \"solo questo brano\", altrimenti per tutti.",
                    "Choose family corrections, individual volume rules, echoes and doublings.\nApplies to "
                    "this song only if \"this song only\" is checked in Options, otherwise to all."));
    Scrivi(Pulsanti->bt_esportaMidi, {"Esporta MIDI corretto", "Export corrected MIDI"});
    const std::vector<std::string> intestazioni = GrigliaCanaliIniziale().Righe[0];
    // A header the column's width cuts short is told whole by its hint, as every cell is.
    for (int c = 0; c < P_sf2->sg_canaliConfig->columnCount() && c < static_cast<int>(intestazioni.size()); ++c) {
        auto* cella = new QTableWidgetItem(QString::fromStdString(intestazioni[c]));
        cella->setToolTip(cella->text());
        P_sf2->sg_canaliConfig->setItem(0, c, cella);
    }
    Suono->AggiornaValoriTrackbar();

    PassoCambioLingua = "combo riverbero";
    ComboRiverberoNellaLingua();
    if (riverbero >= 0 && riverbero < Suono->cb_riverberoIR->count()) Suono->cb_riverberoIR->setCurrentIndex(riverbero);
    PassoCambioLingua = "combo configurazione";
    Impostazioni->AggiornaComboBoxConfig();
    PassoCambioLingua = "testi layout";
    AggiornaTestiLayout();
    PassoCambioLingua = "form opzioni";
    if (F_opzioni) F_opzioni->AggiornaTestiForm();
    AiutoMenu->setText(QString::fromStdString(GetLocString("rsMenuAiuto")));
    Menu->AggiornaTestiMenuPrincipale();
    Layout->RitraduciStatoPronto();
}

void TFbrevinto::ComboRiverberoNellaLingua() {
    const bool en = GetLanguage() == langEN;
    const TVociRiverbero voci = PopolaComboBoxIR();
    Suono->ListaIR.clear();
    Suono->cb_riverberoIR->clear();
    for (size_t i = 0; i < voci.Voci.size(); ++i) {
        Suono->ListaIR.push_back(voci.NomiFile[i].empty() ? "" : CartellaRisposteImpulso() + "/" + voci.NomiFile[i]);
        std::string voce;
        if (i == 0) voce = en ? "No Reverb Sf2 IR" : "Nessun Reverbero Sf2 IR";
        else if (i == 1) voce = en ? "Algorithmic Reverb" : "Reverbero Algoritmico";
        else
            voce = VoceIR(Suono->ListaIR[i], en);
        Suono->cb_riverberoIR->addItem(QString::fromStdString(voce).toUpper());
    }
}

void TFbrevinto::AggiornaTestiLayout() {
    if (!Layout->LayoutApplicato) return;
    Layout->Label2->setText(QStringLiteral("Brevinto"));
    Scrivi(Layout->LabelSottotitolo,
           {"Converti, ascolta e rifinisci il tuo brano", "Convert, preview and refine your song"});
    const TDidascalia titoli[] = {{"File sorgente", "Source files"},
                                  {"Configurazione", "Configuration"},
                                  {"Regolazioni audio", "Audio adjustments"},
                                  {"Qualità di rendering", "Rendering quality"},
                                  {"Canali da silenziare", "Channels to mute"}};
    for (size_t i = 0; i < Layout->TitoliSezione.size(); ++i) Scrivi(Layout->TitoliSezione[i], titoli[i]);
    Scrivi(Label1, {"File MIDI / KAR", "MIDI / KAR file"});
    Scrivi(Label3, {"SoundFont", "SoundFont"});
    Scrivi(Layout->Label11, {"Versione brano", "Song version"});
    Scrivi(Layout->Label9, {"Riverbero", "Reverb"});
    Scrivi(Layout->Label4, {"Tonalità", "Pitch"});
    Scrivi(Layout->Label7, {"Intensità drum", "Drum intensity"});
    Scrivi(Layout->Label6, {"Volume generale", "Overall volume"});
    Scrivi(Layout->Label5, {"Primo canale", "1st channel"});
    Scrivi(Layout->Label8, {"Secondo canale", "2nd channel"});
    Suono->RadioGroupMotore->setTitle(QString());
    const QString suggerimento =
        QString::fromLatin1(GetLanguage() == langEN ? kSuggerimentoVolumeEn : kSuggerimentoVolumeIt);
    for (QWidget* w : std::initializer_list<QWidget*>{Suono->tb_volume, Layout->Label6, Suono->lvol})
        w->setToolTip(suggerimento);
}
