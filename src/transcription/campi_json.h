#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

// The optional fields of the JSON reports that Notarel and the diagnostics script write: a
// missing key or a value of another type reads as the default.

inline int64_t CampoIntero(const nlohmann::json& oggetto, const char* chiave, int64_t predefinito) {
    const auto it = oggetto.find(chiave);
    return it != oggetto.end() && it->is_number() ? it->get<int64_t>() : predefinito;
}

inline std::string CampoTesto(const nlohmann::json& oggetto, const char* chiave, const std::string& predefinito) {
    const auto it = oggetto.find(chiave);
    return it != oggetto.end() && it->is_string() ? it->get<std::string>() : predefinito;
}

inline bool CampoBooleano(const nlohmann::json& oggetto, const char* chiave, bool predefinito) {
    const auto it = oggetto.find(chiave);
    return it != oggetto.end() && it->is_boolean() ? it->get<bool>() : predefinito;
}
