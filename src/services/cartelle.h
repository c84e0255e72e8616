#pragma once
#include <string>

// Where the suite keeps its own files. Every answer but the home and Music folders is worked
// out on first use and kept for the rest of the run; nothing here shows a message or throws:
// a failure falls back to a less preferred folder. Folders end with "/".

// The system suffix of the data folder's file names ("tobrisa_lin.ini", "archivio_lin.ini").
std::string SuffissoSistema();

// $HOME, else the user's home from the password entry; "" when neither is known.
std::string CartellaHomeUtente();

// The first existing of the XDG music folder, home + "Music" and home + "Musica"; "" when
// none exists.
std::string CartellaMusicaUtente();

// "Tobrisa" in the Music folder when it can be made and written to, else the home folder.
std::string CartellaDatiZor();

// The "log" subfolder of the data folder (the data folder itself when it cannot be made, the
// home folder when the data folder is home). Its old and oversized files are purged the
// first time it is asked for, never when it is the home folder.
std::string CartellaLogZor();

// The global settings file: "tobrisa_lin.ini" in the data folder, copied once from the home
// folder's legacy "tobrisa.ini" while missing; the legacy file itself when the data folder
// is home.
std::string PercorsoIniPrincipale();

// Forgets the three answers kept for the run, so that tests can move the home folder.
void AzzeraCartelleZor();
