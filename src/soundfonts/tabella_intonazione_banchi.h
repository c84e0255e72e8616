#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/filo_lavoro.h"
#include "soundfonts/preparazione_banchi_sfz.h"

// How well banks are in tune, per family for .sf2 banks and as a whole (family -1) for .sfz
// banks, kept in "intonazione_banchi.tsv" in the data folder: one line per measure, key
// (path|size|time|family) TAB mean TAB dispersion TAB count, lines only ever appended, the
// first line of a key the one that counts. A changed bank (size or time) gets a new key. A
// bank named through a symbolic link is keyed by the bank the link points to.
// The table is loaded once per process and written back by safe replacement after each job;
// it is guarded by BloccoLogIntonazione together with the pool log.

// The table's lines and, beside them, the position of the first line of each key.
struct TTabellaIntonazioneBanchi {
    bool Caricata = false;
    std::vector<std::string> Righe;
    std::unordered_map<std::string, size_t> Indice;
};
extern TTabellaIntonazioneBanchi TabellaIntonazioneBanchi;

std::string PercorsoIntonazioneBanchi();
std::string ChiaveIntonazioneBanco(const std::string& banco, int32_t famiglia);

// The stored measure of a key, count 0 included; false when the table has no such key (or
// the line has fewer than three fields).
bool CercaIntonazioneBanco(const std::string& banco, int32_t famiglia, double& media, double& dispersione,
                           int32_t& conteggio);
// The same with a count above 0.
bool IntonazioneBancoFamiglia(const std::string& banco, int32_t famiglia, double& media, double& dispersione,
                              int32_t& conteggio);

// -1 not measured, 1 in tune (|mean| <= mediaMassima and dispersion <= dispersioneMassima),
// 0 out of tune. An .sfz bank is looked up as family -1; piano (family 0, or an .sfz whose
// name says piano) is allowed a dispersion of 25 cents.
int32_t BancoIntonatoPerFamiglia(const std::string& banco, int32_t famiglia, double mediaMassima,
                                 double dispersioneMassima);

// One work item: a bank and 1 to 3 of its families.
struct TLavoroFam {
    std::string Banco;
    std::vector<int32_t> Famiglie;
};

// The families of one work item measured on a pool thread (4 MiB stack).
class TFamJob {
public:
    TFamJob(const TLavoroFam& lavoro, std::string motore, std::string ffmpeg, bool sfz);
    void Avvia();
    void Attendi() { filo_.Attendi(); }
    bool Finito() const { return finito_.load() != 0; }

    std::string Banco, Motore, FFmpeg;
    bool Sfz = false;
    std::vector<int32_t> Famiglie;
    std::vector<double> Scarti, Dispersioni;
    std::vector<int32_t> Misure;
    std::vector<char> Memorizzabili;  // 0: a probe process failed, the family is measured next run
    int32_t FamiglieFatte = 0;

private:
    void Execute();

    std::atomic<int32_t> finito_{0};
    platform::FiloLavoro filo_;
};

// The worst program of one family (at most three programs, six probes each); false when it
// was stopped or the SF2 bank holds no program of the family in bank 0. `memorizzabile` is
// false when a probe process failed, so that the measure is not stored.
bool MisuraFamigliaBanco(const std::string& motore, const std::string& banco, const std::string& ffmpeg, bool sfz,
                         int32_t famiglia, double& media, double& dispersione, int32_t& conteggio, bool& memorizzabile);

// Measures every bank and family of the list the table does not hold yet, on 2 to 8
// threads. False only when the progress callback asked to stop.
bool MisuraBanchiIntonazione(const std::vector<std::string>& banchi, bool sfz, const std::string& motore,
                             const std::string& ffmpeg, TBancoAvanzamento avanzamento, int32_t& nuove);

// The work items of one bank (families still missing, in pieces of three); true when any.
bool AggiungiLavoriBanco(const std::string& banco, bool sfz, std::vector<TLavoroFam>& lavori);

// Forgets the table in memory, so that the next use loads the file again (tests).
void AzzeraTabellaIntonazioneBanchi();
