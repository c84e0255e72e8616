"""ffmpeg runs of the engine's stand-ins: arguments one by one, paths as "file:" so that no
name is read as a protocol, 16-bit PCM out."""
import os
import subprocess


def percorso(p):
    return "file:" + os.path.abspath(p)


def filtra(ffmpeg, ingresso, uscita, filtro, prima=(), dopo=()):
    """Runs ffmpeg on one input with an audio filter; (exit code, merged output)."""
    comando = [ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-y", *prima, "-i", percorso(ingresso),
               "-af", filtro, *dopo, "-c:a", "pcm_s16le", "-f", "wav", percorso(uscita)]
    r = subprocess.run(comando, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return r.returncode, r.stdout
