"""Installs Tobrisa's own notarel into the environment given as the one argument.

The program is the Node.js transcriber in the folder "motore" beside this script (its
packages installed from the project's lock file); bin/notarel starts it with the node found
now, so a later change of PATH does not change what runs.
"""
import json
import os
import shutil
import sys


def stato(testo):
    print("ZOR_SETUP: " + testo, flush=True)


def fallisci(testo):
    print(testo, flush=True)
    sys.exit(1)


def main():
    if len(sys.argv) != 2:
        fallisci("usage: install_runtime.py <environment>")
    ambiente = os.path.abspath(sys.argv[1])
    motore = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "motore"))
    programma = os.path.join(motore, "notarel.js")

    stato("Controllo dei componenti di Notarel...")
    try:
        import mido  # noqa: F401  (the diagnostics script needs it)
    except ImportError:
        fallisci("mido is missing: install the Debian package python3-mido")
    node = shutil.which("node")
    if not node or not os.path.isabs(node):
        fallisci("node is missing: install the Debian package nodejs")
    if not os.path.isfile(programma):
        fallisci("the notarel engine is missing: " + programma)
    if not os.path.isdir(os.path.join(motore, "node_modules", "@spotify", "basic-pitch")):
        fallisci("the notarel engine's packages are missing: run scripts/setup.sh (npm ci)")

    stato("Installazione di Notarel...")
    cartella_bin = os.path.join(ambiente, "bin")
    os.makedirs(cartella_bin, exist_ok=True)
    destinazione = os.path.join(cartella_bin, "notarel")
    parte = destinazione + ".zor-part"
    with open(parte, "w", encoding="utf-8") as f:
        f.write("#!/bin/sh\nexec %s %s \"$@\"\n" % (quota(node), quota(programma)))
    os.chmod(parte, 0o755)
    os.replace(parte, destinazione)

    with open(os.path.join(ambiente, "zor-runtime.json"), "w", encoding="utf-8") as f:
        json.dump({"cuda_ok": False, "engine": "basic-pitch 1.0.1", "backend": "wasm"}, f)
        f.write("\n")
    stato("Notarel installato.")


def quota(testo):
    return "'" + testo.replace("'", "'\\''") + "'"


if __name__ == "__main__":
    main()
