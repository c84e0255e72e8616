#!/usr/bin/env python3
"""Audio helpers of the AI tool, on 16-bit PCM WAV files (Python's wave module only).

  zor_audio.py cut  IN OUT START LENGTH      the LENGTH seconds from START (or from the start
                                             when the song is shorter than START + LENGTH)
  zor_audio.py split IN DIR PART OVERLAP     parts of PART seconds that overlap by OVERLAP
                                             seconds, DIR/manifest.json, one "PART|name|seconds"
                                             line per part
  zor_audio.py join MANIFEST OUT             the generated parts (<part>.gen.wav) joined again,
                                             cross-faded over their overlap

Exit code 0 on success, 1 with a message on standard error otherwise.
"""
import array
import json
import os
import sys
import wave


def leggi(percorso):
    with wave.open(percorso, "rb") as w:
        if w.getsampwidth() != 2:
            raise ValueError("solo WAV PCM a 16 bit: " + percorso)
        return w.getnchannels(), w.getframerate(), array.array("h", w.readframes(w.getnframes()))


def scrivi(percorso, canali, frequenza, campioni):
    with wave.open(percorso, "wb") as w:
        w.setnchannels(canali)
        w.setsampwidth(2)
        w.setframerate(frequenza)
        w.writeframes(campioni.tobytes())


def taglia(ingresso, uscita, inizio, durata):
    canali, frequenza, c = leggi(ingresso)
    fotogrammi = len(c) // canali
    n = min(int(durata * frequenza), fotogrammi)
    da = int(inizio * frequenza)
    if da + n > fotogrammi:
        da = max(0, fotogrammi - n)
    scrivi(uscita, canali, frequenza, c[da * canali:(da + n) * canali])


def dividi(ingresso, cartella, parte, sovrapposizione):
    canali, frequenza, c = leggi(ingresso)
    os.makedirs(cartella, exist_ok=True)
    fotogrammi = len(c) // canali
    lunghezza = int(parte * frequenza)
    passo = max(1, lunghezza - int(sovrapposizione * frequenza))
    parti = []
    da = 0
    while True:
        a = min(da + lunghezza, fotogrammi)
        nome = "parte%02d.wav" % (len(parti) + 1)
        scrivi(os.path.join(cartella, nome), canali, frequenza, c[da * canali:a * canali])
        secondi = max(1, round((a - da) / frequenza))
        parti.append({"nome": nome, "inizio": da, "fotogrammi": a - da, "secondi": secondi})
        print("PART|%s|%d" % (nome, secondi), flush=True)
        if a >= fotogrammi:
            break
        da += passo
    manifesto = {"canali": canali, "frequenza": frequenza, "fotogrammi": fotogrammi, "parti": parti}
    with open(os.path.join(cartella, "manifest.json"), "w", encoding="utf-8") as f:
        json.dump(manifesto, f)


def unisci(manifesto, uscita):
    with open(manifesto, encoding="utf-8") as f:
        m = json.load(f)
    cartella = os.path.dirname(manifesto)
    canali = m["canali"]
    totale = array.array("h", bytes(2 * canali * m["fotogrammi"]))
    fine_precedente = 0
    for indice, p in enumerate(m["parti"]):
        gen = os.path.join(cartella, os.path.splitext(p["nome"])[0] + ".gen.wav")
        _, _, c = leggi(gen)
        n = min(len(c) // canali, p["fotogrammi"], m["fotogrammi"] - p["inizio"])
        sovrapposti = min(n, max(0, fine_precedente - p["inizio"])) if indice else 0
        # The overlap fades from the earlier part into this one; the rest is copied as it is.
        for i in range(sovrapposti):
            peso = (i + 1) / (sovrapposti + 1)
            for k in range(canali):
                j = (p["inizio"] + i) * canali + k
                v = c[i * canali + k] * peso + totale[j] * (1.0 - peso)
                totale[j] = max(-32768, min(32767, int(round(v))))
        da = (p["inizio"] + sovrapposti) * canali
        totale[da:(p["inizio"] + n) * canali] = c[sovrapposti * canali:n * canali]
        fine_precedente = p["inizio"] + n
        print("%d%%|" % ((indice + 1) * 100 // len(m["parti"])), flush=True)
    scrivi(uscita, canali, m["frequenza"], totale)


def main(argomenti):
    try:
        if len(argomenti) == 5 and argomenti[0] == "cut":
            taglia(argomenti[1], argomenti[2], float(argomenti[3]), float(argomenti[4]))
        elif len(argomenti) == 5 and argomenti[0] == "split":
            dividi(argomenti[1], argomenti[2], float(argomenti[3]), float(argomenti[4]))
        elif len(argomenti) == 3 and argomenti[0] == "join":
            unisci(argomenti[1], argomenti[2])
        else:
            print(__doc__, file=sys.stderr)
            return 1
    except (OSError, ValueError, KeyError, EOFError, wave.Error) as e:
        print("ERRORE: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
