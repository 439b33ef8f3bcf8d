// Private to the profile-file reader: what its layouts share (prf_reader.cpp holds the common
// steps and the column layout, prf_layouts.cpp the other layouts and fit results).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "plotter/files/prf_reader.h"

namespace lkrn_plotter::prf_detail {

struct Reader {
    Diffraction_Pattern &p;
    Profile_Info &info;
    std::string &message;
    std::size_t length;
    std::string name; // as the caller gave it
    int unit = -1;
    std::string line; // the last record read, at most 256 characters
    std::string record;
    std::array<int, Max_Prf_Phases> nref_ph{};
    std::array<int, Max_Prf_Phases> nvk_ph{};
    long records = -1; // of the whole file, counted when first asked

    // The next record into line; false at the end of the file or on an error.
    bool next_line();
    // Sets the message and returns false, for "return r.fail(...)".
    bool fail(std::string_view text);
    // The records after the last one read: what a count of the file is held against before
    // it sizes anything.
    long lines_left();
    // Fails with "<text>: <count> <what> announced, <left> lines follow".
    bool fail_count(std::string_view text, long long count, std::string_view what, long left);
};

// The records of a file (0 when it cannot be opened).
long count_records(const std::string &file);
// The records of the file on the unit after the last one read.
long records_after(int unit, const std::string &file);

// The layouts other than the columns: true after a complete read.
bool read_zlt(Reader &r);
bool read_fixed(Reader &r);
bool read_single_crystal(Reader &r);
bool read_pair_distribution(Reader &r);

// x, Yobs, Ycalc and background (and sigma when asked) of npts zeros.
void allocate_points(Diffraction_Pattern &p, int npts, bool with_sigma);
// The five per-reflection lists of nref entries, vector numbers 0, phases 1.
void allocate_reflections(Profile_Info &info, int nref);
// The vector counts of the phases and the cleared table of their vectors.
void allocate_kvectors(Reader &r, int nphases);
// Component c (0-2) of vector k (1-based) of phase ph (1-based).
float &kvector(Profile_Info &info, int c, int k, int ph);
float kvector(const Profile_Info &info, int c, int k, int ph);

// The label of a reflection; wide: the fixed layout's four blanks before "Lambda".
std::string reflection_label(const Profile_Info &info, int h, int k, int l, int phase, int iv,
                             int wavelength, bool file_has_kvectors, bool wide);

// The y range of the points outside every excluded region (maxima from 0).
float y_max_outside_regions(const Diffraction_Pattern &p, const Profile_Info &info);

} // namespace lkrn_plotter::prf_detail
