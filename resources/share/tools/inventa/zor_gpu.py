#!/usr/bin/env python3
"""The GPU probe of the AI tool: prints one line "GPU|name|reason|free GB" and ends with 0.

Field 1 is the graphics card found, or "none" with the reason in field 2. The card is looked
for through nvidia-smi; ZOR_GPU_RISPOSTA, when set, is printed instead (a developer hook).
"""
import os
import shutil
import subprocess
import sys


def sonda():
    finta = os.environ.get("ZOR_GPU_RISPOSTA")
    if finta:
        return finta
    smi = shutil.which("nvidia-smi")
    if not smi or not os.path.isabs(smi):
        return "GPU|none|nessuna scheda NVIDIA (manca nvidia-smi)|0"
    try:
        r = subprocess.run([smi, "--query-gpu=name,memory.free", "--format=csv,noheader,nounits"],
                           capture_output=True, text=True, timeout=20)
    except (OSError, subprocess.SubprocessError) as e:
        return "GPU|none|nvidia-smi non risponde (%s)|0" % e
    righe = [r.strip() for r in r.stdout.splitlines() if r.strip()] if r.returncode == 0 else []
    if not righe:
        return "GPU|none|nessuna scheda CUDA|0"
    nome, _, libera = righe[0].rpartition(",")
    try:
        gb = float(libera) / 1024.0
    except ValueError:
        return "GPU|none|memoria della scheda non leggibile|0"
    return "GPU|%s||%.1f" % (nome.strip().replace("|", "/"), gb)


if __name__ == "__main__":
    print(sonda())
    sys.exit(0)
