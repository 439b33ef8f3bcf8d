// The peak clusters of an annealing run scored on a powder profile: the
// points of the pattern's profile-intensity file, turned into the cluster
// list that the cost reads.
#pragma once

#include <string>

namespace lkrn_global_searches {

// Replaces the cluster list of pattern ipat by the points held in
// Profile_Point_Data (the kept ones), in file order. A point's reflections
// NRef1..NRef2 sit at positions MaxREFLX - NRef2 + 1 .. MaxREFLX - NRef1 + 1,
// so the cluster runs upwards from the lower one and its contributions pair
// with them in reverse.
void Load_Peak_Clusters(int ipat);

// False, with a message naming the first cluster at fault, when pattern
// ipat has no cluster or a cluster uses positions outside first..last (the
// reflections whose structure factors the cost computes).
bool Check_Peak_Clusters(int ipat, int iph, int first, int last, std::string &message);

} // namespace lkrn_global_searches
