// The listing lines of the searches (console, .out and .sum) and the
// annealing files .anl and .cfg.
#pragma once

#include <string>
#include <vector>

namespace lkrn_global_searches {

// The .anl and .cfg files of an annealing run, named by the run code.
class Annealing_Files {
public:
    void open(int ipat);
    void phase_headers(int ipat, int iph, int n);
    void cycle_record(int NT, float T, float C, const std::vector<float> &x);
    void temperature_record(int NT, float T, float cost, float acc, float step, float Cp,
                            const std::vector<float> &avg);
    void close();

private:
    int anl_ = 0, cfg_ = 0;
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
