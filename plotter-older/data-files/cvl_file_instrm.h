// The step-scan readers of the instrument codes.
#pragma once

namespace curvista_data_files {

// The readers of the instrument codes (INSTRM=0 to 14), the file open on unit 1.
void lecture_fichier_instrm0();
void lecture_fichier_instrm1();
void lecture_fichier_instrm3();
void lecture_fichier_instrm4();
void lecture_fichier_instrm5();
void lecture_fichier_instrm6();
void lecture_fichier_instrm8();
void lecture_fichier_instrm11();
void lecture_fichier_instrm14();

} // namespace curvista_data_files
