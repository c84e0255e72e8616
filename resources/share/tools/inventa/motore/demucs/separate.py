"""Vocal separation: python -m demucs.separate -n htdemucs --two-stems=vocals -d DEV -o OUT SONG

Writes OUT/htdemucs/<song base>/no_vocals.wav and vocals.wav as 16-bit PCM and prints its
progress as "NN%|". The engine is htdemucs on onnxruntime (the Node program whose folder the
installer wrote to <environment>/zor-separazione), on as many threads as the run may use
cores; its stems are at 44.1 kHz. It needs about 5.5 GB: with less than 8 GB of memory
available, or without the engine, the separation is ffmpeg's centre cancel instead, at the
song's rate: the voice of a mix usually sits in the middle, so the difference of the two
channels keeps what is panned aside and loses the voice.

"python -m demucs.separate --scelta" only tells which way a run would take now, as one line:
"SEPARAZIONE|htdemucs|" or "SEPARAZIONE|centro|" and why, so that the callers can name it.

Developer hooks: ZOR_CUDA_GUASTA=1 makes a run on "cuda" fail like a graphics card without
memory; ZOR_SEPARAZIONE=centro always takes the centre cancel.
"""
import argparse
import os
import shutil
import subprocess
import sys

import zor_motore

# A mono song is taken as stereo, so both filters see two channels (and its cancel is silence).
STEREO = "aformat=channel_layouts=stereo,"
CENTRO_TOLTO = STEREO + "pan=stereo|c0=c0-c1|c1=c1-c0"
# The vocal stem keeps the bins that sound alike in both channels, a closer estimate of the
# voice than the plain mid signal, which holds half of everything panned aside.
CENTRO = STEREO + "dialoguenhance=original=1:enhance=1,pan=stereo|c0=FC|c1=FC"
MEMORIA_MINIMA_GB = 8.0


def argomenti(riga):
    p = argparse.ArgumentParser(prog="demucs.separate")
    p.add_argument("-n", dest="modello", default="htdemucs")
    p.add_argument("--two-stems", dest="stem", default="vocals")
    p.add_argument("-d", dest="dispositivo", default="cpu")
    p.add_argument("-o", dest="uscita", required=True)
    p.add_argument("brano")
    return p.parse_args(riga)


def main(riga):
    if riga == ["--scelta"]:
        motore, perche = motore_onnx()
        print("SEPARAZIONE|htdemucs|" if motore else "SEPARAZIONE|centro|" + perche, flush=True)
        return 0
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
    print("0%|", flush=True)
    motore, perche = motore_onnx()
    if motore:
        print("Separazione con htdemucs (onnxruntime)", flush=True)
        return separa_onnx(ffmpeg, motore, a.brano, cartella)
    print("Separazione con la cancellazione del centro (ffmpeg): " + perche, flush=True)
    return separa_centro(ffmpeg, a.brano, cartella)


def memoria_disponibile_gb():
    try:
        with open("/proc/meminfo", encoding="ascii") as f:
            for riga in f:
                if riga.startswith("MemAvailable:"):
                    return int(riga.split()[1]) / (1 << 20)
    except (OSError, ValueError, IndexError):
        pass
    return -1.0


def motore_onnx():
    """(node, the engine's program) when the model may run, else (None, why not)."""
    if os.environ.get("ZOR_SEPARAZIONE") == "centro":
        return None, "scelta con ZOR_SEPARAZIONE"
    try:
        with open(os.path.join(sys.prefix, "zor-separazione"), encoding="utf-8") as f:
            programma = os.path.join(f.read().strip(), "separa.js")
    except OSError:
        return None, "il modello htdemucs non è installato"
    node = shutil.which("node")
    if not node or not os.path.isabs(node) or not os.path.isfile(programma):
        return None, "il modello htdemucs non è installato"
    memoria = memoria_disponibile_gb()
    if memoria < MEMORIA_MINIMA_GB:
        return None, "memoria disponibile %.1f GB, sotto %.0f GB" % (memoria, MEMORIA_MINIMA_GB)
    return (node, programma), ""


def separa_onnx(ffmpeg, motore, brano, cartella):
    ingresso = os.path.join(cartella, "ingresso_44k.wav")
    codice, uscita = zor_motore.filtra(ffmpeg, brano, ingresso, STEREO + "aresample=44100", dopo=("-ac", "2"))
    if codice != 0:
        print(uscita[-600:], flush=True)
        return 1
    fili = str(len(os.sched_getaffinity(0)))
    try:
        with subprocess.Popen([*motore, ingresso, os.path.join(cartella, "no_vocals.wav"),
                               os.path.join(cartella, "vocals.wav"), fili],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True) as p:
            for riga in p.stdout:
                print(riga.rstrip("\n"), flush=True)
        return 0 if p.returncode == 0 else 1
    finally:
        os.remove(ingresso)


def separa_centro(ffmpeg, brano, cartella):
    for filtro, nome, fatto in ((CENTRO_TOLTO, "no_vocals.wav", 50), (CENTRO, "vocals.wav", 100)):
        codice, uscita = zor_motore.filtra(ffmpeg, brano, os.path.join(cartella, nome), filtro)
        if codice != 0:
            print(uscita[-600:], flush=True)
            return 1
        print("%d%%|" % fatto, flush=True)
    return 0

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
