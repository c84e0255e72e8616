#pragma once
#include <mutex>
#include <string>
#include <string_view>

// A report text that passes fill and a job later drains into its log. Passes may run on
// worker threads while the GUI thread drains, so every access goes through the lock.
class TTestoRapporto {
public:
    void Accoda(std::string_view testo);
    // The text gathered so far; the report is left empty.
    std::string Prendi();

private:
    std::mutex guardia_;
    std::string testo_;
};
