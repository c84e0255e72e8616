#include "pipeline/dialoghi_proposte.h"

namespace {

class DialoghiProposteSenzaUtente final : public DialoghiProposte {
public:
    bool RegoleBrano(const std::vector<std::string>&) override { return false; }
    std::string RegolePreascolto(const std::vector<TVoceRegolaPreascolto>&) override { return {}; }
};

DialoghiProposteSenzaUtente senzaUtente;
DialoghiProposte* attivi = &senzaUtente;

}  // namespace

DialoghiProposte& DialoghiProposteAttivi() { return *attivi; }

void ImpostaDialoghiProposte(DialoghiProposte* dialoghi) { attivi = dialoghi != nullptr ? dialoghi : &senzaUtente; }
