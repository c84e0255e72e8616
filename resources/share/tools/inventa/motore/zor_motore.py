"""What the engine's programs share: the device check and the ffmpeg runs (arguments one by
one, paths as "file:" so that no name is read as a protocol, 16-bit PCM out)."""
import os
import shutil
import subprocess

DISPOSITIVI = ("cpu", "cuda", "mps")


def errore_dispositivo(dispositivo):
    """The exit code a run on this device ends with, after its message; None when it may run.
    ZOR_CUDA_GUASTA=1 makes "cuda" fail like a card without memory (a developer hook)."""
    if dispositivo not in DISPOSITIVI:
        print("ERRORE: dispositivo sconosciuto: " + dispositivo, flush=True)
        return 2
    if dispositivo == "cuda" and os.environ.get("ZOR_CUDA_GUASTA") == "1":
        print("RuntimeError: CUDA error: out of memory", flush=True)
        return 1
    return None


def cerca():
    """The system's ffmpeg, or None after a message."""
    ffmpeg = shutil.which("ffmpeg", path="/usr/bin:/bin")
    if not ffmpeg:
        print("ERRORE: manca ffmpeg", flush=True)
    return ffmpeg


def percorso(p):
    return "file:" + os.path.abspath(p)


def filtra(ffmpeg, ingresso, uscita, filtro, prima=(), dopo=()):
    """Runs ffmpeg on one input with an audio filter; (exit code, merged output)."""
    comando = [ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-y", *prima, "-i", percorso(ingresso),
               "-af", filtro, *dopo, "-c:a", "pcm_s16le", "-f", "wav", percorso(uscita)]
    r = subprocess.run(comando, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return r.returncode, r.stdout
