#!/usr/bin/env python3
"""Word times of a song's sung words, for the AI lyrics tools:

  zor_trascrivi.py VOICE.wav -o OUT.json --lang L --models-dir DIR [--device DEV]

The engine is pocketsphinx with its US English model. When the song's lyrics are known (the
lyrics editor's plain text <name>.txt beside <name>_voce.wav), the voice is aligned to them
word by word through a grammar of exactly those words; otherwise it is decoded with the
open vocabulary of the model. Words missing from the dictionary get the time between their
aligned neighbours. OUT.json has the transcription format of the AI tools: "segments", each
with "start", "end", "text" and "words" ([start, end, text], seconds). Progress is printed
as "NN%|". The models folder and the device are accepted as the callers give them: the
model is the system's, and the decoder runs on the processor.

Exit code 0 on success, 1 with an "ERRORE" line otherwise.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys

MODELLO = "/usr/share/pocketsphinx/model/en-us"
FREQUENZA = 16000
FOTOGRAMMI_AL_SECONDO = 100
# The forced alignment's beams are wide open: with narrow ones the search loses the path
# over music and gives nothing, or shifts the words.
FASCI_ALLINEAMENTO = (("-beam", 1e-120), ("-pbeam", 1e-120), ("-wbeam", 1e-100))
PAUSA_SEGMENTO = 0.6  # seconds of silence that close a segment of the open decoding
NON_PAROLE = {"<s>", "</s>", "<sil>", "[noise]", "[speech]", "[laugh]", "[cough]"}


def argomenti(riga):
    p = argparse.ArgumentParser(prog="zor_trascrivi.py")
    p.add_argument("voce")
    p.add_argument("-o", dest="uscita", required=True)
    p.add_argument("--lang", default="auto")
    p.add_argument("--models-dir", default="")
    p.add_argument("--device", default="cpu")
    return p.parse_args(riga)


def pcm_16k(voce):
    ffmpeg = shutil.which("ffmpeg", path="/usr/bin:/bin")
    if not ffmpeg:
        raise RuntimeError("manca ffmpeg")
    r = subprocess.run([ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-i", "file:" + os.path.abspath(voce),
                        "-ac", "1", "-ar", str(FREQUENZA), "-f", "s16le", "-c:a", "pcm_s16le", "pipe:1"],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        raise RuntimeError("ffmpeg non legge la voce: " + r.stderr.decode("utf-8", "replace")[-300:])
    return r.stdout


def testo_noto(voce):
    """The saved lyrics beside the voice copy, or None."""
    cartella, nome = os.path.split(voce)
    if not nome.endswith("_voce.wav"):
        return None
    percorso = os.path.join(cartella, nome[:-len("_voce.wav")] + ".txt")
    try:
        with open(percorso, encoding="utf-8-sig") as f:
            righe = [r.strip() for r in f.read().splitlines()]
    except OSError:
        return None
    righe = [r for r in righe if r and not (r.startswith("[") and r.endswith("]"))]
    return righe or None


def forma_dizionario(parola):
    return re.sub(r"[^a-z0-9']", "", parola.lower().replace("\u2019", "'")).strip("'")


def decodificatore(allinea):
    from pocketsphinx import Decoder
    c = Decoder.default_config()
    c.set_string("-hmm", MODELLO + "/en-us")
    c.set_string("-dict", MODELLO + "/cmudict-en-us.dict")
    c.set_string("-logfn", os.devnull)
    # The decoder's silence removal drops the quiet frames before it searches, and its frame
    # numbers then count only the frames it kept: every time would be early by the silence
    # before it (the song's intro). The whole recording is searched, so times are the song's.
    c.set_boolean("-remove_silence", False)
    if allinea:
        for nome, valore in FASCI_ALLINEAMENTO:
            c.set_float(nome, valore)
        c.set_int("-maxhmmpf", -1)
    else:
        c.set_string("-lm", MODELLO + "/en-us.lm.bin")
    return Decoder(c)


def decodifica(d, pcm):
    """The segments of the whole recording as (word, start s, end s). It is given in one
    piece, so that the cepstral mean is that of the whole song rather than a running one."""
    print("5%|", flush=True)
    d.start_utt()
    d.process_raw(pcm, False, True)
    d.end_utt()
    print("95%|", flush=True)
    return [(s.word, s.start_frame / FOTOGRAMMI_AL_SECONDO, (s.end_frame + 1) / FOTOGRAMMI_AL_SECONDO) for s in d.seg()]


def pulita(parola):
    """A dictionary word without its alternative-pronunciation mark, or None for a filler."""
    if parola.lower() in NON_PAROLE or parola.startswith("++"):
        return None
    return re.sub(r"\(\d+\)$", "", parola)


def allinea(pcm, righe):
    d = decodificatore(True)
    parole = [(i, p) for i, r in enumerate(righe) for p in r.split()]
    note = [(i, p, forma_dizionario(p)) for i, p in parole]
    nel_dizionario = [f for _, _, f in note if f and d.lookup_word(f)]
    if not nel_dizionario:
        raise RuntimeError("nessuna parola del testo nel dizionario")
    d.set_jsgf_string("testo", "#JSGF V1.0;\ngrammar testo;\npublic <testo> = %s ;\n" % " ".join(nel_dizionario))
    d.set_search("testo")
    tempi = [(inizio, fine) for p, inizio, fine in decodifica(d, pcm) if pulita(p)]
    if len(tempi) != len(nel_dizionario):
        raise RuntimeError("l'allineamento non ha seguito il testo")
    risultato, k, fuori = [], 0, 0
    for i, p, f in note:
        if f and d.lookup_word(f):
            risultato.append([i, tempi[k][0], tempi[k][1], p])
            k += 1
        else:
            risultato.append([i, None, None, p])
            fuori += 1
    riempi_fuori_dizionario(risultato, len(pcm) / 2 / FREQUENZA)
    if fuori:
        print("parole fuori dal dizionario: %d" % fuori, flush=True)
    segmenti = []
    for i, riga in enumerate(righe):
        mie = [[s, e, " " + p] for j, s, e, p in risultato if j == i]
        segmenti.append({"start": mie[0][0], "end": mie[-1][1], "text": " " + riga, "words": mie})
    return segmenti


def riempi_fuori_dizionario(parole, durata):
    """Each run of words without a time shares the gap between its timed neighbours."""
    i = 0
    while i < len(parole):
        if parole[i][1] is not None:
            i += 1
            continue
        j = i
        while j < len(parole) and parole[j][1] is None:
            j += 1
        da = parole[i - 1][2] if i > 0 else 0.0
        a = parole[j][1] if j < len(parole) else durata
        passo = max(0.0, a - da) / (j - i)
        for k in range(i, j):
            parole[k][1] = da + (k - i) * passo
            parole[k][2] = da + (k - i + 1) * passo
        i = j


def trascrivi(pcm):
    segmenti, correnti = [], []
    for p, inizio, fine in decodifica(decodificatore(False), pcm):
        parola = pulita(p)
        if parola is None:
            if p == "<sil>" and fine - inizio >= PAUSA_SEGMENTO and correnti:
                segmenti.append(correnti)
                correnti = []
            continue
        correnti.append([inizio, fine, " " + parola])
    if correnti:
        segmenti.append(correnti)
    return [{"start": s[0][0], "end": s[-1][1], "text": "".join(w[2] for w in s), "words": s} for s in segmenti]


def main(riga):
    a = argomenti(riga)
    try:
        pcm = pcm_16k(a.voce)
        righe = testo_noto(a.voce)
        segmenti = allinea(pcm, righe) if righe else trascrivi(pcm)
        provvisorio = a.uscita + ".parziale"
        with open(provvisorio, "w", encoding="utf-8") as f:
            json.dump({"language": "en", "segments": segmenti}, f, ensure_ascii=False)
        os.replace(provvisorio, a.uscita)
    except (OSError, RuntimeError, ImportError) as e:
        print("ERRORE: %s" % e, flush=True)
        return 1
    print("100%|", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
