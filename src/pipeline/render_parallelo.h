#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pipeline/crea_file_audio.h"

// The second half of engines 1 and 2 of "Crea File Audio": the prepared channels rendered
// by as many outside renderers at once as the machine has processors, each channel to its
// own stem; a stem that comes out missing, empty or (SFZ) silent gets one recovery or one
// retry and is otherwise left out of the mix and named. The pool is a polling loop on the
// GUI thread; only the renderers run side by side.

struct TLavoroCreaFile;

// Renderers at once: the processors, at least 1, at most the channels to render.
int32_t SlotRenderCanali(int32_t core, int32_t canali);

// The gain on the renderer's command line: 0.4 x the channel gain as "0.0###".
std::string TestoGuadagnoRender(double guadagno);

// fluidsynth's arguments for one channel: a fast render of the MIDI into the stem at
// 48000 Hz with one synthesis core, all samples loaded, the gain, reverb and chorus.
std::vector<std::string> ArgomentiFluidsynthCanale(const std::string& stem, const std::string& testoGuadagno,
                                                   bool riverbero, const std::string& opzioneChorus,
                                                   const std::string& banco, const std::string& midi);

// sfizz_render's arguments for one channel (the gain is applied to the stem afterwards).
std::vector<std::string> ArgomentiSfizzCanale(const std::string& banco, const std::string& midi,
                                              const std::string& stem);

// Renders l.Canali into l.Stem (accepted stems, in order of completion), names the failed
// channels in l.CanaliMancanti and sets l.CanaliPrevisti and l.FineRenderMs. Completato when
// the mix shall follow; Annullato on cancel, with every channel MIDI and refused stem gone
// and "Conversione annullata." in the status line.
TEsitoCreaFile RenderCanaliParallelo(TLavoroCreaFile& l);
