#pragma once

// The mixer's switches and the render check's record of channels recovered with the
// SoundFont back to the program's start. Tests call it between cases.
void ReimpostaStatoAudio();
