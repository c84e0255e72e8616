#include "services/messaggi.h"

#include "services/lingua.h"

std::string GetLocString(std::string_view chiave) {
    for (const TMessaggio& messaggio : TabellaMessaggi()) {
        if (messaggio.Chiave == chiave) {
            return std::string(GetLanguage() == langEN ? messaggio.Inglese : messaggio.Italiano);
        }
    }
    return std::string(chiave);
}
