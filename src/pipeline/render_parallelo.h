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
struct TModoPreascoltoCanali;

// Renderers at once: the processors, at least 1, at most the channels to render.
int32_t SlotRenderCanali(int32_t core, int32_t canali);

// The order the pool starts the channels of l.Canali in (indexes into it): the channels that
// can be expected to render longest first, so that no long render starts last and holds the
// phase open alone. When every channel renders a SoundFont 2 bank, by how long the voices of
// its notes sound in its preset (SecondiVociSF2; drums in bank 128); otherwise programs with
// long releases (ensembles, pads) lead, then the higher mean polyphony. Ties keep the list
// order.
std::vector<size_t> OrdineAvvioCanali(const TLavoroCreaFile& l);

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

// The studio preview's status while its renderers run: "Preascolto: <fatti>/<totale>
// completati, rendering canali 10, 1, 2 +2" with the busy slots' channels (1-based, in slot
// order, three at most, then " +" and how many more), or "Preascolto: <fatti>/<totale>
// canali completati" when no slot is busy; in English with inglese.
std::string TestoRenderPreascolto(int32_t fatti, int32_t totale, const std::vector<int32_t>& canaliInCorso,
                                  bool inglese);

// The channels the mix expects: every channel of the list and every one that could not even
// be prepared, a muted drum channel (only the balancing's level reference) aside.
int32_t CanaliPrevistiNelMix(const TLavoroCreaFile& l);

// Renders l.Canali into l.Stem (accepted stems, in order of completion), names the failed
// channels in l.CanaliMancanti and sets l.CanaliPrevisti and l.FineRenderMs. Completato when
// the mix shall follow, which concludes the ensemble diagnosis left running in l.Insieme;
// Annullato on cancel, with every channel MIDI and refused stem gone and "Conversione
// annullata." in the status line.
// With preascolto the studio preview's rules apply (modo_preascolto.h): the pool ends after
// the renders, leaving the balancing, the drum exclusion, the expected count and, on a
// cancel or not, every file of the channel list to the preview job.
TEsitoCreaFile RenderCanaliParallelo(TLavoroCreaFile& l, TModoPreascoltoCanali* preascolto = nullptr);
