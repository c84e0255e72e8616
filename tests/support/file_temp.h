#pragma once
#include <filesystem>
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
