// Written by scripts/fixtures/final_tables_references.py (cctbx, numpy).
#pragma once

namespace final_tables_ref {

inline constexpr float Si_a = 5.4309f;
inline constexpr float Si_111_d = 3.1355316f;
inline constexpr float Si_111_stl = 0.1594626f;
inline constexpr float Si_111_two_theta = 28.442636f;
// Two phases (S 2, sigma 0.02, V 100, ATZ 50) and (1, 0.01, 100, 100).
inline constexpr float Two_Phase_Sigma_1 = 0.353553f;
inline constexpr float Two_Phase_Sigma_2 = 0.353553f;
inline constexpr float One_Phase_Sigma = 0.000000f;

} // namespace final_tables_ref
