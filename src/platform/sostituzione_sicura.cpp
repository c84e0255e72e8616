#include "platform/sostituzione_sicura.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <system_error>

#include "platform/tempo.h"

namespace platform {
namespace {

std::atomic<TRinominaFile> rinominaProva{nullptr};
std::atomic<TCollegaFile> collegaProva{nullptr};

int Rinomina(const std::string& da, const std::string& a) {
    const TRinominaFile r = rinominaProva.load();
    return r ? r(da.c_str(), a.c_str()) : std::rename(da.c_str(), a.c_str());
}

// Call right after the failing system call, before errno changes.
std::string Errore(const std::string& cosa, const std::string& percorso) {
    return cosa + " " + percorso + ": " + std::strerror(errno);
}

bool ScriviTutto(int fd, std::string_view dati) {
    while (!dati.empty()) {
        const ssize_t scritti = ::write(fd, dati.data(), dati.size());
        if (scritti < 0 && errno == EINTR) continue;
        if (scritti <= 0) return false;
        dati.remove_prefix(static_cast<size_t>(scritti));
    }
    return true;
}

bool ChiudiDopoFsync(int fd, bool ok) {
    ok = ok && ::fsync(fd) == 0;
    return (::close(fd) == 0) && ok;
}

bool ScriviParte(const std::string& parte, std::string_view contenuto, std::string& messaggio) {
    const int fd = ::open(parte.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        messaggio = Errore("Impossibile creare", parte);
        return false;
    }
    if (!ChiudiDopoFsync(fd, ScriviTutto(fd, contenuto))) {
        messaggio = Errore("Impossibile scrivere", parte);
        ::unlink(parte.c_str());
        return false;
    }
    return true;
}

bool CopiaInParte(const std::string& origine, const std::string& parte, std::string& messaggio) {
    const int in = ::open(origine.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        messaggio = Errore("Impossibile leggere", origine);
        return false;
    }
    const int out = ::open(parte.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        messaggio = Errore("Impossibile creare", parte);
        ::close(in);
        return false;
    }
    char blocco[65536];
    ssize_t letti = 0;
    bool ok = true;
    while (ok && (letti = ::read(in, blocco, sizeof blocco)) != 0) {
        if (letti < 0 && errno == EINTR) continue;
        ok = letti > 0 && ScriviTutto(out, std::string_view(blocco, static_cast<size_t>(letti)));
    }
    if (!ok) messaggio = Errore("Impossibile copiare", origine + " in " + parte);
    ::close(in);
    if (!ChiudiDopoFsync(out, ok)) {
        if (ok) messaggio = Errore("Impossibile scrivere", parte);
        ::unlink(parte.c_str());
        return false;
    }
    return true;
}

bool SincronizzaFile(const std::string& percorso, std::string& messaggio) {
    const int fd = ::open(percorso.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !ChiudiDopoFsync(fd, true)) {
        messaggio = Errore("Impossibile scrivere su disco", percorso);
        return false;
    }
    return true;
}

bool Esiste(const std::string& percorso) {
    struct stat info {};
    return ::lstat(percorso.c_str(), &info) == 0;
}

bool ECartella(const std::string& percorso) {
    struct stat info {};
    return ::lstat(percorso.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A backup left by an interrupted earlier run under the same tick is never overwritten.
std::string NomeBackupLibero(const std::string& destinazione) {
    for (uint64_t tick = TickCountMs();; ++tick) {
        std::string nome = destinazione + ".zor-backup-" + std::to_string(tick);
        if (!Esiste(nome)) return nome;
    }
}

// The backup is a second name of the old file, a copy where the file system has no links.
bool FaiBackup(const std::string& destinazione, const std::string& backup, std::string& messaggio) {
    const TCollegaFile c = collegaProva.load();
    if ((c ? c(destinazione.c_str(), backup.c_str()) : ::link(destinazione.c_str(), backup.c_str())) == 0) return true;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) {
        messaggio = Errore("Impossibile conservare", destinazione + " in " + backup);
        return false;
    }
    return CopiaInParte(destinazione, backup, messaggio);
}

// The part file is complete and on disk; one rename puts it in place of the old file, so
// that the destination's name holds a whole file at every moment, even when the process is
// killed halfway: the old one or the new one.
bool MettiAlPosto(const std::string& destinazione, const std::string& parte, std::string& messaggio,
                  PassoSostituzione& passo) {
    passo = PassoSostituzione::psNessuno;
    RecuperaSostituzioniInterrotte(destinazione);
    const bool vecchioPresente = Esiste(destinazione);
    std::string backup;
    if (vecchioPresente) {
        backup = NomeBackupLibero(destinazione);
        if (!FaiBackup(destinazione, backup, messaggio)) {
            passo = PassoSostituzione::psSpostaPrecedente;
            return false;
        }
    }
    const bool spostato = Rinomina(parte, destinazione) == 0;
    if (!spostato) {
        messaggio = Errore("Impossibile spostare", parte + " in " + destinazione);
        passo = PassoSostituzione::psSpostaNuovo;
    }
    // Either way the old file's own name still holds what it should.
    if (vecchioPresente) ::unlink(backup.c_str());
    return spostato;
}

bool RifiutaCartella(const std::string& destinazione, std::string& messaggio) {
    if (!ECartella(destinazione)) return false;
    messaggio = "Impossibile sostituire " + destinazione + ": e' una cartella";
    return true;
}

}  // namespace

bool SostituisciFileConTesto(const std::string& destinazione, std::string_view contenuto, std::string& messaggio) {
    messaggio.clear();
    if (RifiutaCartella(destinazione, messaggio)) return false;
    const std::string parte = destinazione + ".zor-part";
    if (!ScriviParte(parte, contenuto, messaggio)) return false;
    PassoSostituzione passo;
    if (MettiAlPosto(destinazione, parte, messaggio, passo)) return true;
    ::unlink(parte.c_str());
    return false;
}

bool SostituisciFileConFile(const std::string& destinazione, const std::string& fileNuovo, std::string& messaggio) {
    messaggio.clear();
    if (RifiutaCartella(destinazione, messaggio)) return false;
    struct stat info {};
    if (::stat(fileNuovo.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        messaggio = "Impossibile sostituire " + destinazione + ": " + fileNuovo + " non e' un file";
        return false;
    }
    const std::string parte = destinazione + ".zor-part";
    const bool spostato = std::rename(fileNuovo.c_str(), parte.c_str()) == 0;
    if (!spostato) {
        if (errno != EXDEV) {
            messaggio = Errore("Impossibile spostare", fileNuovo + " in " + parte);
            return false;
        }
        if (!CopiaInParte(fileNuovo, parte, messaggio)) return false;
    }
    PassoSostituzione passo;
    if ((!spostato || SincronizzaFile(parte, messaggio)) && MettiAlPosto(destinazione, parte, messaggio, passo)) {
        if (!spostato) ::unlink(fileNuovo.c_str());
        return true;
    }
    // Give the caller its file back.
    if (!spostato || std::rename(parte.c_str(), fileNuovo.c_str()) != 0) ::unlink(parte.c_str());
    return false;
}

bool MettiParteAlPosto(const std::string& destinazione, std::string& messaggio, PassoSostituzione& passo) {
    messaggio.clear();
    passo = PassoSostituzione::psNessuno;
    if (RifiutaCartella(destinazione, messaggio)) return false;
    const std::string parte = destinazione + ".zor-part";
    return SincronizzaFile(parte, messaggio) && MettiAlPosto(destinazione, parte, messaggio, passo);
}

void ImpostaRinominaSostituzione(TRinominaFile rinomina) { rinominaProva.store(rinomina); }

void ImpostaCollegaSostituzione(TCollegaFile collega) { collegaProva.store(collega); }

bool RecuperaSostituzioniInterrotte(const std::string& destinazione) {
    const std::filesystem::path percorso(destinazione);
    const std::string prefisso = percorso.filename().string() + ".zor-backup-";
    const std::filesystem::path cartella = percorso.has_parent_path() ? percorso.parent_path() : ".";
    // Tick -> name, so that the newest backup is the last.
    std::map<uint64_t, std::string> backup;
    std::error_code ec;
    // Stepped with an error code: a folder that changes under the walk ends it, never throws.
    for (std::filesystem::directory_iterator voce(cartella, ec), fine; !ec && voce != fine; voce.increment(ec)) {
        const std::string nome = voce->path().filename().string();
        if (nome.size() <= prefisso.size() || nome.compare(0, prefisso.size(), prefisso) != 0) continue;
        uint64_t tick = 0;
        const char* inizio = nome.data() + prefisso.size();
        const char* termine = nome.data() + nome.size();
        const auto letto = std::from_chars(inizio, termine, tick);
        if (letto.ec == std::errc() && letto.ptr == termine) backup.emplace(tick, voce->path().string());
    }
    bool ripristinato = false;
    if (!backup.empty() && !Esiste(destinazione)) {
        ripristinato = Rinomina(backup.rbegin()->second, destinazione) == 0;
        if (ripristinato) backup.erase(std::prev(backup.end()));
    }
    for (const auto& [tick, nome] : backup) ::unlink(nome.c_str());
    return ripristinato;
}

}  // namespace platform
