#pragma once
#include <span>
#include <string>
#include <string_view>

// One entry of the bilingual message table.
struct TMessaggio {
    std::string_view Chiave;
    std::string_view Italiano;
    std::string_view Inglese;
};

// The whole table in its fixed order: the dialog messages ("rsShowMessage...",
// "rsMessageDlg...") and "rsMenuAiuto", the caption of the pop-up menus' Help item.
std::span<const TMessaggio> TabellaMessaggi();

// The text of a key in the current language; a key not in the table (compared exactly,
// letter case included) comes back unchanged.
std::string GetLocString(std::string_view chiave);
