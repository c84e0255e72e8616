#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A fresh folder for one test, removed with its contents when the test ends.
class CartellaTest {
public:
    CartellaTest();
    ~CartellaTest();
    CartellaTest(const CartellaTest&) = delete;
    CartellaTest& operator=(const CartellaTest&) = delete;

    const std::filesystem::path& percorso() const { return percorso_; }
    std::string file(const std::string& nome) const { return (percorso_ / nome).string(); }

private:
    std::filesystem::path percorso_;
};

// A whole file as text ("" when it cannot be read), and a new file of the given text.
inline std::string ContenutoFile(const std::string& percorso) {
    std::ifstream file(percorso, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}
inline void ScriviContenuto(const std::string& percorso, const std::string& testo) {
    std::ofstream(percorso, std::ios::binary | std::ios::trunc) << testo;
}
