#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// A settings file in INI form, held in memory and written back whole, keeping everything it
// does not touch: unknown sections and keys, their order, comment lines (";" or "#") and
// the spelling of every key line that is not rewritten.
//
// Reading: UTF-8, a byte-order mark at the start is skipped, lines may end in LF or CR LF.
// A line "[name]" opens a section (blanks around the name are dropped); a line with "="
// is a key, split at the first "=", with blanks and tabs trimmed around the key and around
// the value (so a value's own leading or trailing blanks do not survive a reload). Other
// lines are kept as they are. Lines before the first section are kept but are no keys. A
// section named twice is read as one: the lines of the repeat join the first.
// Sections and keys are found without regard to ASCII letter case; when a key is rewritten
// under another case, its first spelling stays. A key named twice in one section reads as
// its first line.
//
// Writing: lines end in LF; "[Section]" then "Key=Value" lines; one empty line between two
// sections, none after the last, the file ends with a LF (blank lines at the end of a
// section are not kept). A new key goes after the last key of its section, a new section
// at the end of the file. Line breaks inside names and values would break the file's
// structure, so they are written as blanks. A key name cannot contain "=" and should not
// begin with ";", "#" or "[" (it would read back as something else).
//
// Numbers: integers in decimal; Booleans written "1"/"0" and read as false only when the
// value begins with "0"; reals written in the shortest form with "." ("1.5", "5") whatever
// the locale. A missing key, an empty value or a value that is not a number of the kind
// asked gives the default; ReadString gives an empty value as it is.
class FileIni {
public:
    FileIni() = default;

    // Loads the file; a missing file gives an empty object. Throws std::runtime_error when
    // the file exists but cannot be read.
    explicit FileIni(std::string percorso);

    const std::string& FileName() const { return percorso_; }

    std::string ReadString(std::string_view sezione, std::string_view chiave, std::string_view predefinito) const;
    int32_t ReadInteger(std::string_view sezione, std::string_view chiave, int32_t predefinito) const;
    bool ReadBool(std::string_view sezione, std::string_view chiave, bool predefinito) const;
    double ReadFloat(std::string_view sezione, std::string_view chiave, double predefinito) const;

    void WriteString(std::string_view sezione, std::string_view chiave, std::string_view valore);
    void WriteInteger(std::string_view sezione, std::string_view chiave, int32_t valore);
    void WriteBool(std::string_view sezione, std::string_view chiave, bool valore);
    void WriteFloat(std::string_view sezione, std::string_view chiave, double valore);

    // Removes every line of the key. A section left with no lines at all disappears.
    void DeleteKey(std::string_view sezione, std::string_view chiave);
    void EraseSection(std::string_view sezione);

    // True when the section holds at least one key.
    bool SectionExists(std::string_view sezione) const;
    // True when the key is present, even with an empty value.
    bool ValueExists(std::string_view sezione, std::string_view chiave) const;

    // Key names of a section in file order (each once, first spelling).
    std::vector<std::string> ReadSection(std::string_view sezione) const;
    // Section names in file order.
    std::vector<std::string> ReadSections() const;
    // Keys and values of a section in file order, as ReadString gives them.
    std::vector<std::pair<std::string, std::string>> ReadSectionValues(std::string_view sezione) const;

    // The whole file as it would be written, and its replacement from a text.
    std::string Text() const;
    void SetText(std::string_view testo);

    // Writes the file through the safe replacement (the old file survives any failure).
    // False, with the reason in the message, when it cannot be written or has no name.
    bool UpdateFile(std::string& messaggio) const;
    bool UpdateFile() const;

    // True when the file as it was loaded already holds exactly what UpdateFile would write
    // (false when there was no file).
    bool Unchanged() const;

private:
    struct Riga {
        bool voce = false;   // a "key=value" line
        std::string chiave;  // as spelled in the file
        std::string valore;
        std::string testo;   // the line as read or last written
    };
    struct Sezione {
        std::string nome;
        std::string intestazione;  // the "[name]" line as read or written
        std::vector<Riga> righe;
    };

    const Sezione* TrovaSezione(std::string_view nome) const;
    Sezione* TrovaSezione(std::string_view nome);
    static const Riga* TrovaVoce(const Sezione& sezione, std::string_view chiave);
    const Riga* TrovaVoce(std::string_view sezione, std::string_view chiave) const;

    Sezione& NuovaSezione(std::string nome, std::string intestazione);
    void IndicizzaSezioni();

    std::string percorso_;
    std::vector<std::string> preambolo_;  // lines before the first section
    std::vector<Sezione> sezioni_;
    // Lower-case name -> index of its first section in sezioni_, so that finding a section
    // costs the same in a file of a hundred thousand sections as in one of ten.
    std::unordered_map<std::string, size_t> indice_;
    std::optional<std::string> letto_;  // the file's bytes as loaded
};

}  // namespace platform
