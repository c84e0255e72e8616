#include "transcription/stima_notarel.h"

double StimaTempoNotarel(double durataAudio, double velocita) {
    return kAvvioNotarelS + (velocita > 0 ? velocita : kVelocitaNotarelIniziale) * durataAudio;
}

double VelocitaMisurataNotarel(double durataAudio, double secondi) {
    if (durataAudio < kDurataMinimaMisuraS || secondi <= kAvvioNotarelS) return 0;
    return (secondi - kAvvioNotarelS) / durataAudio;
}

double RestanteDaProgresso(double trascorsi, int32_t percento) {
    if (percento < kPercentoMinimoStima) return -1;
    return trascorsi * (100 - percento) / percento;
}

int32_t UltimoPercento(std::string_view uscita) {
    for (size_t segno = uscita.rfind('%'); segno != std::string_view::npos && segno > 0;
         segno = uscita.rfind('%', segno - 1)) {
        size_t inizio = segno;
        while (inizio > 0 && segno - inizio < 4 && uscita[inizio - 1] >= '0' && uscita[inizio - 1] <= '9') --inizio;
        int32_t valore = 0;
        for (size_t i = inizio; i < segno; ++i) valore = valore * 10 + (uscita[i] - '0');
        if (inizio < segno && valore <= 100) return valore;
    }
    return -1;
}
