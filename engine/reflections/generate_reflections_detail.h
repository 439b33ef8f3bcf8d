// Shared between the generator and its width formulas.
#pragma once

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "library/foundation/vec3.h"

namespace lkrn_generate_reflections::detail {

// Geometry and model terms of one stored reflection, as the widths read them.
struct Width_Input {
    int pattern = 0, phase = 0, n = 0; // n: 0-based row
    int component = 1;
    // kind 0
    float theta = 0, t = 0, t2 = 0, cos2 = 0, lambda = 0, position = 0;
    // kind 1
    float d = 0, d2 = 0, n_e = 1;
    // kind 2: the energy term; kinds 3, 4: q = 2s
    float P = 0, q = 0;
    float DST = 0, SZ = 0;
    float layer = 0; // the layered-structure term h_a a*^2 d of the stacking axis
};

// The reciprocal form of a phase's cell by its upper triangle, as the strain,
// size and shift models read it.
inline lkrn_vec3::Mat3 reciprocal_form(const lkrn_vec3::Mat3 &GR) {
    lkrn_vec3::Mat3 Qf{};
    Qf(0, 0) = GR(0, 0);
    Qf(1, 1) = GR(1, 1);
    Qf(2, 2) = GR(2, 2);
    Qf(1, 2) = 2.0f * GR(1, 2);
    Qf(0, 2) = 2.0f * GR(0, 2);
    Qf(0, 1) = 2.0f * GR(0, 1);
    return Qf;
}

// Stores REFS(n, 1), REFS(n, 5..6), HALFG, HALFL and GAM of the row.
void Store_Widths(const Width_Input &in);

// Duplicate test on the stored satellite vectors: a hashed grid whose cells are
// wider than the tolerance, so every vector within the tolerance of a candidate
// lies in one of the at most eight cells around it.
class Satellite_Store {
public:
    void clear() {
        cells_.clear();
        vectors_.clear();
    }
    std::size_t size() const { return vectors_.size(); }
    const lkrn_vec3::Vec3 &at(std::size_t i) const { return vectors_[i]; }
    void add(const lkrn_vec3::Vec3 &v) {
        cells_[key(cell(v[0]), cell(v[1]), cell(v[2]))].push_back(
            static_cast<int>(vectors_.size()));
        vectors_.push_back(v);
    }
    bool contains(const lkrn_vec3::Vec3 &v, float tol) const {
        const std::int64_t lo0 = cell(v[0] - tol), hi0 = cell(v[0] + tol);
        const std::int64_t lo1 = cell(v[1] - tol), hi1 = cell(v[1] + tol);
        const std::int64_t lo2 = cell(v[2] - tol), hi2 = cell(v[2] + tol);
        for (std::int64_t a = lo0; a <= hi0; ++a)
            for (std::int64_t b = lo1; b <= hi1; ++b)
                for (std::int64_t c = lo2; c <= hi2; ++c) {
                    auto it = cells_.find(key(a, b, c));
                    if (it == cells_.end())
                        continue;
                    for (int i : it->second) {
                        const lkrn_vec3::Vec3 &u = vectors_[static_cast<std::size_t>(i)];
                        if (std::fabs(u[0] - v[0]) <= tol && std::fabs(u[1] - v[1]) <= tol &&
                            std::fabs(u[2] - v[2]) <= tol)
                            return true;
                    }
                }
        return false;
    }

private:
    static constexpr float Cell_Width = 1.0e-3f;
    static std::int64_t cell(float x) {
        return static_cast<std::int64_t>(std::floor(static_cast<double>(x) / Cell_Width));
    }
    static std::uint64_t key(std::int64_t a, std::int64_t b, std::int64_t c) {
        auto u = [](std::int64_t x) { return static_cast<std::uint64_t>(x) & 0x1FFFFFu; };
        return (u(a) << 42) | (u(b) << 21) | u(c);
    }
    std::unordered_map<std::uint64_t, std::vector<int>> cells_;
    std::vector<lkrn_vec3::Vec3> vectors_;
};

} // namespace lkrn_generate_reflections::detail
