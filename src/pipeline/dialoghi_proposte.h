#pragma once
#include <string>
#include <vector>

// The two modal dialogs of the audio-rule proposals, behind an interface so that the
// proposals run the same with the window's dialogs or with scripted answers. Until a window
// layer installs its own, both are answered as if the user closed them (rejected).

// One rule offered by the preview proposal: its letter and the caption of its check box.
struct TVoceRegolaPreascolto {
    char Lettera = 0;
    std::string Testo;
};

class DialoghiProposte {
public:
    virtual ~DialoghiProposte() = default;
    // The proposal from the MIDI file, one memo line each; true when closed with Accept.
    virtual bool RegoleBrano(const std::vector<std::string>& righe) = 0;
    // The proposal from the preview, each rule a ticked box; the letters still ticked when
    // closed with Accept (in the order given), "" for any other close.
    virtual std::string RegolePreascolto(const std::vector<TVoceRegolaPreascolto>& voci) = 0;
};

DialoghiProposte& DialoghiProposteAttivi();

// Installs the dialogs to use (nullptr goes back to the unattended answers). The caller
// keeps ownership.
void ImpostaDialoghiProposte(DialoghiProposte* dialoghi);
