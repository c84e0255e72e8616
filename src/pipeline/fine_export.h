#pragma once
#include <functional>
#include <string>

// The end of a successful "Crea File Audio": the exported channel stems of the song are
// deleted and logged; when the MP3 has a same-name SRT the user may go straight on to the
// video tool (apriVideo, on Yes; without it the folder is revealed), otherwise the message
// is shown and the MP3's folder revealed.
void FineExportConProposta(const std::string& messaggio, const std::string& mp3, const std::string& midi,
                           const std::function<void(const std::string&)>& apriVideo = {});
