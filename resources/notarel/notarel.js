#!/usr/bin/env node
// Tobrisa's own notarel: `notarel <audio> -o <outdir>` writes <outdir>/<audio base>.mid with
// the notes basic-pitch hears and <outdir>/<audio base>.json with the run's report, printing
// its progress (the per-window progress redraws one line with CR only) and exiting 0.
//
// Developer hook: ZOR_NOTAREL_FINTO picks a misbehaviour instead of a plain run:
//   fallisci    prints an error and exits 3, writes nothing
//   senza_midi  exits 0 without writing the MIDI
//   altro_nome  writes the MIDI under "<audio base>_altro.mid"
//   lento       waits ZOR_NOTAREL_LENTO_MS (default 30000) before working, printing as it waits
//   inonda      prints 2 MiB of progress lines before working
// ZOR_NOTAREL_NOTE_GREZZE names a JSON file that gets the engine's notes as heard, before the
// clean-up (for measuring what the clean-up does).
'use strict';

const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

const { ripulisci } = require('./ripulisci');

const SAMPLE_RATE = 22050;

// Ends the run through main's catch: process.exit would drop the output still queued for a
// pipe that the reader has not emptied yet.
class Fine extends Error {
  constructor(codice, messaggio) {
    super(messaggio);
    this.codice = codice;
  }
}

function esci(codice, messaggio) {
  throw new Fine(codice, messaggio);
}

function leggiArgomenti(argv) {
  let audio = '';
  let uscita = '';
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '-o') uscita = argv[++i] || '';
    else if (!audio) audio = argv[i];
  }
  if (!audio || !uscita) esci(2, 'usage: notarel <audio> -o <outdir>');
  return { audio: path.resolve(audio), uscita: path.resolve(uscita) };
}

function aspetta(ms) {
  return new Promise((r) => setTimeout(r, ms));
}

async function comportamentoFinto(modo) {
  if (modo === 'fallisci') esci(3, 'notarel: simulated failure');
  if (modo === 'lento') {
    const totale = Number(process.env.ZOR_NOTAREL_LENTO_MS || 30000);
    for (let t = 0; t < totale; t += 200) {
      process.stdout.write(`waiting ${t} ms\r`);
      await aspetta(200);
    }
  }
  if (modo === 'inonda') {
    const riga = 'flood '.repeat(16) + '\n';
    for (let scritti = 0; scritti < 2 * 1024 * 1024; scritti += riga.length) process.stdout.write(riga);
  }
}

// ffmpeg decodes anything it can read to mono float samples at the model's rate.
function decodifica(audio) {
  const ffmpeg = process.env.ZOR_FFMPEG_EXECUTABLE || 'ffmpeg';
  const r = spawnSync(ffmpeg, ['-nostdin', '-v', 'error', '-i', 'file:' + audio, '-ac', '1', '-ar',
    String(SAMPLE_RATE), '-f', 'f32le', '-'], { maxBuffer: 1 << 30 });
  if (r.error) esci(4, 'notarel: cannot run ffmpeg: ' + r.error.message);
  if (r.status !== 0) esci(4, 'notarel: cannot decode ' + audio + ': ' + String(r.stderr).trim());
  const b = r.stdout;
  return new Float32Array(b.buffer.slice(b.byteOffset, b.byteOffset + (b.length - (b.length % 4))));
}

async function caricaModello(tf) {
  const cartella = path.join(path.dirname(require.resolve('@spotify/basic-pitch/package.json')), 'model');
  const modello = JSON.parse(fs.readFileSync(path.join(cartella, 'model.json'), 'utf8'));
  const pesi = modello.weightsManifest.flatMap((g) => g.paths.map((p) => fs.readFileSync(path.join(cartella, p))));
  const tutti = Buffer.concat(pesi);
  const buffer = tutti.buffer.slice(tutti.byteOffset, tutti.byteOffset + tutti.length);
  const weightSpecs = modello.weightsManifest.flatMap((g) => g.weights);
  return tf.loadGraphModel(tf.io.fromMemory({ modelTopology: modello.modelTopology, weightSpecs, weightData: buffer }));
}

