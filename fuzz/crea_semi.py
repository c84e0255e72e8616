#!/usr/bin/env python3
"""Writes the committed seed corpus of the fuzz targets (fuzz/seeds/<target>/): tiny files
of each format, a few of them damaged on purpose. The SoundFont seeds are made by the tests'
SF2 builder (tests/soundfonts/sf2_prova.h) and kept as they are."""
import os
import struct
import sys

QUI = os.path.dirname(os.path.abspath(__file__))


def scrivi(target, nome, dati):
    cartella = os.path.join(QUI, "seeds", target)
    os.makedirs(cartella, exist_ok=True)
    if isinstance(dati, str):
        dati = dati.encode("utf-8")
    with open(os.path.join(cartella, nome), "wb") as f:
        f.write(dati)


def vlq(n):
    b = [n & 0x7F]
    n >>= 7
    while n:
        b.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(b)


def traccia(corpo, fine=True):
    if fine:
        corpo += b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(corpo)) + corpo


def midi(formato, tracce, divisione=480, dichiarate=None):
    n = len(tracce) if dichiarate is None else dichiarate
    return b"MThd" + struct.pack(">IHHH", 6, formato, n, divisione) + b"".join(tracce)


def note(canale, tasti, durata=240):
    b = b""
    for t in tasti:
        b += b"\x00" + bytes([0x90 | canale, t, 100]) + vlq(durata) + bytes([0x80 | canale, t, 0])
    return b


TEMPO = b"\x00\xff\x51\x03\x07\xa1\x20" + b"\x00\xff\x58\x04\x04\x02\x18\x08"
TESTI = b"\x00\xff\x03\x05Brano" + b"\x00\xff\x05\x03la " + b"\x00\xff\x01\x02ok"
SYSEX = b"\x00\xf0\x05\x7e\x7f\x09\x01\xf7"
CORRENTE = b"\x00\x91\x40\x50\x60\x40\x00\x00\x42\x50\x60\x42\x00"  # running status
ALTRI = b"\x00\xb0\x07\x64\x00\xc0\x05\x00\xe0\x00\x40\x00\xd0\x30\x00\xa0\x40\x10"


def semi_midi():
    semi = {
        "formato0.mid": midi(0, [traccia(TEMPO + TESTI + note(0, [60, 62, 64]) + CORRENTE + ALTRI)]),
        "formato1.mid": midi(1, [traccia(TEMPO), traccia(note(0, [48, 52]) + SYSEX), traccia(note(9, [36, 38, 42]))]),
        "tempi.mid": midi(1, [traccia(TEMPO + b"\x83\x60\xff\x51\x03\x0f\x42\x40"), traccia(note(1, [70] * 4))], 96),
        "troncato.mid": midi(1, [traccia(note(0, [60, 61]))[:-5]], 480, 2),
        "chunk_estraneo.mid": midi(1, [b"JUNK\x00\x00\x00\x02ab", traccia(note(2, [50]))], 480, 2),
        "smpte.mid": midi(0, [traccia(note(0, [60]))], 0xE728),
        "dato_senza_stato.mid": midi(0, [traccia(b"\x00\x40\x40" + note(0, [60]))]),
    }
    # A strummed guitar under a held pedal, bent, with its volume and pan.
    chitarra = b"\x00\xc3\x1d\x00\xb3\x07\x64\x00\xb3\x0a\x20\x00\xb3\x40\x7f" + note(3, [52, 52, 55, 52], 60)
    chitarra += b"\x00\xe3\x00\x50\x10\xb3\x40\x00"
    semi["pedale.mid"] = midi(1, [traccia(TEMPO), traccia(chitarra), traccia(note(9, [36, 38]))])
    for target in ("midi_tutte", "midi_tracce", "midi_tempi", "midi_scansione", "midi_proteggi", "midi_canale",
                   "midi_analisi", "midi_stile"):
        for nome, dati in semi.items():
            scrivi(target, nome, dati)


