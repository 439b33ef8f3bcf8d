// The profiles the plotter holds: each a library pattern and its companion Profile_Info,
// which says where the profile came from and carries what only some profiles have (the
// reflection ticks and propagation vectors of a refinement profile, the excluded regions);
// the list of at most 2000 of them; and the operations that clear, copy, exchange, sort and
// trim these records.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "library/diffraction_patterns/diffraction_patterns.h"

namespace lkrn_plotter {

using lkrn_patterns::Diffraction_Pattern;

inline constexpr int Max_Profiles = 2000;
inline constexpr int Max_Excluded_Regions = 100;
// The plot keeps reflection-tick rows for this many phases.
inline constexpr int Max_Tick_Phases = 16;

inline constexpr const char *Max_Profiles_Message =
    "The maximum number of profiles has been attained!";

struct Profile_Info {
    std::string file_name;   // 250
    std::string file_folder; // 250, the folder the file was read from
    std::string title;       // 250
    std::string kind;        // 10: "DATA", "RIETV", "PRF", "MONO", "SMOO", "SUMM", "AVER", "DIFF"
    std::string format_name; // 30
    int nphases = 0;
    int nref = 0;
    // The seven lists that only refinement profiles fill; empty when unallocated.
    std::vector<int> nkvec;         // per phase
    std::vector<float> kvec;        // 3 x largest nkvec x nphases, first index fastest
    std::vector<int> hkl_code;      // per reflection
    std::vector<int> kvec_index;    // per reflection
    std::vector<int> phase;         // per reflection, 1-based
    std::vector<float> position;    // per reflection
    std::vector<std::string> label; // per reflection, 80
    int nexcl = 0;
    std::array<float, Max_Excluded_Regions> excl_low{};
    std::array<float, Max_Excluded_Regions> excl_high{};
};

struct Profile_List_Type {
    int nperfiles = 0;
    std::vector<Diffraction_Pattern> Profiles = std::vector<Diffraction_Pattern>(Max_Profiles);
    std::vector<Profile_Info> ProfileInfos = std::vector<Profile_Info>(Max_Profiles);
    // Per slot: drawn; carries a calculated pattern; ticked in the profile list.
    std::vector<bool> ProfileVisible = std::vector<bool>(Max_Profiles, true);
    std::vector<bool> ProfileIsRietveld = std::vector<bool>(Max_Profiles, false);
    std::vector<bool> ProfileSelected = std::vector<bool>(Max_Profiles, false);
    // The profile whose phases and reflections are shown (1-based, 0 none), meaningful
    // while PrfLoaded.
    int ProfilePRFactive = 0;
    bool PrfLoaded = false;
    // The profiles opened together into an empty plotter are uniform.
    bool ProfilesUniform = false;
    // The raw-data reader was asked for the efficiency correction.
    bool CorrectEfficiency = false;
    // The raw-data reader's mark of raw data in memory.
    bool RawDataLoaded = false;
    // The work profile kept beside the list.
    Diffraction_Pattern WorkProfile;
    Profile_Info WorkInfo;
};
inline Profile_List_Type Profile_List;

void Clear_Profile(Diffraction_Pattern &pattern);
void Clear_Profile_Info(Profile_Info &info);
// Deep copies: the target shares no storage with the source.
void Copy_Profile(const Diffraction_Pattern &source, Diffraction_Pattern &target);
void Copy_Profile_Info(const Profile_Info &source, Profile_Info &target);
void Swap_Profile(Diffraction_Pattern &a, Diffraction_Pattern &b);
void Swap_Profile_Info(Profile_Info &a, Profile_Info &b);
// Exchange sort of profiles 1 to nperfiles by key (1 ascending, 2 descending), the keys
// moving with them; equal keys keep their order, any other direction changes nothing.
void Sort_Profile_List(int direction, std::span<float> key);
// Trims x, y and the calculated profile to exactly npts entries.
void Resize_Profile_Arrays(Diffraction_Pattern &pattern);

// The next free slot for a loader (1-based), or 0 with the message when 2000 are loaded.
int Next_Profile_Slot(std::string &message);

} // namespace lkrn_plotter
