#include "platform/dialoghi.h"

namespace platform {
namespace {

class DialoghiSenzaUtente final : public Dialoghi {
public:
    RispostaMessaggio Messaggio(const std::string&, const std::string&, TipoMessaggio,
                                PulsantiMessaggio pulsanti) override {
        switch (pulsanti) {
            case PulsantiMessaggio::pmOk: return RispostaMessaggio::rmOk;
            case PulsantiMessaggio::pmSiNo: return RispostaMessaggio::rmNo;
            case PulsantiMessaggio::pmOkAnnulla:
            case PulsantiMessaggio::pmSiNoAnnulla: return RispostaMessaggio::rmAnnulla;
        }
        return RispostaMessaggio::rmAnnulla;
    }
    std::optional<std::string> ApriFile(const std::string&, const std::string&,
                                        const std::vector<FiltroFile>&) override {
        return std::nullopt;
    }
    std::optional<std::string> SalvaFile(const std::string&, const std::string&, const std::string&,
                                         const std::vector<FiltroFile>&) override {
        return std::nullopt;
    }
    std::optional<std::string> ScegliCartella(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> ChiediTesto(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

DialoghiSenzaUtente senzaUtente;
Dialoghi* attivi = &senzaUtente;

}  // namespace

Dialoghi& DialoghiAttivi() { return *attivi; }

void ImpostaDialoghi(Dialoghi* dialoghi) { attivi = dialoghi != nullptr ? dialoghi : &senzaUtente; }

void MostraMessaggio(const std::string& testo, TipoMessaggio tipo, const std::string& titolo) {
    DialoghiAttivi().Messaggio(titolo, testo, tipo, PulsantiMessaggio::pmOk);
}

bool ChiediConferma(const std::string& testo, const std::string& titolo) {
    return DialoghiAttivi().Messaggio(titolo, testo, TipoMessaggio::tmConferma, PulsantiMessaggio::pmSiNo) ==
           RispostaMessaggio::rmSi;
}

}  // namespace platform
