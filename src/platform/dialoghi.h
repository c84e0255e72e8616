#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Every message box, question, file or folder dialog and input box of the suite goes through
// this interface, so the same job code runs with real windows or with scripted answers.

enum class TipoMessaggio { tmInformazione, tmAvviso, tmErrore, tmConferma };
enum class PulsantiMessaggio { pmOk, pmOkAnnulla, pmSiNo, pmSiNoAnnulla };
enum class RispostaMessaggio { rmOk, rmSi, rmNo, rmAnnulla };

struct FiltroFile {
    std::string Descrizione;               // "File MIDI"
    std::vector<std::string> Estensioni;   // {"mid", "midi", "kar"}
};

// A font as the font dialog shows it: name, size in points, style bits (1 bold, 2 italic,
// 4 underline, 8 strike-out) and colour as 0x00BBGGRR.
struct FontScelto {
    std::string Nome;
    int32_t Misura = 32;
    int32_t Stile = 0;
    int32_t Colore = 0;
};

class Dialoghi {
public:
    virtual ~Dialoghi() = default;
    virtual RispostaMessaggio Messaggio(const std::string& titolo, const std::string& testo, TipoMessaggio tipo,
                                        PulsantiMessaggio pulsanti) = 0;
    virtual std::optional<std::string> ApriFile(const std::string& titolo, const std::string& cartellaIniziale,
                                                const std::vector<FiltroFile>& filtri) = 0;
    virtual std::optional<std::string> SalvaFile(const std::string& titolo, const std::string& cartellaIniziale,
                                                 const std::string& nomeProposto,
                                                 const std::vector<FiltroFile>& filtri) = 0;
    virtual std::optional<std::string> ScegliCartella(const std::string& titolo,
                                                      const std::string& cartellaIniziale) = 0;
    virtual std::optional<std::string> ChiediTesto(const std::string& titolo, const std::string& domanda,
                                                   const std::string& valoreIniziale) = 0;
    // A Yes/No/Cancel question whose three buttons carry the given captions, in that order.
    // Without a window layer of its own it is the plain Yes/No/Cancel question.
    virtual RispostaMessaggio MessaggioConPulsanti(const std::string& titolo, const std::string& testo, TipoMessaggio tipo,
                                                   const std::string& si, const std::string& no,
                                                   const std::string& annulla) {
        (void)si, (void)no, (void)annulla;
        return Messaggio(titolo, testo, tipo, PulsantiMessaggio::pmSiNoAnnulla);
    }
    // The font dialog, opened on the given font; nothing when the user cancels. Without a
    // window layer the dialog is cancelled.
    virtual std::optional<FontScelto> ScegliFont(const std::string& /*titolo*/, const FontScelto& /*iniziale*/) {
        return std::nullopt;
    }
};

// The dialogs in use. Until a window layer installs its own, every question is answered
// as if the user closed it: OK for messages, No or Cancel for questions, nothing chosen.
Dialoghi& DialoghiAttivi();

// Installs the dialogs to use (nullptr goes back to the unattended answers). The caller
// keeps ownership.
void ImpostaDialoghi(Dialoghi* dialoghi);

// A plain message with the single button OK.
void MostraMessaggio(const std::string& testo, TipoMessaggio tipo = TipoMessaggio::tmInformazione,
                     const std::string& titolo = "Tobrisa");

// A Yes/No question; true on Yes.
bool ChiediConferma(const std::string& testo, const std::string& titolo = "Tobrisa");

}  // namespace platform
