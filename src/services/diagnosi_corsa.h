#pragma once
#include <string>

// The diagnostic tables of a run (the base diagnosis of the stems, its per-engine copy, the
// sustained peaks, the role report) describe the output that the run puts in place. While a
// run is open (TCorsaDiagnosi), each table is written beside its final name and the run's
// tables go into place together only when the run succeeds (Conferma); a run that fails or
// is cancelled deletes its own and leaves the previous ones, which still describe the output
// in place. Without an open run a table is written under its final name at once. GUI thread,
// like the runs and the writers of their tables.

// Where a table whose final name is `finale` is written now: inside an open run
// finale + ".zor-part", and the table belongs to the run's set; outside one, finale itself.
std::string PercorsoDiagnosiCorsa(const std::string& finale);

class TCorsaDiagnosi {
public:
    // Opens a run; inside a run already open it only joins it (the outer one decides).
    TCorsaDiagnosi();
    // Without Conferma the tables this run wrote are deleted and the previous ones stay.
    ~TCorsaDiagnosi();
    TCorsaDiagnosi(const TCorsaDiagnosi&) = delete;
    TCorsaDiagnosi& operator=(const TCorsaDiagnosi&) = delete;

    // The run succeeded: every table of its set replaces the previous one (through the safe
    // replacement), and a table of the set that the run named but did not write leaves no
    // previous one behind, as the writers would have deleted it at once.
    void Conferma();

private:
    bool apre_ = false;
};
