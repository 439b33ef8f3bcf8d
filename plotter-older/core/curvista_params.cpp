/*
 * Allocates and frees the program's shared arrays and stops the program when memory runs out.
 * Every allocation goes through get(), which passes a failure to write_err(); that shows a
 * message, frees what is held and throws Program_Stop. Every release goes through drop(), which
 * skips arrays that are not allocated, so cleanup also works when allocation stopped halfway.
 */
#include "plotter-older/core/curvista_params.h"

#include <new>
#include <string>

#include "library/runtime/program_stop.h"
#include "plotter-older/core/seam.h"

namespace curvista_params {

namespace {

// One allocation under the name its failure message shows; an array still held is freed
// first.
template <class A, class... N> void get(A &array, std::string_view name, N... extents) {
    // Makes a repeated call of the allocation functions possible: the old contents are discarded
    // and the array starts afresh.
    if (array.allocated())
        array.free();
    try {
        // Lets a chosen allocation fail on demand, along the same path as a real shortage. The
        // name must be the one in the message, so "angle_min_zone_exclue" selects ALOW and "ALOW"
        // selects nothing. While fail_allocation_of is empty the test is off.
        if (!detail::fail_allocation_of.empty() && name == detail::fail_allocation_of)
            throw std::bad_alloc();
        array.allocate(extents...);
    } catch (const std::bad_alloc &) {
        // Does not return: the Program_Stop thrown inside leaves get() and the calling allocation
        // function, so the arrays after this one are not attempted.
        write_err(name);
    }
}

template <class A> void drop(A &array) {
    // The check makes a second release harmless, and lets one list serve arrays that may never
    // have been allocated.
    if (array.allocated())
        array.free();
}

} // namespace

// Sizes come from the fixed maxima, not from the data, so the arrays need no resizing when files
// are read. X and Y are indexed by point first, then by pattern. Most per-pattern arrays have
// Max_Patterns entries, but code has Max_Points. An array added here must also be added to
// deallocate_arrays(), or it stays allocated after a failure.
void allocate_arrays() {
    const int np = Max_Patterns, npts = Max_Points, nrefl = Max_Refl;
    get(data_file, "data_file_features", np);
    get(curvista_data_file, "curvista_data_file", 16);
    get(curvista_raw_data_file, "curvista_raw_data_file", 8);
    get(prof_fit_file, "prof_fit_file", 7);
    get(MIC_file, "MIC_file", 4);
    get(MIC_Format_Fichier, "MIC_Format_fichier", np);
    get(KS_format, "KS_Format", np);
    get(nombre_de_points, "nombre_de_points", np);
    get(X, "X", npts, np);
    get(Y, "Y", npts, np);
    get(coef_mult_X, "coef_mult_X", np);
    get(coef_mult_Y, "coef_mult_Y", np);
    get(total_coef_mult_X, "total_coef_mult_X", np);
    get(total_coef_mult_Y, "total_coef_mult_Y", np);
    get(offset_X, "offset_X", np);
    get(offset_Y, "offset_Y", np);
    get(total_offset_X, "total_offset_X", np);
    get(total_offset_Y, "total_offset_Y", np);
    get(fit_point, "fit_point(pat)", np);
    get(code, "code(pat)", npts);
    get(Xmin, "Xmin", np);
    get(Xmax, "Xmax", np);
    get(Ymin, "Ymin", np);
    get(Ymax, "Ymax", np);
    get(diffractometer, "Diffractometer", np);
    get(Moniteur, "Moniteur", np);
    get(step_size, "Step_size", np);
    get(longueur_d_onde, "longueur d'onde", np);
    get(p1, "p1", np);
    get(p2, "p2", np);
    get(temperature, "Temperature", np);
    get(pattern, "pattern_features", np);
    get(set_pattern, "pattern_features_in_setting_file", np);
    get(PRF_pattern, "PRF_attern_features", np);
    get(set_PRF_pattern, "PRF_pattern_features_in_setting_file", np);
    get(ZLT_pattern, "ZLT_attern_features", np);
    get(set_ZLT_pattern, "ZLT_pattern_features_in_setting_file", np);
    get(MIC_pattern, "MIC_pattern_features", np);
    get(set_MIC_pattern, "MIC_pattern_features_in_setting_file", np);
    get(trace_pattern, "trace_pattern", np);
    get(trace_section, "trace_section", 7);
    get(H_ref, "H_ref", nrefl);
    get(ALOW, "angle_min_zone_exclue", Nb_Excluded);
    get(AHIGH, "angle_max_zone_exclue", Nb_Excluded);
    get(vecteur_k, "vecteur_k", Nb_Phases_Max, 64);
    get(write_indices_reflexion, "display_indices", Nb_Phases_Max);
    get(write_position_reflexion, "display_position", Nb_Phases_Max);
    get(write_d_reflexion, "display_d", Nb_Phases_Max);
    get(version, "version", Nb_Run_Entries);
    get(nb_dos_arg, "nb_dos_arg", Nb_Run_Entries);
    get(kestrand_progr, "kestrand_progr", Nb_User_Programs);
    get(user_progr_name, "user_prog_name", Nb_User_Programs);
    get(user_progr, "user_progr", Nb_User_Programs);
    get(user_progr_help, "user_progr_help", Nb_User_Programs);
    get(user_progr_link, "user_progr_link", Nb_User_Programs);
    get(link_exe, "link_exe", Nb_Links);
    get(link_exe_help, "link_exe_help", Nb_Links);
    get(link_exe_log, "link_exe_log", Nb_Links);
    get(web_site_name, "web_site_name", Nb_Web_Sites);
    get(web_site_address, "web_site_address", Nb_Web_Sites);
    get(web_site_comment, "web_site_comment", Nb_Web_Sites);
    get(user_file_extension, "User_file_extension", Nb_User_Files);
    get(user_file_name, "User_file_name", Nb_User_Files);
    // Fresh containers read zero and blank already: X, Y, the program and link texts and
    // user_progr_link are as the allocation must leave them.
}

// Work arrays for a single pattern, so the point arrays have one dimension where X and Y have two.
// The two for excluded regions match ALOW and AHIGH in size.
void allocate_tmp_arrays() {
    const int npts = Max_Points;
    get(tmp_ALOW, "tmp_angle_min_zone_exclue", Nb_Excluded);
    get(tmp_AHIGH, "tmp_angle_max_zone_exclue", Nb_Excluded);
    get(tmp_X, "tmp_X", npts);
    get(tempo_X, "tempo_X", npts);
    get(tmp_Y, "tmp_Y", npts);
    get(tempo_Y, "tempo_Y", npts);
    get(tmp_sigY, "tmp_sigY", npts);
    get(tmp_int, "tmp_int", npts);
}

// Can be called at any moment, including from write_err() in the middle of allocate_arrays(), and
// more than once. If Y fails, for example, the arrays from data_file to X are freed and the rest
// are skipped.
void deallocate_arrays() {
    drop(data_file);
    drop(curvista_data_file);
    drop(curvista_raw_data_file);
    drop(prof_fit_file);
    drop(MIC_file);
    drop(MIC_Format_Fichier);
    drop(KS_format);
    drop(nombre_de_points);
    drop(X);
    drop(Y);
    drop(coef_mult_X);
    drop(coef_mult_Y);
    drop(total_coef_mult_X);
    drop(total_coef_mult_Y);
    drop(offset_X);
    drop(offset_Y);
    drop(total_offset_X);
    drop(total_offset_Y);
    drop(fit_point);
    drop(code);
    drop(Xmin);
    drop(Xmax);
    drop(Ymin);
    drop(Ymax);
    drop(diffractometer);
    drop(Moniteur);
    drop(step_size);
    drop(longueur_d_onde);
    drop(p1);
    drop(p2);
    drop(temperature);
    drop(pattern);
    drop(set_pattern);
    drop(PRF_pattern);
    drop(set_PRF_pattern);
    drop(ZLT_pattern);
    drop(set_ZLT_pattern);
    drop(MIC_pattern);
    drop(set_MIC_pattern);
    drop(trace_pattern);
    drop(trace_section);
    drop(H_ref);
    drop(ALOW);
    drop(AHIGH);
    drop(vecteur_k);
    drop(write_indices_reflexion);
    drop(write_position_reflexion);
    drop(write_d_reflexion);
    drop(version);
    drop(nb_dos_arg);
    drop(kestrand_progr);
    drop(user_progr_name);
    drop(user_progr);
    drop(user_progr_help);
    drop(user_progr_link);
    drop(link_exe);
    drop(link_exe_help);
    drop(link_exe_log);
    drop(web_site_name);
    drop(web_site_address);
    drop(web_site_comment);
    drop(user_file_extension);
    drop(user_file_name);
    // The arrays from here on are not requested by the two allocation functions above. They are
    // released here if they happen to be held.
    drop(sigY);
    drop(sigma);
    drop(raw_sigma);
    drop(position_pic);
    drop(intensite_pic);
    drop(background_pic);
    drop(X_IRESO_4);
    drop(HG_IRESO_4);
    drop(HL_IRESO_4);
    drop(XRDML_line);
    drop(XRDML_intensities_line);
}

// Ends the program by exception, so code after a call to it is not reached.
void write_err(std::string_view name) {
    // Trailing blanks are cut from the name. For a name that is all blanks, find_last_not_of()
    // returns npos, and adding 1 wraps to 0, which leaves an empty name.
    message_text = "! Problem to allocate memory for \"" +
                   std::string(name.substr(0, name.find_last_not_of(' ') + 1)) +
                   "\" array: Program will be stop!";
    // The user sees the message before anything is released, and the answer is kept in
    // message_answer.
    message_answer = curvista_seam::message_box(
        message_text, "Curvista message: memory allocation: ", curvista_seam::MB_ICONSTOP);
    deallocate_arrays();
    // The exception carries the text already shown and the value 1. Being thrown last, it leaves
    // no array of the list above allocated.
    throw lkrn_runtime::Program_Stop(message_text, 1);
}

} // namespace curvista_params
