#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/processo.h"

// A short song for the AI tools' tests: each word spoken alone by espeak-ng, cut to its sound
// and laid in the middle of the stereo field at a known time, over chords panned left and a
// bass line panned right rendered by fluidsynth.

// The script: writes mix.wav, voce.wav (the voice alone), base.wav (the rest alone) and the
// words' start times (tempi.txt).
inline constexpr const char* kScriptCanzoneParlata = R"(import array, os, subprocess, sys, wave
import mido
out, righe = sys.argv[1], sys.argv[2].split("\n")
R = 22050
def leggi(p):
    with wave.open(p) as w:
        return w.getnchannels(), array.array("h", w.readframes(w.getnframes()))
voce, tempi, t = array.array("h"), [], 1.0
for riga in righe:
    for parola in riga.split():
        p = os.path.join(out, "parola.wav")
        subprocess.run(["/usr/bin/espeak-ng", "-v", "en-us", "-s", "150", "-w", p, parola], check=True)
        _, c = leggi(p)
        forti = [i for i, v in enumerate(c) if abs(v) > 60]
        c = c[forti[0]:forti[-1] + 1]
        da = int(t * R)
        voce.extend([0] * (da - len(voce)))
        voce.extend(c)
        tempi.append(da / R)
        t = len(voce) / R + 0.12
    t += 0.5
durata = len(voce) / R + 1.0
m = mido.MidiFile(ticks_per_beat=480)
tr = mido.MidiTrack(); m.tracks.append(tr)
tr += [mido.Message("program_change", channel=0, program=0), mido.Message("control_change", channel=0, control=10, value=0),
       mido.Message("program_change", channel=1, program=33), mido.Message("control_change", channel=1, control=10, value=127)]
accordi = [(60, 64, 67), (55, 59, 62), (57, 60, 64), (53, 57, 60)]
for k in range(int(durata) + 1):
    a = accordi[k % 4]
    tr += [mido.Message("note_on", channel=0, note=n, velocity=70, time=0) for n in a]
    tr.append(mido.Message("note_on", channel=1, note=a[0] - 24, velocity=90, time=0))
    tr += [mido.Message("note_off", channel=0, note=n, velocity=0, time=960 if i == 0 else 0) for i, n in enumerate(a)]
    tr.append(mido.Message("note_off", channel=1, note=a[0] - 24, velocity=0, time=0))
m.save(os.path.join(out, "base.mid"))
subprocess.run(["/usr/bin/fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-g", "0.8", "-r", str(R), "-F",
                os.path.join(out, "fluid.wav"), sys.argv[3], os.path.join(out, "base.mid")], check=True)
_, base = leggi(os.path.join(out, "fluid.wav"))
n = int(durata * R)
base = (base + array.array("h", bytes(4 * n)))[:2 * n]
voce = (voce + array.array("h", bytes(2 * n)))[:n]
def scrivi(nome, f):
    c = array.array("h", [max(-32768, min(32767, int(f(i)))) for i in range(2 * n)])
    with wave.open(os.path.join(out, nome), "wb") as w:
        w.setnchannels(2); w.setsampwidth(2); w.setframerate(R); w.writeframes(c.tobytes())
scrivi("base.wav", lambda i: 0.5 * base[i])
scrivi("voce.wav", lambda i: 0.7 * voce[i // 2])
scrivi("mix.wav", lambda i: 0.5 * base[i] + 0.7 * voce[i // 2])
open(os.path.join(out, "tempi.txt"), "w").write("\n".join("%.4f" % x for x in tempi) + "\n")
)";


// Makes the song in the folder from lines of words (one per line) with the SoundFont; "" when
// it worked, else what the script said.
inline std::string CreaCanzoneParlata(const std::string& cartella, const std::string& testo, const std::string& sf2) {
    std::filesystem::create_directories(cartella);
    std::ofstream(cartella + "/crea.py") << kScriptCanzoneParlata;
    const platform::RisultatoProgramma r =
        platform::EseguiProgramma("/usr/bin/python3", {cartella + "/crea.py", cartella, testo, sf2});
    return r.codiceUscita == 0 ? std::string() : r.uscita + r.errori;
}
