// The costs of a configuration: the RF2 of the Monte Carlo search (full
// structure factors) and the cost of the annealing (fast structure factors,
// integrated intensities or peak clusters, R-factor or reduced Chi-squared).
#pragma once

#include <string>
#include <vector>

namespace lkrn_global_searches {

// RF2 of positions first..last of phase iph in pattern ipat, visited from
// the last; c receives the scale ratio used (1 without Nscalef, or when the
// calculated total is zero).
float Monte_Carlo_Score(int ipat, int iph, int iat0, int nat, int first, int last, float sum_obs,
                        float &c);

// One record of a pattern's peak-cluster list.
struct Peak_Cluster {
    float yobs = 0, ycal = 0, backg = 0, sigma2 = 0, position = 0;
    int m = 0, first = 0, last = 0;
    std::vector<float> weights;
};
// Per pattern (index p - 1), with the count, the sum of yobs and their mean
// variance; filled by the reader of the profile-intensity file.
struct Peak_Cluster_List {
    std::vector<Peak_Cluster> clusters;
    float sum_obs = 0, mean_variance = 0;
};
Peak_Cluster_List &Peak_Clusters(int ipat);

// Cost evaluations of the phase being annealed.
inline int Cost_Evaluations = 0;

// Failure of the cost: a Chi-squared with no more observations than
// parameters has no value.
inline bool ERR_SA_Cost = false;
inline std::string ERR_SA_Cost_Mess;

// The cost of the configuration in the tables; "plot" fills the pattern's
// point arrays and returns the number of points put there.
int Simulated_Annealing_Cost(int ipat, int iph, int iat0, int last, int first, float sum_fobs,
                             float &cost, const std::string &option = {});

} // namespace lkrn_global_searches
