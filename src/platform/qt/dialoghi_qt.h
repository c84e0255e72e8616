#pragma once
#include "platform/dialoghi.h"

namespace platform {

// The dialogs of the widget set: message boxes, questions, file and folder choosers and
// input boxes, over the active window. Installed at start for the program's whole run.
class DialoghiQt final : public Dialoghi {
public:
    RispostaMessaggio Messaggio(const std::string& titolo, const std::string& testo, TipoMessaggio tipo,
                                PulsantiMessaggio pulsanti) override;
    RispostaMessaggio MessaggioConPulsanti(const std::string& titolo, const std::string& testo, TipoMessaggio tipo,
                                           const std::string& si, const std::string& no,
                                           const std::string& annulla) override;
    std::optional<std::string> ApriFile(const std::string& titolo, const std::string& cartellaIniziale,
                                        const std::vector<FiltroFile>& filtri) override;
    std::optional<std::string> SalvaFile(const std::string& titolo, const std::string& cartellaIniziale,
                                         const std::string& nomeProposto,
                                         const std::vector<FiltroFile>& filtri) override;
    std::optional<std::string> ScegliCartella(const std::string& titolo, const std::string& cartellaIniziale) override;
    std::optional<std::string> ChiediTesto(const std::string& titolo, const std::string& domanda,
                                           const std::string& valoreIniziale) override;
    std::optional<FontScelto> ScegliFont(const std::string& titolo, const FontScelto& iniziale) override;
};

}  // namespace platform
