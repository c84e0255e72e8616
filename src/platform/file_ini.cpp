#include "platform/file_ini.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

#include "platform/formato_numeri.h"
#include "platform/sostituzione_sicura.h"
#include "platform/testo_ascii.h"

namespace platform {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view testo) {
    const size_t inizio = testo.find_first_not_of(" \t");
    if (inizio == std::string_view::npos) return {};
    const size_t fine = testo.find_last_not_of(" \t");
    return testo.substr(inizio, fine - inizio + 1);
}

// A line break inside a name or value would start a new line of the file.
std::string SenzaACapo(std::string_view testo) {
    std::string risultato(testo);
    std::replace_if(risultato.begin(), risultato.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return risultato;
}

// Names as they read back from the file.
std::string NomePulito(std::string_view nome) { return std::string(Trim(SenzaACapo(nome))); }

bool LeggiIntero(std::string_view testo, int32_t& valore) {
    if (testo.size() > 1 && testo.front() == '+' && testo[1] != '-') testo.remove_prefix(1);
    int32_t letto = 0;
    const auto fine = std::from_chars(testo.data(), testo.data() + testo.size(), letto, 10);
    if (fine.ec != std::errc() || fine.ptr != testo.data() + testo.size()) return false;
    valore = letto;
    return true;
}

// Reads a whole file; false with errno when it cannot be opened or read.
bool LeggiTutto(const std::string& percorso, std::string& contenuto) {
    const int fd = ::open(percorso.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char blocco[65536];
    ssize_t letti = 0;
    while ((letti = ::read(fd, blocco, sizeof blocco)) != 0) {
        if (letti < 0 && errno == EINTR) continue;
        if (letti < 0) break;
        contenuto.append(blocco, static_cast<size_t>(letti));
    }
    const int errore = errno;
    ::close(fd);
    errno = errore;
    return letti == 0;
}

}  // namespace

FileIni::FileIni(std::string percorso) : percorso_(std::move(percorso)) {
    std::string contenuto;
    bool letto = LeggiTutto(percorso_, contenuto);
    // A save killed halfway by an older build left the file only under its backup name.
    int errore = letto ? 0 : errno;
    if (errore == ENOENT && RecuperaSostituzioniInterrotte(percorso_)) {
        letto = LeggiTutto(percorso_, contenuto);
        errore = letto ? 0 : errno;
    }
    if (letto) {
        SetText(contenuto);
        letto_ = std::move(contenuto);
    } else if (errore != ENOENT && errore != ENOTDIR) {
        throw std::runtime_error("Impossibile leggere " + percorso_ + ": " + std::strerror(errore));
    }
}

const FileIni::Sezione* FileIni::TrovaSezione(std::string_view nome) const {
    const auto trovata = indice_.find(MinuscoleAscii(NomePulito(nome)));
    return trovata == indice_.end() ? nullptr : &sezioni_[trovata->second];
}

FileIni::Sezione& FileIni::NuovaSezione(std::string nome, std::string intestazione) {
    indice_.try_emplace(MinuscoleAscii(nome), sezioni_.size());
    return sezioni_.emplace_back(Sezione{std::move(nome), std::move(intestazione), {}});
}

void FileIni::IndicizzaSezioni() {
    indice_.clear();
    for (size_t i = 0; i < sezioni_.size(); ++i) indice_.try_emplace(MinuscoleAscii(sezioni_[i].nome), i);
}

FileIni::Sezione* FileIni::TrovaSezione(std::string_view nome) {
    return const_cast<Sezione*>(std::as_const(*this).TrovaSezione(nome));
}

const FileIni::Riga* FileIni::TrovaVoce(const Sezione& sezione, std::string_view chiave) {
    const std::string cercata = NomePulito(chiave);
    for (const Riga& r : sezione.righe) {
        if (r.voce && UgualiSenzaMaiuscole(r.chiave, cercata)) return &r;
    }
    return nullptr;
}

const FileIni::Riga* FileIni::TrovaVoce(std::string_view sezione, std::string_view chiave) const {
    const Sezione* s = TrovaSezione(sezione);
    return s == nullptr ? nullptr : TrovaVoce(*s, chiave);
}

std::string FileIni::ReadString(std::string_view sezione, std::string_view chiave, std::string_view predefinito) const {
    const Riga* r = TrovaVoce(sezione, chiave);
    return std::string(r == nullptr ? predefinito : std::string_view(r->valore));
}

int32_t FileIni::ReadInteger(std::string_view sezione, std::string_view chiave, int32_t predefinito) const {
    const Riga* r = TrovaVoce(sezione, chiave);
    int32_t valore = predefinito;
    if (r != nullptr) LeggiIntero(r->valore, valore);
    return valore;
}

bool FileIni::ReadBool(std::string_view sezione, std::string_view chiave, bool predefinito) const {
    const Riga* r = TrovaVoce(sezione, chiave);
    if (r == nullptr || r->valore.empty()) return predefinito;
    return r->valore.front() != '0';
}

double FileIni::ReadFloat(std::string_view sezione, std::string_view chiave, double predefinito) const {
    const Riga* r = TrovaVoce(sezione, chiave);
    double valore = predefinito;
    if (r != nullptr) LeggiReale(r->valore, valore);
    return valore;
}

void FileIni::WriteString(std::string_view sezione, std::string_view chiave, std::string_view valore) {
    const std::string nomeChiave = NomePulito(chiave);
    if (nomeChiave.empty()) return;  // "=value" would read back as no key at all
    const std::string testoValore(Trim(SenzaACapo(valore)));
    Sezione* s = TrovaSezione(sezione);
    if (s == nullptr) {
        const std::string nome = NomePulito(sezione);
        s = &NuovaSezione(nome, "[" + nome + "]");
    }
    if (Riga* r = const_cast<Riga*>(TrovaVoce(*s, nomeChiave))) {
        r->valore = testoValore;
        r->testo = r->chiave + "=" + testoValore;
        return;
    }
    // After the last key, so that comments closing the section stay last; in a section
    // without keys, after its comments.
    const auto ultimaVoce = std::find_if(s->righe.rbegin(), s->righe.rend(), [](const Riga& r) { return r.voce; });
    const auto posto = ultimaVoce == s->righe.rend() ? s->righe.end() : ultimaVoce.base();
    s->righe.insert(posto, Riga{true, nomeChiave, testoValore, nomeChiave + "=" + testoValore});
}

void FileIni::WriteInteger(std::string_view sezione, std::string_view chiave, int32_t valore) {
    WriteString(sezione, chiave, std::to_string(valore));
}

void FileIni::WriteBool(std::string_view sezione, std::string_view chiave, bool valore) {
    WriteString(sezione, chiave, valore ? "1" : "0");
}

void FileIni::WriteFloat(std::string_view sezione, std::string_view chiave, double valore) {
    WriteString(sezione, chiave, TestoReale(valore));
}

void FileIni::DeleteKey(std::string_view sezione, std::string_view chiave) {
    Sezione* s = TrovaSezione(sezione);
    if (s == nullptr) return;
    const std::string cercata = NomePulito(chiave);
    const auto tolte =
        std::erase_if(s->righe, [&](const Riga& r) { return r.voce && UgualiSenzaMaiuscole(r.chiave, cercata); });
    if (tolte == 0) return;
    while (!s->righe.empty() && Trim(s->righe.back().testo).empty()) s->righe.pop_back();
    if (s->righe.empty()) EraseSection(sezione);
}

void FileIni::EraseSection(std::string_view sezione) {
    const std::string cercata = NomePulito(sezione);
    if (std::erase_if(sezioni_, [&](const Sezione& s) { return UgualiSenzaMaiuscole(s.nome, cercata); }) > 0) {
        IndicizzaSezioni();
    }
}

bool FileIni::SectionExists(std::string_view sezione) const {
    const Sezione* s = TrovaSezione(sezione);
    return s != nullptr && std::any_of(s->righe.begin(), s->righe.end(), [](const Riga& r) { return r.voce; });
}

bool FileIni::ValueExists(std::string_view sezione, std::string_view chiave) const {
    return TrovaVoce(sezione, chiave) != nullptr;
}

std::vector<std::pair<std::string, std::string>> FileIni::ReadSectionValues(std::string_view sezione) const {
    std::vector<std::pair<std::string, std::string>> voci;
    const Sezione* s = TrovaSezione(sezione);
    if (s == nullptr) return voci;
    std::unordered_set<std::string> viste;  // a repeated key reads as its first line
    for (const Riga& r : s->righe) {
        if (r.voce && viste.insert(MinuscoleAscii(r.chiave)).second) voci.emplace_back(r.chiave, r.valore);
    }
    return voci;
}

std::vector<std::string> FileIni::ReadSection(std::string_view sezione) const {
    std::vector<std::string> chiavi;
    for (auto& [chiave, valore] : ReadSectionValues(sezione)) chiavi.push_back(std::move(chiave));
    return chiavi;
}

std::vector<std::string> FileIni::ReadSections() const {
    std::vector<std::string> nomi;
    for (const Sezione& s : sezioni_) nomi.push_back(s.nome);
    return nomi;
}

std::string FileIni::Text() const {
    std::string testo;
    for (const std::string& riga : preambolo_) testo += riga + '\n';
    for (size_t i = 0; i < sezioni_.size(); ++i) {
        if (i > 0) testo += '\n';
        testo += sezioni_[i].intestazione + '\n';
        for (const Riga& r : sezioni_[i].righe) testo += r.testo + '\n';
    }
    return testo;
}

void FileIni::SetText(std::string_view testo) {
    preambolo_.clear();
    sezioni_.clear();
    indice_.clear();
    if (testo.substr(0, kBom.size()) == kBom) testo.remove_prefix(kBom.size());
    size_t corrente = std::string::npos;  // index of the section being read
    while (!testo.empty()) {
        const size_t fine = std::min(testo.find('\n'), testo.size());
        std::string_view riga = testo.substr(0, fine);
        testo.remove_prefix(std::min(fine + 1, testo.size()));
        if (!riga.empty() && riga.back() == '\r') riga.remove_suffix(1);

        const std::string_view pulita = Trim(riga);
        if (pulita.size() >= 2 && pulita.front() == '[' && pulita.back() == ']') {
            const std::string nome(Trim(pulita.substr(1, pulita.size() - 2)));
            const Sezione* esistente = TrovaSezione(nome);
            if (esistente == nullptr) esistente = &NuovaSezione(nome, std::string(riga));
            corrente = static_cast<size_t>(esistente - sezioni_.data());
            continue;
        }
        if (corrente == std::string::npos) {
            preambolo_.emplace_back(riga);
            continue;
        }
        Riga r{false, {}, {}, std::string(riga)};
        const size_t uguale = riga.find('=');
        const bool commento = pulita.empty() || pulita.front() == ';' || pulita.front() == '#';
        if (!commento && uguale != std::string_view::npos && !Trim(riga.substr(0, uguale)).empty()) {
            r.voce = true;
            r.chiave = Trim(riga.substr(0, uguale));
            r.valore = Trim(riga.substr(uguale + 1));
        }
        sezioni_[corrente].righe.push_back(std::move(r));
    }
    for (Sezione& s : sezioni_) {
        while (!s.righe.empty() && Trim(s.righe.back().testo).empty()) s.righe.pop_back();
    }
}

bool FileIni::UpdateFile(std::string& messaggio) const {
    if (percorso_.empty()) {
        messaggio = "File di impostazioni senza nome";
        return false;
    }
    return SostituisciFileConTesto(percorso_, Text(), messaggio);
}

bool FileIni::UpdateFile() const {
    std::string messaggio;
    return UpdateFile(messaggio);
}

bool FileIni::Unchanged() const { return letto_.has_value() && *letto_ == Text(); }

}  // namespace platform
