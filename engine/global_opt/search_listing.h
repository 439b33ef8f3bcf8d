// The listing lines of the searches (console, .out and .sum) and the
// annealing files .anl and .cfg.
#pragma once

#include <string>
#include <vector>

namespace lkrn_global_searches {

// Frames of the animation file: NumTemps x NCyclM, at most 9999.
inline int Frame_Count(int temps, int cycles) {
    const long long n = static_cast<long long>(temps) * cycles;
    return n > 9999 ? 9999 : static_cast<int>(n);
}

// The .anl and .cfg files of an annealing run, named by the run code.
class Annealing_Files {
public:
    void open(int ipat);
    void phase_headers(int ipat, int iph, int n);
    void cycle_record(int NT, float T, float C, const std::vector<float> &x);
    void temperature_record(int NT, float T, float cost, float acc, float step, float Cp,
                            const std::vector<float> &avg);
    // The animation file (Ls2 6): its phase header and one frame per cycle.
    void snl_header(int ipat, int iph);
    void frame(int iph, int atom_offset);
    // The viewer file of the current configuration (Ls2 4 or 5).
    void viewer_file(int iph, int atom_offset);
    void close();

private:
    int anl_ = 0, cfg_ = 0, snl_ = 0;
};

// The best configurations of a phase after its search; label: the cost
// label of the annealing (empty for the Monte Carlo search).
void List_Best_Configurations(int iph, bool annealing, const std::string &label = {});
void List_Initial_Configuration(float cost, const std::vector<float> &x);
void List_Temperature(int NT, float T, float acc, float step, const std::string &label, float cost,
                      float abs_dc, float Cp, int evaluations, const std::vector<float> &avg,
                      const std::vector<float> &sig, const std::vector<float> &steps);
void List_Cluster_Profile(int ipat);

} // namespace lkrn_global_searches