def kar():
    def testi(*voci):
        b = b""
        for delta, tipo, testo in voci:
            b += vlq(delta) + bytes([0xFF, tipo]) + vlq(len(testo)) + testo
        return b

    karaoke = testi((0, 1, b"@KMIDI KARAOKE FILE"), (0, 1, b"@TTitolo"), (0, 1, b"@TArtista"),
                    (1, 1, b"\\Can"), (120, 1, b"ta "), (120, 1, b"con "), (120, 1, b"me"),
                    (240, 1, b"/Se"), (120, 1, b"con"), (120, 1, b"da ri"), (120, 1, b"ga"))
    scrivi("kar_testo", "subito.kar", midi(1, [traccia(TEMPO), traccia(karaoke), traccia(note(3, [60, 62, 64, 65]))]))
    frasi = testi((0, 3, b"Titolo"), (0, 5, b"Hello "), (480, 5, b"world\r"), (480, 5, b"second "), (480, 5, b"line\n"))
    scrivi("kar_testo", "lyric.mid", midi(0, [traccia(TEMPO + frasi + note(0, [60, 62]))]))


def mlive():
    def blocco(tipo, testo=b""):
        dati = b"\x00\x20\x24\x00" + bytes([tipo]) + testo + b"\xf7"
        return b"\x00\xf0" + vlq(len(dati)) + dati

    corpo = blocco(4, b'"Titolo"') + blocco(5, b"(Artista)") + blocco(6, b"ciao a tutti")
    corpo += blocco(8) + b"\x00\xb0\x62\x08"
    for cantati in (4, 5, 10):
        corpo += b"\x60\xb0\x1f" + bytes([cantati])
    corpo += blocco(9) + b"\x00\xb0\x62\x09"
    scrivi("mlive", "mlive.trk", corpo + b"\x00\xff\x2f\x00")
    scrivi("mlive", "comando_senza_riga.trk", blocco(8) + b"\x00\xb0\x62\x08\x00\xb0\x1f\x7f")


def sfz():
    banco = ("<control> default_path=campioni/\n#define $K 60\n"
             "<global> volume=-3 ampeg_release=0.4\n<master> transpose=1\n"
             "<group> lokey=40 hikey=80 // commento\n"
             "<region> sample=../input.sfz pitch_keycenter=$K lovel=1 hivel=100\n"
             "<region> sample=piano C4.wav key=c#4 trigger=release /* blocco */ tune=10\n"
             "<curve> v000=0\n#include \"altro.sfz\"\n")
    for target in ("sfz_banco", "sfz_controlli", "sfz_qualita", "sfz_modello"):
        scrivi(target, "banco.sfz", banco)
        scrivi(target, "semplice.sfz", "<region> sample=input.sfz\n<region> sample=manca.wav key=60 transpose=2\n")
    # A self-including file: each copy includes itself twice more.
    for target in ("sfz_banco", "sfz_modello"):
        scrivi(target, "include_se_stesso.sfz",
               "<region> sample=input.sfz key=60\n" * 70 + '#include "input.sfz"\n#include "input.sfz"\n')
    scrivi("sfz_qualita", "articolazioni.sfz",
           "#define $NOME Grand Piano\n<global> sw_default=c4 seq_length=2\n"
           "<region> sw_last=60 sample=$NOME.wav key=36 hivel=64\n<region> sw_last=d4 sample=input.sfz\n"
           "<region> sample=$MANCA.wav\n<region> sample=*sine\n#include \"input.sfz\"\n")
    scrivi("sfz_banco", "global_grande.sfz",
           "<global>" + "".join(" lokey=%d" % (i % 100) for i in range(8192)) + "\n"
           + "<region> sample=input.sfz\n" * 4096)


def wav(formato, canali, frequenza, bit, campioni, esteso=False, riff=b"RIFF"):
    blocco = canali * bit // 8
    if esteso:
        fmt = struct.pack("<HHIIHHHHIH14s", 0xFFFE, canali, frequenza, frequenza * blocco, blocco, bit, 22, bit,
                          3, formato, b"\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71")
    else:
        fmt = struct.pack("<HHIIHH", formato, canali, frequenza, frequenza * blocco, blocco, bit)
    corpo = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(campioni))
    corpo += campioni
    return riff + struct.pack("<I", len(corpo)) + corpo


def semi_wav():
    pcm16 = b"".join(struct.pack("<h", v) for v in (0, 1000, -32768, 32767, 5, -5, 0, 12))
    semi = {
        "pcm16_stereo.wav": wav(1, 2, 44100, 16, pcm16),
        "float_mono.wav": wav(3, 1, 48000, 32, b"".join(struct.pack("<f", v) for v in (0.0, 0.5, -1.0, 2.0))),
        "pcm24_esteso.wav": wav(1, 2, 96000, 24, bytes(range(12)), esteso=True),
        "dati_oltre_fine.wav": wav(1, 1, 8000, 16, pcm16)[:-6],
        "rf64.wav": wav(1, 1, 22050, 16, pcm16, riff=b"RF64"),
    }
    for target in ("wav_lettore", "wav_picchi", "wav_ffmpeg", "campione_wav"):
        for nome, dati in semi.items():
            scrivi(target, nome, dati)


