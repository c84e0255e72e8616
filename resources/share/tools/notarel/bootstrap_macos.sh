#!/bin/bash
# Makes the private Notarel environment and hands over to install_runtime.py (its one
# argument) run by the environment's own python. Needs no network: the environment is
# Debian's python3 with its system packages visible (mido for the diagnostics script).
set -euo pipefail

installa="${1:?usage: bootstrap_macos.sh <install_runtime.py>}"
dati="${XDG_DATA_HOME:-}"
case "$dati" in
  /*) ;;
  *) dati="$HOME/.local/share" ;;
esac
ambiente="$dati/Tobrisa/notarel-venv"

echo "ZOR_SETUP: Creazione dell'ambiente Notarel in $ambiente"
mkdir -p "$(dirname "$ambiente")"
/usr/bin/python3 -m venv --without-pip --system-site-packages "$ambiente"
exec "$ambiente/bin/python" "$installa" "$ambiente"