async function trascrivi(campioni) {
  const tf = require('@tensorflow/tfjs');
  require('@tensorflow/tfjs-backend-wasm');
  const { BasicPitch, outputToNotesPoly, noteFramesToTime } = require('@spotify/basic-pitch');
  const bp = new BasicPitch(caricaModello(tf));
  // tfjs 3.x frames the signal wrongly on wasm ("Unknown dtype undefined"): the framing runs on
  // the cpu backend and only its result moves to wasm, where the model runs fast.
  const preparaSuWasm = bp.prepareData.bind(bp);
  bp.prepareData = async (dati) => {
    await tf.setBackend('cpu');
    const [tensore, lunghezza] = await preparaSuWasm(dati);
    const valori = tensore.dataSync();
    const forma = tensore.shape;
    tensore.dispose();
    await tf.setBackend('wasm');
    return [tf.tensor3d(valori, forma), lunghezza];
  };
  const frames = [];
  const onsets = [];
  let ultimo = -1;
  await bp.evaluateModel(campioni, (f, o) => {
    frames.push(...f);
    onsets.push(...o);
  }, (p) => {
    const percento = Math.floor(p * 100);
    if (percento !== ultimo) {
      ultimo = percento;
      process.stdout.write(`Transcribing: ${percento}%\r`);
    }
  });
  process.stdout.write('\n');
  return noteFramesToTime(outputToNotesPoly(frames, onsets, 0.5, 0.3, 5));
}

function scriviMidi(note, file) {
  const { Midi } = require('@tonejs/midi');
  const midi = new Midi();
  const traccia = midi.addTrack();
  traccia.name = 'Pianoforte';
  traccia.channel = 0;
  traccia.instrument.number = 0;
  for (const n of note) {
    traccia.addNote({ midi: n.pitchMidi, time: n.startTimeSeconds, duration: n.durationSeconds,
      velocity: Math.min(1, Math.max(0.1, n.amplitude)) });
  }
  fs.writeFileSync(file, Buffer.from(midi.toArray()));
}

async function main() {
  const { audio, uscita } = leggiArgomenti(process.argv.slice(2));
  const modo = process.env.ZOR_NOTAREL_FINTO || '';
  await comportamentoFinto(modo);
  if (!fs.existsSync(audio)) esci(2, 'notarel: audio file not found: ' + audio);
  fs.mkdirSync(uscita, { recursive: true });
  const base = path.basename(audio).replace(/\.[^.]*$/, '');

  process.stdout.write('Loading audio...\n');
  const campioni = decodifica(audio);
  const secondi = Math.round((campioni.length / SAMPLE_RATE) * 100) / 100;
  process.stdout.write('Loading model...\n');
  const grezze = await trascrivi(campioni);
  if (process.env.ZOR_NOTAREL_NOTE_GREZZE) {
    fs.writeFileSync(process.env.ZOR_NOTAREL_NOTE_GREZZE, JSON.stringify(grezze.map((n) => ({
      pitchMidi: n.pitchMidi, startTimeSeconds: n.startTimeSeconds, durationSeconds: n.durationSeconds,
      amplitude: n.amplitude }))) + '\n');
  }
  const { tenute, scartate } = ripulisci(grezze);

  if (modo !== 'senza_midi') {
    scriviMidi(tenute, path.join(uscita, base + (modo === 'altro_nome' ? '_altro' : '') + '.mid'));
  }
  const report = {
    seconds: secondi,
    notes: { transcribed: grezze.length, grouped: 0, inserted: 0, dropped: scartate },
    tracks: [{ name: 'Pianoforte', program: 0, notes: tenute.length, is_drum: false }],
  };
  fs.writeFileSync(path.join(uscita, base + '.json'), JSON.stringify(report, null, 2) + '\n');
  process.stdout.write(`Done: ${tenute.length} notes\n`);
}

main().catch((e) => {
  const fine = e instanceof Fine ? e : new Fine(1, 'notarel: ' + (e && e.stack ? e.stack : e));
  if (fine.message) process.stdout.write(fine.message + '\n');
  process.exitCode = fine.codice;
});
