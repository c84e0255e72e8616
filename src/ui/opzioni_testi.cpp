#include "ui/opzioni_testi.h"

namespace {

const TTestiControlloOpzioni kTesti[] = {
    {"CB_Riverbero", "Riverbero a convoluzione", "Convolution reverb", "Ambiente realistico con risposte impulsive",
     "Realistic room with impulse responses",
     "Interruttore generale del riverbero a convoluzione (impulse response reali,\nscelti nel menu a tendina "
     "principale). Se disattivato il riverbero non\nviene applicato anche se nel menu principale e' selezionato un "
     "IR, che\npero' resta scelto (non serve riselezionarlo se poi riattivi qui).",
     "General switch of the convolution reverb (real impulse responses, chosen in the main drop-down menu). If off, "
     "no reverb is applied even if an IR is selected in the main menu; the IR stays chosen, so you do not need to "
     "select it again."},
    {"CB_Chorus", "Chorus FluidSynth", "FluidSynth chorus", nullptr, nullptr,
     "Effetto chorus del motore FluidSynth (arricchisce/allarga il suono\nraddoppiando leggermente e modulando le "
     "voci). Disattivalo se preferisci\nun suono piu' secco e diretto, specialmente su strumenti solisti.",
     "FluidSynth chorus effect (enriches/widens the sound by slightly doubling and modulating the voices). Turn it "
     "off if you prefer a drier, more direct sound, especially on solo instruments."},
    {"LB_TitoloSogliaMolla", "Soglia caduta massima", "Maximum drop threshold", nullptr, nullptr, nullptr, nullptr},
    {"TB_SogliaMolla", nullptr, nullptr, nullptr, nullptr,
     "Calo di velocity massimo tollerato tra una nota di pianoforte e la\nprecedente prima che intervenga il "
     "correttivo. Valori BASSI (es. 5-10):\nl'intervento e' quasi sempre attivo, suono piu' uniforme ma meno "
     "dinamico.\nValori ALTI (es. 25-40): interviene solo sui salti piu' bruschi, lasciando\npiu' contrasto naturale "
     "ma rischiando di far riemergere l'effetto molla\nsugli accordi piu' accentati. 0 = interviene su qualsiasi "
     "calo di volume.",
     "Maximum velocity drop tolerated between a piano note and the previous one before the correction acts. LOW "
     "values (e.g. 5-10): it acts almost always, a more even but less dynamic sound. HIGH values (e.g. 25-40): it "
     "acts only on the sharpest jumps, keeping more natural contrast but risking the spring effect on the most "
     "accented chords. 0 = acts on any drop in volume."},
    {"CB_AntiMolla", "Ammorbidisci gli accenti del pianoforte", "Soften piano accents", "Riduce l'effetto \"molla\"",
     "Reduces the \"spring\" effect",
     "Solo sul pianoforte: se una nota scende improvvisamente di volume rispetto\na quella subito precedente (es. "
     "dopo un accordo accentato), la \"solleva\"\ninvece di lasciarla crollare di colpo (l'\"effetto molla\"). Non "
     "tocca i\ncrescendo o le note piu' forti. Regola l'intervento con la soglia sotto.",
     "Piano only: if a note suddenly drops in volume compared with the one just before (e.g. after an accented "
     "chord), it is lifted instead of collapsing (the \"spring effect\"). It does not touch crescendos or louder "
     "notes. Adjust the intervention with the threshold below."},
    {"CB_RespiroFiati", "Respiro dei fiati", "Wind instrument breath",
     "Soffio, vibrato naturale, legato e scoop su sax, ottoni, ance e flauti",
     "Breath, natural vibrato, legato and scoop on sax, brass, reeds and flutes",
     "Sax, ottoni singoli, ance e flauti: ogni nota parte un po' piu' piano e\ncresce (soffio), le note lunghe hanno "
     "un vibrato naturale fatto solo con il\npitch bend (mai la rotella), poi scoop e caduta a inizio/fine frase e "
     "legato\ntra note vicine. Non tocca i canali che hanno gia' pitch bend o rotella nel file.",
     "Sax, single brass, reeds and flutes: every note starts a little softer and grows (breath), long notes get a "
     "natural vibrato made only with pitch bend (never the wheel), then scoop and fall at the start/end of phrases "
     "and legato between close notes. It does not touch channels that already have pitch bend or wheel in the "
     "file."},
    {"CB_Raddoppio", "Raddoppio degli strumenti d'insieme", "Ensemble instrument doubling",
     "Copia scordata e spostata nel panorama per archi, organi, sax, pad...",
     "Detuned, panned copy for strings, organs, sax, pads...",
     "Organi, fisarmonica, chitarre, violino, archi, cori, ottoni, sax e pad:\nogni parte riceve una copia "
     "leggermente scordata, piu' bassa di volume e\nspostata sul lato opposto del panorama stereo. Batteria, bassi e "
     "pianoforti\nnon vengono raddoppiati.",
     "Organs, accordion, guitars, violin, strings, choirs, brass, sax and pads: each part gets a slightly detuned "
     "copy, lower in volume and moved to the opposite side of the stereo field. Drums, basses and pianos are not "
     "doubled."},
    {"CB_CoriInArchi", "Trasforma cori in archi", "Turn choirs into strings",
     "Sostituisce i cori sintetici con String Ensemble", "Replaces the synthetic choirs with String Ensemble",
     "Sostituisce i cori sintetici (Choir Aahs, Voice Oohs, Synth Voice)\ncon gli archi (String Ensemble 1). Vale con "
     "tutti i motori, nel\npreascolto e nella creazione del file. Con \"Raddoppio\" attivo gli\narchi ottenuti "
     "vengono raddoppiati come gli altri.",
     "Replaces the synthetic choirs (Choir Aahs, Voice Oohs, Synth Voice) with strings (String Ensemble 1). Works "
     "with all engines, in the preview and when creating the file. With \"Doubling\" on, the resulting strings are "
     "doubled like the others."},
    {"BT_CorrFamiglie", "Regole audio...", "Audio rules...", nullptr, nullptr,
     "Sceglie quali famiglie di strumenti ricevono le correzioni automatiche\n(legato, vibrato, espressione, "
     "code...) e cosa fare delle copie in eco dei fiati.",
     "Opens the Audio rules: which instrument families get the automatic corrections (legato, vibrato, expression, "
     "tails...), the volume rules, and what to do with the echo copies of winds and with doubled parts."},
    {"CB_IntonaSfz", "Intona i banchi SoundFont SFZ", "Tune SFZ SoundFonts",
     "Misura e compensa la risposta intonativa dei banchi SFZ", "Measures and compensates the tuning response of SFZ banks",
     "Misura e compensa i banchi SFZ la prima volta che vengono usati.\nI file SoundFont originali non vengono "
     "modificati.",
     "Measures and compensates SFZ banks the first time they are used.\nOriginal SoundFont files are never "
     "changed."},
    {"CB_CorrezioneArmonica", "Correggi su armonia", "Correct against harmony",
     "Sposta solo le note che soddisfano i criteri di conflitto armonico",
     "Moves only notes that meet the harmonic-conflict criteria",
     "Sposta di un semitono le note che soddisfano i criteri di conflitto armonico.\nLavora su copie temporanee del "
     "MIDI; l'originale non viene modificato.",
     "Moves notes that meet the harmonic-conflict criteria by a semitone.\nWorks on temporary MIDI copies; the "
     "original MIDI is never changed."},
    {"CB_CalibraSfz", "Calibra i livelli dei banchi SFZ", "Calibrate SFZ bank levels",
     "Porta ogni banco SFZ (idx2) al livello di riferimento, prima di Q",
     "Brings each SFZ bank (idx2) to the reference level, before Q",
     "Misura una volta ogni banco SFZ con una frase di prova (in cache) e ne allinea il livello alla tabella di "
     "riferimento.\nUsata col motore SFZ (idx2) quando la regola Q e' attiva.",
     "Measures each SFZ bank once with a test phrase (cached) and aligns its level to the reference table.\nUsed "
     "with the SFZ engine (idx2) when rule Q is active."},
    {"CB_AttaccoSfz", "Accorcia l'attacco dei campioni SFZ", "Shorten the attack of SFZ samples",
     "Corni e sax SFZ: salta la parte morbida iniziale, per note corte piu' nitide",
     "SFZ horns and sax: skips the soft start, for crisper short notes",
     "Alcuni banchi SFZ (per esempio i corni) usano campioni di legato che partono piano e salgono in circa 0,3 s: "
     "le note corte suonano deboli. Al primo uso si crea in cache una copia con la parte morbida iniziale saltata; i "
     "banchi che hanno gia' un attacco netto non vengono toccati. I file originali non vengono modificati.\nVale col "
     "motore SFZ (idx2).",
     "Some SFZ banks (for example horns) use legato samples that start softly and rise in about 0.3 s: short notes "
     "sound weak. On first use a copy with the soft start skipped is created in the cache; banks that already have "
     "a sharp attack stay untouched. Original files are never changed.\nWorks with the SFZ engine (idx2)."},
    {"LB_FamiglieSf", "SoundFont per famiglia di strumenti", "SoundFont by instrument family",
     "Configura librerie diverse per categoria", "Set different libraries per category", nullptr, nullptr},
    {"BT_SfFamiglie", "Configura ", "Configure ", nullptr, nullptr,
     "Assegna un SoundFont (.sf2/.sfz) a ogni famiglia GM (pianoforte, chitarra,\nbasso, archi, batteria...). "
     "Caricando un MIDI, i canali della griglia\nrimasti senza SoundFont ricevono in automatico quello della loro "
     "famiglia.\nLe scelte manuali (o salvate nel file del brano) non vengono mai toccate.",
     "Assigns a SoundFont (.sf2/.sfz) to every GM family (piano, guitar, bass, strings, drums...). When a MIDI is "
     "loaded, the grid channels left without a SoundFont automatically get the one of their family. Manual choices "
     "(or those saved in the song file) are never touched."},
    {"BT_CalibraTutti", "Calibra tutti i banchi SFZ...", "Calibrate all SFZ banks...", nullptr, nullptr,
     "Misura in anticipo tutti i banchi .sfz di una cartella (quelli non ancora calibrati), in parallelo.\nPoi i "
     "preascolti e gli export partono senza attesa per la calibrazione dei banchi.\nSi puo' fare una volta sola: il "
     "risultato resta in cache finche' i file non cambiano.",
     "Measures in advance all the .sfz banks of a folder (the ones not yet calibrated), in parallel. Then previews "
     "and exports start without waiting for the bank calibration. You only need to do it once: the result stays in "
     "the cache until the files change."},
    {"CB_StereoWiden", "Allarga la stereofonia", "Widen the stereo image", nullptr, nullptr,
     "Amplifica le differenze tra canale sinistro e destro per dare piu'\nampiezza/spazialita' al mix finale. "
     "Effetto piu' aggressivo degli altri:\na intensita' alte puo' risultare innaturale e, se il file viene "
     "poi\nriprodotto in mono (es. altoparlante singolo), alcune frequenze possono\nattenuarsi o cancellarsi. "
     "Disattivato di default: provalo con \"Applica e\nAscolta\" prima di esportare il file definitivo.",
     "Amplifies the differences between left and right channel to give the final mix more width/space. A more "
     "aggressive effect than the others: at high intensity it can sound unnatural and, if the file is played in "
     "mono (e.g. a single speaker), some frequencies can fade or cancel. Off by default: try it with \"Apply and "
     "Listen\" before exporting the final file."},
    {"TB_StereoWiden", nullptr, nullptr, nullptr, nullptr,
     "Intensita' dell'allargamento stereo. 1.00 = nessuna modifica. Valori\nBASSI (es. 1.20-1.50): allargamento "
     "leggero, difficilmente percepibile\ncome artefatto. Valori ALTI (es. 2.00-3.00): effetto molto marcato, "
     "con\nmaggior rischio di suono innaturale o di problemi in riproduzione mono.",
     "Intensity of the stereo widening. 1.00 = no change. LOW values (e.g. 1.20-1.50): light widening, hardly "
     "perceivable as an artifact. HIGH values (e.g. 2.00-3.00): very marked effect, with a greater risk of "
     "unnatural sound or mono playback problems."},
    {"CB_BassBoost", "Boost bassi", "Bass boost", nullptr, nullptr,
     "Alza il volume delle frequenze basse (filtro shelving, come il controllo\n\"bassi\" di un equalizzatore). "
     "Utile per dare piu' corpo/pienezza al mix,\nma con valori alti puo' rendere il suono \"boomy\"/impastato o far "
     "distorcere\nil limiter se e' attivo il mastering leggero.",
     "Raises the volume of low frequencies (shelving filter, like the \"bass\" control of an equalizer). Useful to "
     "give the mix more body/fullness, but at high values it can make the sound boomy/muddy or make the limiter "
     "distort if light mastering is on."},
    {"TB_BassBoost", nullptr, nullptr, nullptr, nullptr,
     "Guadagno bassi in dB. Valori BASSI (es. 2-4 dB): rinforzo leggero, quasi\ntrasparente. Valori ALTI (es. 8-12 "
     "dB): effetto molto marcato, rischio\ndi suono ovattato/impastato e di far intervenire spesso il limiter.",
     "Bass gain in dB. LOW values (e.g. 2-4 dB): light, almost transparent reinforcement. HIGH values (e.g. 8-12 "
     "dB): very marked effect, risk of a muffled/muddy sound and of the limiter acting often."},
    {"CB_TrebleBoost", "Boost acuti", "Treble boost", nullptr, nullptr,
     "Alza il volume delle frequenze acute (filtro shelving, come il controllo\n\"acuti\" di un equalizzatore). "
     "Utile per dare piu' brillantezza/definizione,\nma con valori alti puo' rendere il suono tagliente/sibilante, "
     "specialmente\nsu percussioni e ottoni.",
     "Raises the volume of high frequencies (shelving filter, like the \"treble\" control of an equalizer). Useful "
     "to give more brightness/definition, but at high values it can make the sound harsh/sibilant, especially on "
     "percussion and brass."},
    {"TB_TrebleBoost", nullptr, nullptr, nullptr, nullptr,
     "Guadagno acuti in dB. Valori BASSI (es. 2-4 dB): rinforzo leggero.\nValori ALTI (es. 8-12 dB): effetto "
     "marcato, rischio di suono tagliente\no sibilante, specialmente con umanizzazione/riverbero attivi.",
     "Treble gain in dB. LOW values (e.g. 2-4 dB): light reinforcement. HIGH values (e.g. 8-12 dB): marked effect, "
     "risk of a harsh or sibilant sound, especially with humanization/reverb on."},
    {"CB_Valvola", "Calore a valvola", "Tube warmth", "Saturazione morbida che scalda il timbro",
     "Soft saturation that warms the tone",
     "Saturazione \"a valvola\": aggiunge al mix solo la parte non lineare del\nsuono (armoniche pari e dispari), "
     "per un timbro piu' caldo e pieno.\nNon cambia il volume dei segnali piccoli. Lavora sul mix intero, prima "
     "di\nboost, riverbero e limiter. Allunga un po' il tempo di mixaggio.",
     "Tube-style saturation: adds to the mix only the non-linear part of the sound (even and odd harmonics) for a "
     "warmer, fuller tone. It does not change the volume of small signals. Works on the whole mix, before boost, "
     "reverb and limiter. Slightly lengthens mixing time."},
    {"CB_BassiMulti", "Bassi multibanda", "Multiband bass",
     "Bassi pieni anche su casse piccole (in contrasto con Boost bassi)",
     "Full bass even on small speakers (conflicts with Bass boost)",
     "Tratta a parte la banda sotto 120 Hz (mono, compressa) e le aggiunge\nle armoniche, cosi' il basso si sente "
     "anche su casse piccole e cuffiette.\nIn contrasto con \"Boost bassi\": attivandone uno si disattiva "
     "l'altro.\nAllunga un po' il tempo di mixaggio.",
     "Treats the band below 120 Hz separately (mono, compressed) and adds harmonics to it, so the bass is audible "
     "on small speakers and earphones. It conflicts with \"Bass boost\": turning one on turns the other off. "
     "Slightly lengthens mixing time."},
    {"CB_Mastering", "Mastering leggero", "Light mastering", "Limiter permissivo sui picchi",
     "Permissive peak limiter",
     "Aggiunge un limiter finale sul mixdown per contenere solo i picchi che\nsforano davvero, con attacco lento e "
     "senza sidechain (asc disattivato):\nnon \"respira\" dietro ogni nota accentata, quindi non dovrebbe "
     "appiattire\nil suono. Disattivalo se senti comunque il mix perdere dinamica/punch.",
     "Adds a final limiter on the mixdown that only contains the peaks that really overshoot, with a slow attack "
     "and no sidechain: it does not \"breathe\" behind every accented note, so it should not flatten the sound. Turn "
     "it off if you still feel the mix losing dynamics/punch."},
    {"CB_SoloBrano", "Usa queste opzioni solo per il brano attualmente caricato",
     "Use these options only for the currently loaded song", "Altrimenti valgono come predefinite per tutti i brani",
     "Otherwise they apply as defaults to all songs",
     "Se attivo, \"Salva\"/\"Applica e Ascolta\" scrivono queste opzioni SOLO nel\nfile di questo brano (accanto al "
     "MIDI), senza toccare il default globale\nusato da tutti gli altri brani. Se disattivi questo checkbox, il "
     "brano\ntorna a usare il default globale (l'eventuale override viene rimosso).",
     "If on, \"Save\"/\"Apply and Listen\" write these options ONLY in this song's file (next to the MIDI), without "
     "touching the global default used by all the other songs. If you turn this checkbox off, the song goes back to "
     "the global default (any override is removed)."},
    {"BT_AscoltaOpzioni", "Applica e Ascolta", "Apply and Listen", nullptr, nullptr,
     "Salva queste opzioni e avvia subito un preascolto (il canale selezionato\nnella griglia, o l'intero brano se "
     "nessuno e' selezionato), cosi' puoi\nconfrontare rapidamente l'effetto di ogni toggle senza esportare il "
     "file.",
     "Saves these options and immediately starts a preview (the channel selected in the grid, or the whole song if "
     "none is selected), so you can quickly compare the effect of every toggle without exporting the file."},
    {"BT_ChiudiOpzioni", "Chiudi", "Close", nullptr, nullptr, nullptr, nullptr},
    {"BT_SalvaOpzioni", "Salva", "Save", nullptr, nullptr, nullptr, nullptr},
    {"LB_TitoloOpzioni", "Personalizza il risultato audio", "Customize the audio result",
     nullptr, nullptr, nullptr, nullptr},
    {"LB_SottotitoloOpzioni", "Attiva gli effetti e regola i parametri che vuoi applicare.",
     "Turn on the effects and adjust the parameters you want to apply.", nullptr, nullptr, nullptr, nullptr},
    {"LB_Scheda1", "MIDI e ambiente", "MIDI and environment", nullptr, nullptr, nullptr, nullptr},
    {"LB_Scheda2", "Strumenti", "Instruments", nullptr, nullptr, nullptr, nullptr},
    {"LB_Scheda3", "Mastering", "Mastering", nullptr, nullptr, nullptr, nullptr},
    {"LB_Scheda4", "Ambito di applicazione", "Scope", nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

std::span<const TTestiControlloOpzioni> TestiControlliOpzioni() { return kTesti; }
