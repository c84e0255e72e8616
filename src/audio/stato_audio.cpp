#include "audio/stato_audio.h"

#include "audio/stato_mixer.h"
#include "audio/verifica_render.h"

void ReimpostaStatoAudio() {
    ReimpostaStatoAudioMixer();
    CanaleRecuperatoSf2.fill(false);
}
