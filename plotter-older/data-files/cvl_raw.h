// Raw files of two-axis neutron diffractometers and of the ESRF multi-analyser.
#pragma once

namespace curvista_data_files {

// Raw neutron and multi-analyser files, the file open on unit 1: one pattern an
// analyser column (ESRF), a detector (4H9: n of 50 or 20 on return; XKD: 70) or the current
// pattern (T51/T71, 7M2).
void data_esrf_multi_analysers();
void read_4h9(int &n);
void read_xkd();
void data_t51_t71();
void read_7m2();
// 7M5 scans (format 57): one scan into the current pattern; several, the store rebuilt for
// twice their number and twice the largest scan, a pattern each, legend "#p ( h k l)".
void read_7m5();

} // namespace curvista_data_files