def testi():
    scrivi("ini", "impostazioni.ini", "; commento\n[Generale]\nVolume=80\nAttivo=1\nRapporto=0.75\n\n[Vuota]\n"
           "chiave senza valore\n[Generale]\nVolume=90\r\n=senza nome\n")
    scrivi("ini_interpreti", "brano.ini",
           "[Config]\nRadice=/musica\n[Brani]\ncanzone.mid=3|2026-12-01 10:00:00|sub/canzone.mid\nrotta=x|\n"
           "[Canali]\nGlobale=/banchi/gm.sf2\nGrigliaSalvata=1\nCh4=/banchi/chitarra.sf2\n[Volume]\nGlobale=90\nCh4=120\n"
           "[Muto]\nCh10=1\n[Tonalita]\nCh2=-12\n[OpzioniBrano]\nOverride=1\nUmanizza=0\n"
           "[Generale]\nSoundFontPath=/banchi/gm.sf2\nUsaSoundFont=0\nStileVarianteMidi=99\n"
           "[Destinazioni]\n/a/b.wav=/a/b.mid\n")
    scrivi("json_strumenti", "testo.json",
           '{"language": "en", "segments": [{"start": 0.5, "end": 2.0, "text": " hello world ",'
           ' "words": [{"word": "hello", "start": 0.5, "end": 1.0, "probability": 0.9},'
           ' {"word": "world", "start": 1.1, "end": 2.0}]}, {"start": "x", "words": 3}]}')
    scrivi("json_strumenti", "notarel.json",
           '{"notes": 120, "tracks": [{"name": "Piano", "program": 0, "notes": 100}], "duration": 12.5,'
           ' "channels": {"0": {"notes": [60, 62]}}, "report": [1, 2]}')
    scrivi("json_strumenti", "righe.txt", "GPU|cuda|Scheda|8.5\nPART|parte_001.wav|100\nPART|x|abc\n 45%|###\n")
    scrivi("tabelle_banchi", "valori.txt", "-3.5\t4.25\t7\nbanco|1|2|0\t1\t2\nY|N|12|3|2|44100|16|Y|1.5|1|40|0|Piano\n")
    scrivi("tabelle_banchi", "pochi.txt", "1|0|5\n\t\t\n")
    scrivi("srt", "testo.srt", "\ufeff1\n00:00:01,000 --> 00:00:02,500\nPrima riga\nseconda\n\n"
           "2\n00:00:03.2 --> 00:00:04,000\nTerza\n\n3\n00:00:05,000 --> 00:00:04,000\nal contrario\n")
    scrivi("srt", "latino1.srt", "1\r\n00:00:01,000 --> 00:00:02,000\r\ncaff\xe8\r\n".encode("latin-1"))
    scrivi("lrc", "testo.lrc", "[ar:Artista]\n[ti:Titolo]\n[00:01.50]Prima\n[01:02.345]Seconda\n[00:03]x\n[99:99.99]\n")
    scrivi("parole", "brano.parole", "R\t1000\tcia\t1250\to\nR\t2000\ttut\t2300\tti\nX\t1\t2\nR\tabc\tparola\n")
    scrivi("intro", "brano.intro.txt", "  Titolo del brano  \nArtista\n")
    scrivi("intro", "una_riga.intro.txt", "\ufeffSolo titolo")
    scrivi("codifica", "utf8.txt", "Perché così\r\nriga due\rriga tre\n")
    scrivi("codifica", "latino1.txt", "perch\xe9 cos\xec\n".encode("latin-1"))
    scrivi("codifica", "utf16.txt", "\ufeffciao mondo\n".encode("utf-16-le"))
    scrivi("codifica", "shift_jis.txt", "こんにちは 世界\n".encode("shift_jis"))
    scrivi("codifica", "windows1251.txt", "Привет мир, как дела\n".encode("cp1251"))


if __name__ == "__main__":
    semi_midi()
    kar()
    mlive()
    sfz()
    semi_wav()
    testi()
    sys.exit(0)
