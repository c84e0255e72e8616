#!/usr/bin/env python3
"""The AI model weights: status, download and repair.

  zor_pesi.py status  MODEL --home DIR             "OK default", "OK zor" or "MISSING"
  zor_pesi.py download MODEL --home DIR --url URL   fetches the missing files
  zor_pesi.py ripara  MODEL --home DIR --url URL    also checks the files present and fetches
                                                    again those that are damaged

The server holds URL/MODEL/manifest.json ({"files": [{"name", "size", "sha256"}]}) and the
files beside it. A file is fetched into "<name>.part", resumed from where an earlier run
stopped, checked against its size and checksum and only then renamed into place, so a file
counts as present only once it is complete. Progress goes out as "NN%|" lines ended by a
carriage return; errors as lines starting with "ERRORE". Only https addresses are fetched;
ZOR_PESI_HTTP_LOCALE=1 also allows http on the loopback host, for the tests.
Exit code 0 when every file is present and sound, 1 otherwise.

An engine installed without a generation model (its environment holds "zor-senza-modello")
needs no weights: the status is "OK default" and nothing is fetched. Without a server address
nothing is fetched either: the error says where the files go by hand.
"""
import hashlib
import json
import os
import sys
import urllib.parse
import urllib.request

BLOCCO = 1 << 16


def cartella_standard(modello):
    base = os.environ.get("HF_HOME") or os.path.join(os.path.expanduser("~"), ".cache", "huggingface")
    return os.path.join(base, "tobrisa", modello)


def manifesto_locale(cartella):
    try:
        with open(os.path.join(cartella, "manifest.json"), encoding="utf-8") as f:
            return json.load(f)["files"]
    except (OSError, ValueError, KeyError, TypeError):
        return None


def completa(cartella):
    voci = manifesto_locale(cartella)
    if not voci:
        return False
    for v in voci:
        p = os.path.join(cartella, v["name"])
        if not os.path.isfile(p) or os.path.getsize(p) != v["size"]:
            return False
    return True


def impronta(percorso):
    h = hashlib.sha256()
    with open(percorso, "rb") as f:
        for pezzo in iter(lambda: f.read(BLOCCO), b""):
            h.update(pezzo)
    return h.hexdigest()


def senza_modello():
    """The engine that runs this script re-shapes audio and uses no weights."""
    return os.path.isfile(os.path.join(sys.prefix, "zor-senza-modello"))


def indirizzo_ammesso(url):
    u = urllib.parse.urlsplit(url)
    if u.scheme == "https" and u.hostname:
        return True
    locale = u.hostname in ("127.0.0.1", "localhost", "::1")
    return u.scheme == "http" and locale and os.environ.get("ZOR_PESI_HTTP_LOCALE") == "1"


def nome_sicuro(nome):
    return isinstance(nome, str) and nome and "/" not in nome and "\\" not in nome and nome not in (".", "..")


class Avanzamento:
    def __init__(self, totale):
        self.totale = max(1, totale)
        self.fatto = 0
        self.ultimo = -1

    def aggiungi(self, n):
        self.fatto += n
        p = min(100, self.fatto * 100 // self.totale)
        if p != self.ultimo:
            self.ultimo = p
            sys.stdout.write("%d%%|%s\r" % (p, "#" * (p // 5)))
            sys.stdout.flush()


def scarica(url, destinazione, voce, avanzamento):
    parte = destinazione + ".part"
    gia = os.path.getsize(parte) if os.path.isfile(parte) else 0
    if gia > voce["size"]:
        os.remove(parte)
        gia = 0
    avanzamento.aggiungi(gia)
    if gia < voce["size"]:
        richiesta = urllib.request.Request(url, headers={"Range": "bytes=%d-" % gia} if gia else {})
        with urllib.request.urlopen(richiesta, timeout=60) as r:
            if gia and r.status != 206:  # the server sent the whole file again
                avanzamento.aggiungi(-gia)
                gia = 0
            with open(parte, "ab" if gia else "wb") as f:
                for pezzo in iter(lambda: r.read(BLOCCO), b""):
                    f.write(pezzo)
                    avanzamento.aggiungi(len(pezzo))
    if os.path.getsize(parte) != voce["size"] or impronta(parte) != voce["sha256"]:
        os.remove(parte)
        raise ValueError("file danneggiato: " + voce["name"])
    os.replace(parte, destinazione)


def scarica_tutto(modello, casa, url, ripara):
    if senza_modello():
        print("OK default", flush=True)
        return 0
    if not url:
        print("ERRORE nessun server dei pesi impostato: copia a mano i file del modello e il loro "
              "manifest.json in " + os.path.join(casa, modello), flush=True)
        return 1
    if not indirizzo_ammesso(url):
        print("ERRORE indirizzo non ammesso (solo https): " + url, flush=True)
        return 1
    cartella = os.path.join(casa, modello)
    os.makedirs(cartella, exist_ok=True)
    base = url.rstrip("/") + "/" + urllib.parse.quote(modello) + "/"
    try:
        with urllib.request.urlopen(base + "manifest.json", timeout=60) as r:
            voci = json.loads(r.read().decode("utf-8"))["files"]
        if not all(nome_sicuro(v.get("name")) for v in voci):
            raise ValueError("nomi di file non validi nel manifesto")
    except (OSError, ValueError, KeyError, TypeError, AttributeError) as e:
        print("ERRORE manifesto non leggibile: %s" % e, flush=True)
        return 1
    da_fare = []
    for v in voci:
        p = os.path.join(cartella, v["name"])
        presente = os.path.isfile(p) and os.path.getsize(p) == v["size"]
        if presente and ripara and impronta(p) != v["sha256"]:
            print("ERRORE file danneggiato, lo scarico di nuovo: " + v["name"], flush=True)
            os.remove(p)
            presente = False
        if not presente:
            da_fare.append(v)
    avanzamento = Avanzamento(sum(v["size"] for v in da_fare))
    esito = 0
    for v in da_fare:
        try:
            scarica(base + urllib.parse.quote(v["name"]), os.path.join(cartella, v["name"]), v, avanzamento)
        except (OSError, ValueError) as e:
            print("\nERRORE %s" % e, flush=True)
            esito = 1
    if esito == 0:
        with open(os.path.join(cartella, "manifest.json"), "w", encoding="utf-8") as f:
            json.dump({"files": voci}, f)
        print("\nOK zor", flush=True)
    return esito


def main(argomenti):
    if len(argomenti) < 4 or argomenti[2] != "--home":
        print(__doc__, file=sys.stderr)
        return 1
    comando, modello, casa = argomenti[0], argomenti[1], argomenti[3]
    if comando == "status":
        if senza_modello() or completa(cartella_standard(modello)):
            print("OK default")
        elif completa(os.path.join(casa, modello)):
            print("OK zor")
        else:
            print("MISSING")
        return 0
    if comando in ("download", "ripara") and len(argomenti) == 6 and argomenti[4] == "--url":
        return scarica_tutto(modello, casa, argomenti[5], comando == "ripara")
    print(__doc__, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
