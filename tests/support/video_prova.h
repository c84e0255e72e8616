#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cartella_temp.h"
#include "platform/processo.h"
#include "services/archivio.h"
#include "services/archivio_media.h"
#include "services/cartelle.h"
#include "support/file_temp.h"

// What the karaoke video tests look at: files, run folders, ffprobe's view of a video and its
// frames against the bare picture.

inline std::string LeggiFileProva(const std::string& percorso) { return ContenutoFile(percorso); }

// The render's run folders now in the private temporary folder.
inline int CartelleCorsaVideo() {
    int n = 0;
    for (const auto& voce : std::filesystem::directory_iterator(platform::CartellaTemporanea()))
        n += voce.path().filename().string().rfind("tobrisa_", 0) == 0 ? 1 : 0;
    return n;
}

// Codec, size and duration lines of the streams and the file.
inline std::string SondaVideo(const std::string& video) {
    return platform::EseguiProgramma("/usr/bin/ffprobe",
                                     {"-v", "error", "-show_entries", "stream=codec_name,width,height:format=duration",
                                      "-of", "default=noprint_wrappers=1", video})
        .uscita;
}

inline double DurataMedia(const std::string& media) {
    const std::string s = SondaVideo(media);
    const size_t p = s.rfind("duration=");
    return p == std::string::npos ? -1 : std::stod(s.substr(p + 9));
}

// One frame as a 640 x 360 grey picture; ingresso names the frame ("-ss", t, "-i", video).
inline std::string FotogrammaGrigio(const std::vector<std::string>& ingresso) {
    std::vector<std::string> a = {"-v", "error"};
    a.insert(a.end(), ingresso.begin(), ingresso.end());
    for (const char* x : {"-frames:v", "1", "-s", "640x360", "-pix_fmt", "gray", "-f", "rawvideo", "-"}) a.push_back(x);
    platform::OpzioniProcesso soloUscita;
    soloUscita.erroriUniti = false;
    return platform::EseguiProgramma("/usr/bin/ffmpeg", a, soloUscita).uscita;
}

// The share of pixels that clearly differ between a frame of the video and the bare 16:9
// picture: lyrics on the picture change a few percent of it.
inline double DifferenzaDalloSfondo(const std::string& video, const std::string& t, const std::string& sfondo) {
    const std::string a = FotogrammaGrigio({"-ss", t, "-i", video}), b = FotogrammaGrigio({"-i", sfondo});
    if (a.size() != 640 * 360 || b.size() != a.size()) return -1;
    double diversi = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diversi += std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])) > 40 ? 1 : 0;
    return diversi / static_cast<double>(a.size());
}

// Whether the video archive lists the audio.
inline bool NellArchivioVideo(const std::string& percorso) {
    const TStatoArchivio prima = StatoArchivio;
    StatoArchivio.FormatoCorrente = arVideo;
    StatoArchivio.PercorsoArchivio = CartellaDatiZor() + NomeFileArchivio(arVideo, SuffissoSistema());
    StatoArchivio.RadiceBrani = LeggiRadice(StatoArchivio.PercorsoArchivio);
    const auto voci = CaricaArchivio();
    StatoArchivio = prima;
    for (const auto& v : voci)
        if (v.Percorso == percorso) return true;
    return false;
}
