/*
 * Reads the window's controls into one TControlliFirma value and changes nothing in the window.
 * The helpers look a widget up by object name and give an empty optional when it is missing, so an
 * absent control stays distinct from one at zero. The engine index, the grid texts and the impulse
 * response come from Suono and P_sf2 instead of the widgets.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QTableWidget>

#include "ui/brevinto.h"
#include "ui/brevinto/pannello_canali.h"

namespace {

// findChild matches the class as well as the name, at any depth, so a widget of another type under
// the same name gives null.
template <typename T>
T* Controllo(const QWidget* finestra, const char* nome) {
    return finestra->findChild<T*>(QString::fromLatin1(nome));
}

// A combo with nothing selected still gives a value, with index -1; nullopt means there is no
// combo.
std::optional<TComboFirma> Combo(const QWidget* finestra, const char* nome) {
    const QComboBox* combo = Controllo<QComboBox>(finestra, nome);
    if (combo == nullptr) return std::nullopt;
    return TComboFirma{combo->currentIndex(), combo->currentText().toStdString()};
}

std::optional<int32_t> Barra(const QWidget* finestra, const char* nome) {
    const QSlider* barra = Controllo<QSlider>(finestra, nome);
    if (barra == nullptr) return std::nullopt;
    return barra->value();
}

}  // namespace

// Every control is looked up by its name, so the list does not depend on the order in which
// the window made its children, and controls added later are read as soon as they exist.
TControlliFirma TFbrevinto::ControlliFirma() const {
    TControlliFirma c;
    if (const auto* campo = Controllo<platform::CampoFile>(this, "f_midikar")) c.f_midikar = campo->FileName();
    if (const auto* campo = Controllo<platform::CampoFile>(this, "f_sf2")) c.f_sf2 = campo->FileName();
    c.cb_configsf2 = Combo(this, "cb_configsf2");
    c.cb_riverberoIR = Combo(this, "cb_riverberoIR");
    c.tb_tonalita = Barra(this, "tb_tonalita");
    c.tb_drumintens = Barra(this, "tb_drumintens");
    c.tb_volume = Barra(this, "tb_volume");
    c.cb_drumkit = Combo(this, "cb_drumkit");
    if (const auto* casella = Controllo<QCheckBox>(this, "cb_riverbatt")) c.cb_riverbatt = casella->isChecked();
    c.tb_chmute = Barra(this, "tb_chmute");
    c.tb_chmute2ch = Barra(this, "tb_chmute2ch");
    if (Controllo<QWidget>(this, "RadioGroupMotore") != nullptr) c.RadioGroupMotore = Suono->IndiceMotore();
    c.cb_finestra = Combo(this, "cb_finestra");
    if (Controllo<QTableWidget>(this, "sg_canaliConfig") != nullptr) c.sg_canaliConfig = P_sf2->TestiGriglia();
    c.tb_volcanale = Barra(this, "tb_volcanale");
    // Indexes 0 and 1 give no response here: with five items in ListaIR, indexes 2 to 4 are
    // copied.
    if (c.cb_riverberoIR && c.cb_riverberoIR->Indice >= 2 &&
        c.cb_riverberoIR->Indice < static_cast<int32_t>(Suono->ListaIR.size()))
        c.RispostaImpulso = Suono->ListaIR[static_cast<size_t>(c.cb_riverberoIR->Indice)];
    return c;
}
