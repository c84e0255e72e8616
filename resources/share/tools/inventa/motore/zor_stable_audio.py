"""The generation program of the AI engine, started as

  stable-audio --model M --device DEV -p PROMPT --init-audio IN --init-noise-level N
               --duration SECONDS [--seed S] -o OUT

No generation model is included: the new arrangement is the init audio re-shaped by ffmpeg
(a pitch shift, an echo and a tone change chosen by the seed, mixed in by the noise level),
looped or cut to exactly SECONDS and written as 16-bit PCM at the init audio's rate.
Progress is printed as "NN%|".

ZOR_CUDA_GUASTA=1 makes a run on "cuda" fail (a developer hook for the fall-back to the
processor).
"""
import argparse
import random
import sys
import wave

import zor_motore

MODELLI = ("medium", "small-music")


def argomenti(riga):
    p = argparse.ArgumentParser(prog="stable-audio")
    p.add_argument("--model", required=True, choices=MODELLI)
    p.add_argument("--device", default="cpu")
    p.add_argument("-p", dest="prompt", default="")
    p.add_argument("--init-audio", required=True)
    p.add_argument("--init-noise-level", type=float, default=0.35)
    p.add_argument("--duration", type=float, required=True)
    p.add_argument("--seed", type=int, default=0)
    p.add_argument("-o", dest="uscita", required=True)
    return p.parse_args(riga)


def filtro(seme, livello, frequenza, campioni):
    """The re-shaping: the same seed and level give the same graph."""
    caso = random.Random(seme)
    fattore = 2.0 ** (caso.choice((-3, -2, 2, 3, 5)) / 12.0)
    eco = caso.randint(120, 420)
    tono = caso.choice((250, 800, 2500))
    guadagno = caso.choice((-6, 4, 6))
    livello = min(1.0, max(0.0, livello))
    return (
        "asplit=2[o][r];"
        "[r]asetrate=%d,aresample=%d,atempo=%.6f,aecho=0.8:0.6:%d:0.35,"
        "equalizer=f=%d:t=q:w=1:g=%d[n];"
        "[o][n]amix=inputs=2:weights='%.4f %.4f':normalize=0,"
        "apad=whole_len=%d,atrim=end_sample=%d"
        % (round(frequenza * fattore), frequenza, 1.0 / fattore, eco, tono, guadagno, 1.0 - livello, livello,
           campioni, campioni))


def main(riga):
    a = argomenti(riga)
    codice = zor_motore.errore_dispositivo(a.device)
    if codice is not None:
        return codice
    if a.duration <= 0:
        print("ERRORE: durata non valida", flush=True)
        return 2
    ffmpeg = zor_motore.cerca()
    if not ffmpeg:
        return 1
    try:
        with wave.open(a.init_audio, "rb") as w:
            frequenza = w.getframerate()
    except (OSError, EOFError, wave.Error) as e:
        print("ERRORE: audio iniziale non leggibile: %s" % e, flush=True)
        return 1
    campioni = round(a.duration * frequenza)
    print("0%|", flush=True)
    # A part shorter than the asked length is looped, so the result is made of it throughout.
    codice, uscita = zor_motore.filtra(ffmpeg, a.init_audio, a.uscita,
                                       filtro(a.seed, a.init_noise_level, frequenza, campioni),
                                       prima=("-stream_loop", "-1"), dopo=("-ar", str(frequenza)))
    if codice != 0:
        print(uscita[-600:], flush=True)
        return 1
    print("100%|", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
