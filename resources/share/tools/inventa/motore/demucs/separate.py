"""Vocal separation: python -m demucs.separate -n htdemucs --two-stems=vocals -d DEV -o OUT SONG

Writes OUT/htdemucs/<song base>/no_vocals.wav and vocals.wav as 16-bit PCM at the song's
rate, and prints its progress as "NN%|". The separation is ffmpeg's centre cancel: the voice
of a mix usually sits in the middle, so the difference of the two channels keeps what is
panned aside and loses the voice; the vocal stem is the middle of the stereo field.

ZOR_CUDA_GUASTA=1 makes a run on "cuda" fail like a graphics card without memory (a developer
hook for the fall-back to the processor).
"""
import argparse
import os
import sys

import zor_motore

# A mono song is taken as stereo, so both filters see two channels (and its cancel is silence).
STEREO = "aformat=channel_layouts=stereo,"
CENTRO_TOLTO = STEREO + "pan=stereo|c0=c0-c1|c1=c1-c0"
# The vocal stem keeps the bins that sound alike in both channels, a closer estimate of the
# voice than the plain mid signal, which holds half of everything panned aside.
CENTRO = STEREO + "dialoguenhance=original=1:enhance=1,pan=stereo|c0=FC|c1=FC"


def argomenti(riga):
    p = argparse.ArgumentParser(prog="demucs.separate")
    p.add_argument("-n", dest="modello", default="htdemucs")
    p.add_argument("--two-stems", dest="stem", default="vocals")
    p.add_argument("-d", dest="dispositivo", default="cpu")
    p.add_argument("-o", dest="uscita", required=True)
    p.add_argument("brano")
    return p.parse_args(riga)


def main(riga):
    a = argomenti(riga)
    codice = zor_motore.errore_dispositivo(a.dispositivo)
    if codice is not None:
        return codice
    if a.modello != "htdemucs" or a.stem != "vocals":
        print("ERRORE: solo il modello htdemucs con --two-stems=vocals", flush=True)
        return 2
    ffmpeg = zor_motore.cerca()
    if not ffmpeg:
        return 1
    base = os.path.splitext(os.path.basename(a.brano))[0]
    cartella = os.path.join(a.uscita, "htdemucs", base)
    os.makedirs(cartella, exist_ok=True)
    print("Separazione con la cancellazione del centro (ffmpeg)", flush=True)
    print("0%|", flush=True)
    for filtro, nome, fatto in ((CENTRO_TOLTO, "no_vocals.wav", 50), (CENTRO, "vocals.wav", 100)):
        codice, uscita = zor_motore.filtra(ffmpeg, a.brano, os.path.join(cartella, nome), filtro)
        if codice != 0:
            print(uscita[-600:], flush=True)
            return 1
        print("%d%%|" % fatto, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
