/*
 * Holds the fixed wording of the structure CIF as constant line tables and hands one out by its
 * number. The tables are fragments, not complete CIF pieces: some stop at an item name or a loop
 * header whose values the caller has to supply, and table 2 starts by closing a field the caller
 * opened. The lookup returns a view of the chosen table without copying it, so nothing is built or
 * changed at run time and no state links one call to the next. Order matters for the resulting
 * text, since such a fragment parses properly only next to its matching neighbours.
 */
#include "engine/export/cif_template.h"

#include <array>
#include <string_view>

namespace lkrn_cif_template {

namespace {

// One line a row, as written. The synchrotron block (T18) leaves the radiation
// type unquoted: a lone opening quote would make the whole file unreadable to
// CIF parsers.
// clang-format off
// T1: file header.
inline constexpr std::array<std::string_view, 92> T1{{
    "##############################################################################",
    "###      Kestrand-generated CIF output file  (version: Dec 2026)           ###",
    "###      Template of CIF submission form for structure report              ###",
    "##############################################################################",
    " ",
    "# This file has been generated using Kestrand taking one example of ",
    "# structure report provided by Acta Cryst. It is given as a 'template' with ",
    "# filled structural items. Many other items are left unfilled and it is the  ",
    "# responsibility of the user to properly fill or suppress them. In principle ",
    "# all question marks '?' should be replaced by the appropriate text or ",
    "# numerical value depending on the kind of CIF item. ",
    "# See the document: cif_core.dic (URL: listed on the project's issue tracker) for details. ",
    " ",
    "# Please notify any error or suggestion to: ",
    "#           the project's issue tracker",
    "# Improvements will be progressively added as needed.",
    " ",
    "#=============================================================================",
    " data_global",
    "#=============================================================================",
    " ",
    "# PROCESSING SUMMARY (IUCr Office Use Only)",
    " ",
    "_journal_data_validation_number      ?",
    " ",
    "_journal_date_recd_electronic        ?",
    "_journal_date_to_coeditor            ?",
    "_journal_date_from_coeditor          ?",
    "_journal_date_accepted               ?",
    "_journal_date_printers_first         ?",
    "_journal_date_printers_final         ?",
    "_journal_date_proofs_out             ?",
    "_journal_date_proofs_in              ?",
    "_journal_coeditor_name               ?",
    "_journal_coeditor_code               ?",
    "_journal_coeditor_notes",
    "; ?",
    ";",
    "_journal_techeditor_code             ?",
    "_journal_techeditor_notes",
    "; ?",
    ";",
    "_journal_coden_ASTM                  ?",
    "_journal_name_full                   ?",
    "_journal_year                        ?",
    "_journal_volume                      ?",
    "_journal_issue                       ?",
    "_journal_page_first                  ?",
    "_journal_page_last                   ?",
    "_journal_paper_category              ?",
    "_journal_suppl_publ_number           ?",
    "_journal_suppl_publ_pages            ?",
    " ",
    "#=============================================================================",
    " ",
    "# 1. SUBMISSION DETAILS",
    " ",
    "_publ_contact_author_name            ?  # Name of author for correspondence",
    "_publ_contact_author_address            # Address of author for correspondence",
    "; ?",
    ";",
    "_publ_contact_author_email           ?",
    "_publ_contact_author_fax             ?",
    "_publ_contact_author_phone           ?",
    " ",
    "_publ_contact_letter",
    "; ?",
    ";",
    " ",
    "_publ_requested_journal              ?",
    "_publ_requested_coeditor_name        ?",
    "_publ_requested_category             ?   # Acta C: one of CI/CM/CO/FI/FM/FO",
    " ",
    " ",
    "# Definition of non standard CIF items (Reliability indices used in KESTRAND) ",
    " ",
    "loop_ ",
    "_publ_manuscript_incl_extra_item",
    "_publ_manuscript_incl_extra_info",
    "_publ_manuscript_incl_extra_defn",
    "#      Name                               Explanation                 Standard?",
    "#     ------                              -----------                 ---------",
    " '_pd_proc_ls_prof_cR_factor'    'Prof. R-factor CORRECTED for background'   no",
    " '_pd_proc_ls_prof_cwR_factor'   'wProf.R-factor CORRECTED for background'   no",
    " '_pd_proc_ls_prof_cwR_expected' 'wProf.Expected CORRECTED for background'   no",
    " '_pd_proc_ls_prof_chi2'         'Chi-square for all considered points'      no",
    " '_pd_proc_ls_prof_echi2'        'Chi-2 for points with Bragg contribution'  no",
    "#=============================================================================",
    " ",
    "# 3. TITLE AND AUTHOR LIST",
    " ",
    "_publ_section_title",
}};

// T2: end of the global block.
inline constexpr std::array<std::string_view, 54> T2{{
    ";",
    "_publ_section_title_footnote",
    ";",
    ";",
    " ",
    "# The loop structure below should contain the names and addresses of all ",
    "# authors, in the required order of publication. Repeat as necessary.",
    " ",
    "loop_",
    "    _publ_author_name",
    "    _publ_author_footnote",
    "    _publ_author_address",
    "?                                   #<--'Last name, first name' ",
    "; ?",
    ";",
    "; ?",
    ";",
    " ",
    "#=============================================================================",
    " ",
    "# 4. TEXT",
    " ",
    "_publ_section_synopsis",
    ";  ?",
    ";",
    "_publ_section_abstract",
    "; ?",
    ";          ",
    "_publ_section_comment",
    "; ?",
    ";",
    "_publ_section_exptl_prep      # Details of the preparation of the sample(s)",
    "                              # should be given here. ",
    "; ?",
    ";",
    "_publ_section_exptl_refinement",
    "; ?",
    ";",
    "_publ_section_references",
    "; ?",
    ";",
    "_publ_section_figure_captions",
    "; ?",
    ";",
    "_publ_section_acknowledgements",
    "; ?",
    ";",
    " ",
    "#=============================================================================",
    " ",
    "#=============================================================================",
    "# If more than one structure is reported, the remaining sections should be ",
    "# completed per structure. For each data set, replace the '?' in the",
    "# data_? line below by a unique identifier.",
}};

// T3: chemical data.
inline constexpr std::array<std::string_view, 21> T3{{
    " ",
    "#=============================================================================",
    " ",
    "# 5. CHEMICAL DATA",
    " ",
    "_chemical_name_systematic",
    "; ?",
    ";",
    "_chemical_name_common             ?",
    "_chemical_formula_moiety          ?",
    "_chemical_formula_structural      ?",
    "_chemical_formula_analytical      ?",
    "_chemical_formula_iupac           ?",
    "_chemical_formula_sum             ?",
    "_chemical_formula_weight          ?",
    "_chemical_melting_point           ?",
    "_chemical_compound_source         ?       # for minerals and ",
    "                                          # natural products",
    " ",
    "loop_",
    "    _atom_type_symbol               ",
}};

// T4: x-ray atom-type items.
inline constexpr std::array<std::string_view, 12> T4{{
    "    _atom_type_scat_Cromer_Mann_a1 ",
    "    _atom_type_scat_Cromer_Mann_b1 ",
    "    _atom_type_scat_Cromer_Mann_a2 ",
    "    _atom_type_scat_Cromer_Mann_b2 ",
    "    _atom_type_scat_Cromer_Mann_a3 ",
    "    _atom_type_scat_Cromer_Mann_b3 ",
    "    _atom_type_scat_Cromer_Mann_a4 ",
    "    _atom_type_scat_Cromer_Mann_b4 ",
    "    _atom_type_scat_Cromer_Mann_c ",
    "    _atom_type_scat_dispersion_real ",
    "    _atom_type_scat_dispersion_imag ",
    "    _atom_type_scat_source          ",
}};

// T5: neutron atom-type items.
inline constexpr std::array<std::string_view, 2> T5{{
    "    _atom_type_scat_length_neutron      ",
    "    _atom_type_scat_source          ",
}};

// T6: section break.
inline constexpr std::array<std::string_view, 3> T6{{
    " ",
    "#=============================================================================",
    " ",
}};

// T7: single-crystal specimen.
inline constexpr std::array<std::string_view, 14> T7{{
    "_cell_measurement_reflns_used        ?",
    "_cell_measurement_theta_min          ?",
    "_cell_measurement_theta_max          ?",
    " ",
    "_exptl_crystal_description           ?",
    "_exptl_crystal_colour                ?",
    "_exptl_crystal_size_max              ?",
    "_exptl_crystal_size_mid              ?",
    "_exptl_crystal_size_min              ?",
    "_exptl_crystal_size_rad              ?",
    "_exptl_crystal_density_diffrn        ?",
    "_exptl_crystal_density_meas          ?",
    "_exptl_crystal_density_method        ?",
    "_exptl_crystal_F_000                 ?",
}};

// T8: powder specimen.
inline constexpr std::array<std::string_view, 33> T8{{
    "# The next three fields give the specimen dimensions in mm.  The equatorial",
    "# plane contains the incident and diffracted beam.",
    " ",
    "_pd_spec_size_axial               ?       # perpendicular to ",
    "                                          # equatorial plane",
    "_pd_spec_size_equat               ?       # parallel to ",
    "                                          # scattering vector",
    "                                          # in transmission",
    "_pd_spec_size_thick               ?       # parallel to ",
    "                                          # scattering vector",
    "                                          # in reflection",
    " ",
    "# The next five fields are character fields that describe the specimen.",
    " ",
    "_pd_spec_mounting                         # This field should be",
    "                                          # used to give details of the ",
    "                                          # container.",
    "; ?",
    ";",
    "_pd_spec_mount_mode               ?       # options are 'reflection'",
    "                                          # or 'transmission'",
    "_pd_spec_shape                    ?       # options are 'cylinder' ",
    "                                          # 'flat_sheet' or 'irregular'",
    "_pd_char_particle_morphology      ?",
    "_pd_char_colour                   ?       # use ICDD colour descriptions",
    " ",
    "# The following three fields describe the preparation of the specimen.",
    "# The cooling rate is in K/min.  The pressure at which the sample was ",
    "# prepared is in kPa.  The temperature of preparation is in K.        ",
    " ",
    "_pd_prep_cool_rate                ?",
    "_pd_prep_pressure                 ?",
    "_pd_prep_temperature              ?",
}};

// T9: absorption and experimental-data heading.
inline constexpr std::array<std::string_view, 16> T9{{
    " ",
    "# The next four fields are normally only needed for transmission experiments.",
    " ",
    "_exptl_absorpt_coefficient_mu        ?",
    "_exptl_absorpt_correction_type       ?",
    "_exptl_absorpt_process_details       ?",
    "_exptl_absorpt_correction_T_min      ?",
    "_exptl_absorpt_correction_T_max      ?",
    " ",
    "#=============================================================================",
    " ",
    "# 7. EXPERIMENTAL DATA",
    " ",
    "_exptl_special_details",
    "; ?",
    ";",
}};

// T10: powder instrument location.
inline constexpr std::array<std::string_view, 13> T10{{
    " ",
    "# The following item is used to identify the equipment used to record ",
    "# the powder pattern when the diffractogram was measured at a laboratory ",
    "# other than the authors' home institution, e.g. when neutron or synchrotron",
    "# radiation is used.",
    " ",
    "_pd_instr_location",
    "; ?",
    ";",
    "_pd_calibration_special_details           # description of the method used",
    "                                          # to calibrate the instrument",
    "; ?",
    ";",
}};

// T11: ambient temperature.
inline constexpr std::array<std::string_view, 2> T11{{
    " ",
    "_diffrn_ambient_temperature          ?",
}};

// T12: laboratory X-ray source.
inline constexpr std::array<std::string_view, 3> T12{{
    "_diffrn_source              ? # Put here: 'rotating-anode X-ray tube' or similar ",
    "_diffrn_radiation_type     'X-ray' ",
    "_diffrn_source_target       ? # Put here the chemical symbol of the anode",
}};

// T13: constant-wavelength neutron source, first part.
inline constexpr std::array<std::string_view, 2> T13{{
    "_diffrn_source           'nuclear reactor' ",
    "_diffrn_radiation_type   'Constant Wavelength Neutron Diffraction' ",
}};

// T14: constant-wavelength neutron source, last line.
inline constexpr std::array<std::string_view, 1> T14{{
    "_diffrn_source_type      ?  # Put here the diffractometer and site",
}};

// T15: time-of-flight neutron source.
inline constexpr std::array<std::string_view, 4> T15{{
    "_diffrn_source           'spallation source'",
    "_diffrn_source_target     ?  # Put here the type of target ",
    "_diffrn_radiation_type   'TOF Neutron Diffraction' ",
    "_diffrn_source_type       ?  # Put here the diffractometer and site ",
}};

// T16: electron source, first part.
inline constexpr std::array<std::string_view, 2> T16{{
    "_diffrn_source                   'Electron Microscope' ",
    "_diffrn_radiation_type           'Electrons' ",
}};

// T17: electron source, last line.
inline constexpr std::array<std::string_view, 1> T17{{
    "_diffrn_source_type  ?  # Put here the type of electron microscope and site",
}};

// T18: synchrotron source.
inline constexpr std::array<std::string_view, 2> T18{{
    "_diffrn_source          'Synchrotron' ",
    "_diffrn_radiation_type  ?  # Put here the name of the beam-line and site ",
}};

// T19: detector.
inline constexpr std::array<std::string_view, 7> T19{{
    " ",
    "_diffrn_radiation_monochromator      ?",
    "_diffrn_measurement_device_type      ?",
    "_diffrn_measurement_method           ?",
    "_diffrn_detector_area_resol_mean     ? # Not in version 2.0.1",
    "_diffrn_detector                     ?",
    "_diffrn_detector_type                ? # make or model of detector",
}};

// T20: single-crystal reflection measurement.
inline constexpr std::array<std::string_view, 26> T20{{
    " ",
    "_diffrn_reflns_number                ?",
    "_diffrn_reflns_av_R_equivalents      ?",
    "_diffrn_reflns_av_sigmaI/netI        ?",
    "_diffrn_reflns_theta_min             ?",
    "_diffrn_reflns_theta_max             ?",
    "_diffrn_reflns_theta_full            ?   # Not in version 2.0.1",
    "_diffrn_measured_fraction_theta_max  ?   # Not in version 2.0.1",
    "_diffrn_measured_fraction_theta_full ?   # Not in version 2.0.1",
    "_diffrn_reflns_limit_h_min           ?",
    "_diffrn_reflns_limit_h_max           ?",
    "_diffrn_reflns_limit_k_min           ?",
    "_diffrn_reflns_limit_k_max           ?",
    "_diffrn_reflns_limit_l_min           ?",
    "_diffrn_reflns_limit_l_max           ?",
    "_diffrn_reflns_reduction_process     ?",
    " ",
    "_diffrn_standards_number             ?",
    "_diffrn_standards_interval_count     ?",
    "_diffrn_standards_interval_time      ?",
    "_diffrn_standards_decay_%            ?",
    "loop_",
    "    _diffrn_standard_refln_index_h",
    "    _diffrn_standard_refln_index_k",
    "    _diffrn_standard_refln_index_l",
    "?   ?   ?",
}};

// T21: powder measurement.
inline constexpr std::array<std::string_view, 10> T21{{
    "_pd_meas_scan_method      ?   # options are 'step', 'cont',",
    "                              # 'tof', 'fixed' or",
    "                              # 'disp' (= dispersive)",
    "_pd_meas_special_details",
    ";  ?",
    ";",
    " ",
    "#  The following four items give details of the measured (not processed)",
    "#  powder pattern.  Angles are in degrees.",
    " ",
}};

// T22: time-of-flight note.
inline constexpr std::array<std::string_view, 3> T22{{
    " ",
    "# The following three items are used for time-of-flight measurements only.",
    " ",
}};

// T23: refinement-data heading.
inline constexpr std::array<std::string_view, 8> T23{{
    " ",
    "#=============================================================================",
    " ",
    "# 8. REFINEMENT DATA",
    " ",
    "_refine_special_details",
    "; ?",
    ";",
}};

// T24: single-crystal refinement items.
inline constexpr std::array<std::string_view, 33> T24{{
    " ",
    "_reflns_number_total                 ?",
    "_reflns_number_gt                    ?  # Not in version 2.0.1",
    "_reflns_threshold_expression         ?  # Not in version 2.0.1",
    " ",
    "_refine_ls_structure_factor_coef     ?",
    "_refine_ls_matrix_type               ?",
    "_refine_ls_R_I_factor                ?",
    "_refine_ls_R_Fsqd_factor             ?",
    "_refine_ls_R_factor_all              ?",
    "_refine_ls_R_factor_gt               ?   # Not in version 2.0.1",
    "_refine_ls_wR_factor_all             ?",
    "_refine_ls_wR_factor_ref             ?   # Not in version 2.0.1",
    "_refine_ls_goodness_of_fit_all       ?",
    "_refine_ls_goodness_of_fit_ref       ?   # Not in version 2.0.1",
    "_refine_ls_restrained_S_all          ?",
    "_refine_ls_restrained_S_obs          ?",
    "_refine_ls_number_reflns             ?",
    "_refine_ls_number_parameters         ?",
    "_refine_ls_number_restraints         ?",
    "_refine_ls_number_constraints        ?",
    "_refine_ls_hydrogen_treatment        ?",
    "_refine_ls_weighting_scheme          ?",
    "_refine_ls_weighting_details         ?",
    "_refine_ls_shift/su_max              ?   # Not in version 2.0.1",
    "_refine_ls_shift/su_mean             ?   # Not in version 2.0.1",
    "_refine_diff_density_max             ?",
    "_refine_diff_density_min             ?",
    "_refine_ls_extinction_method         ?",
    "_refine_ls_extinction_coef           ?",
    "_refine_ls_abs_structure_details     ?",
    "_refine_ls_abs_structure_Flack       ?",
    "_refine_ls_abs_structure_Rogers      ?",
}};

// T25: powder refinement details.
inline constexpr std::array<std::string_view, 20> T25{{
    " ",
    "# Use the next field to give any special details about the fitting of the",
    "# powder pattern.",
    " ",
    "_pd_proc_ls_special_details",
    "; ?",
    ";",
    " ",
    "# The next three items are given as text.",
    " ",
    "_pd_proc_ls_profile_function      ?",
    "_pd_proc_ls_background_function   ?",
    "_pd_proc_ls_pref_orient_corr",
    "; ?",
    ";",
    " ",
    "#  The following profile R-factors are NOT CORRECTED for background",
    "#  The sum is extended to all non-excluded points.",
    "#  These are the current CIF standard",
    " ",
}};

// T26: note on background-corrected R-factors.
inline constexpr std::array<std::string_view, 5> T26{{
    " ",
    "#  The following profile R-factors are CORRECTED for background",
    "#  The sum is extended to all non-excluded points.",
    "#  These items are not in the current CIF standard, but are defined above",
    " ",
}};

// T27: note on the Chi2 items.
inline constexpr std::array<std::string_view, 3> T27{{
    " ",
    "#  The following items are not in the CIF standard, but are defined above",
    " ",
}};

// T28: note on least-squares items.
inline constexpr std::array<std::string_view, 3> T28{{
    " ",
    "#  Items related to LS refinement",
    " ",
}};

// T29: note on angular-dispersive items.
inline constexpr std::array<std::string_view, 5> T29{{
    " ",
    "# The following four items apply to angular dispersive measurements.",
    "# 2theta minimum, maximum and increment (in degrees) are for the ",
    "# intensities used in the refinement.",
    " ",
}};

// T30: end of the powder refinement items.
inline constexpr std::array<std::string_view, 8> T30{{
    " ",
    "_pd_block_diffractogram_id        ?  # The id used for the block containing",
    "                                     # the powder pattern profile (section 11)",
    " ",
    "# Give appropriate details in the next two text fields.",
    " ",
    "_pd_proc_info_excluded_regions    ?",
    "_pd_proc_info_data_reduction      ?",
}};

// T31: programs used, first line.
inline constexpr std::array<std::string_view, 4> T31{{
    " ",
    "# The following items are used to identify the programs used.",
    " ",
    "_computing_data_collection           ?",
}};

// T32: programs used, single-crystal lines.
inline constexpr std::array<std::string_view, 2> T32{{
    "_computing_cell_refinement           ?",
    "_computing_data_reduction            'SIFTORA (LKRN-v.1)'",
}};

// T33: programs used, last lines, and atom-site loop header.
inline constexpr std::array<std::string_view, 18> T33{{
    "_computing_structure_solution        ?",
    "_computing_structure_refinement      KESTRAND",
    "_computing_molecular_graphics        ?",
    "_computing_publication_material      ?",
    " ",
    "#=============================================================================",
    " ",
    "# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS",
    " ",
    "loop_",
    "    _atom_site_label",
    "    _atom_site_fract_x",
    "    _atom_site_fract_y",
    "    _atom_site_fract_z",
    "    _atom_site_U_iso_or_equiv",
    "    _atom_site_occupancy",
    "    _atom_site_adp_type              # Not in version 2.0.1",
    "    _atom_site_type_symbol",
}};

// T34: anisotropic loop header.
inline constexpr std::array<std::string_view, 10> T34{{
    " ",
    "loop_",
    "    _atom_site_aniso_label ",
    "    _atom_site_aniso_U_11  ",
    "    _atom_site_aniso_U_22  ",
    "    _atom_site_aniso_U_33  ",
    "    _atom_site_aniso_U_12  ",
    "    _atom_site_aniso_U_13  ",
    "    _atom_site_aniso_U_23  ",
    "    _atom_site_aniso_type_symbol",
}};

// T35: end of a phase block.
inline constexpr std::array<std::string_view, 72> T35{{
    " ",
    "# Note: if the displacement parameters were refined anisotropically",
    "# the U matrices should be given as for single-crystal studies.",
    " ",
    "#=============================================================================",
    " ",
    "# 10. DISTANCES AND ANGLES / MOLECULAR GEOMETRY ",
    " ",
    "_geom_special_details                ?",
    " ",
    "loop_",
    "    _geom_bond_atom_site_label_1  ",
    "    _geom_bond_atom_site_label_2  ",
    "    _geom_bond_site_symmetry_1    ",
    "    _geom_bond_site_symmetry_2    ",
    "    _geom_bond_distance           ",
    "    _geom_bond_publ_flag          ",
    "    ?   ?   ?   ?   ?   ?",
    " ",
    "loop_",
    "    _geom_contact_atom_site_label_1 ",
    "    _geom_contact_atom_site_label_2 ",
    "    _geom_contact_distance          ",
    "    _geom_contact_site_symmetry_1   ",
    "    _geom_contact_site_symmetry_2   ",
    "    _geom_contact_publ_flag         ",
    "    ?   ?   ?   ?   ?   ?",
    " ",
    "loop_",
    "_geom_angle_atom_site_label_1 ",
    "_geom_angle_atom_site_label_2 ",
    "_geom_angle_atom_site_label_3 ",
    "_geom_angle_site_symmetry_1   ",
    "_geom_angle_site_symmetry_2   ",
    "_geom_angle_site_symmetry_3   ",
    "_geom_angle                   ",
    "_geom_angle_publ_flag         ",
    "?   ?   ?   ?   ?   ?   ?   ?",
    " ",
    "loop_",
    "_geom_torsion_atom_site_label_1 ",
    "_geom_torsion_atom_site_label_2 ",
    "_geom_torsion_atom_site_label_3 ",
    "_geom_torsion_atom_site_label_4 ",
    "_geom_torsion_site_symmetry_1   ",
    "_geom_torsion_site_symmetry_2   ",
    "_geom_torsion_site_symmetry_3   ",
    "_geom_torsion_site_symmetry_4   ",
    "_geom_torsion                   ",
    "_geom_torsion_publ_flag         ",
    "?   ?   ?   ?   ?   ?   ?   ?   ?   ?",
    " ",
    "loop_",
    "_geom_hbond_atom_site_label_D ",
    "_geom_hbond_atom_site_label_H ",
    "_geom_hbond_atom_site_label_A ",
    "_geom_hbond_site_symmetry_D   ",
    "_geom_hbond_site_symmetry_H   ",
    "_geom_hbond_site_symmetry_A   ",
    "_geom_hbond_distance_DH       ",
    "_geom_hbond_distance_HA       ",
    "_geom_hbond_distance_DA       ",
    "_geom_hbond_angle_DHA         ",
    "_geom_hbond_publ_flag         ",
    "?   ?   ?   ?   ?   ?   ?   ?   ?   ?   ?",
    " ",
    "#=============================================================================",
    " ",
    "#=============================================================================",
    "# Additional structures (last six sections and associated data_? identifiers) ",
    "# may be added at this point.                                                 ",
    "#=============================================================================",
}};

// T36: file trailer.
inline constexpr std::array<std::string_view, 5> T36{{
    " ",
    "# The following lines are used to test the character set of files sent by     ",
    "# network email or other means. They are not part of the CIF data set.        ",
    "# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789              ",
    "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ",
}};
// clang-format on

} // namespace

// The tables differ in length and so in array type; a span of constant views gives them one return
// type and carries the length along. For n = 6 the result has 3 entries, for n = 35 it has 72. The
// arrays have static storage and their views point at string literals, so a result stays valid for
// the whole program and the caller must not free it. Entries hold no line end, so the caller has
// to add one after each.
std::span<const std::string_view> Cif_Template_Block(int n) {
    // The case labels, the tables and Block_Count in the header have to change together: a
    // thirty-seventh table would be out of reach without its own case. An array's declared size
    // must also match its rows, since too many rows fail to compile while too few leave empty
    // views at the end that are returned like real lines.
    switch (n) {
    // Ends on the bare item name _publ_section_title, so the title has to be written next as a
    // text field opened by a semicolon in the first column. It also carries the only data heading
    // among the tables, data_global, and the five-row loop that declares the non-standard
    // reliability items to which tables 26 and 27 refer back.
    case 1:
        return T1;
    // The first line is the semicolon that closes the title begun after table 1. With a line such
    // as "; Some title" in between, the field is complete; without one, the semicolon would open a
    // field instead and swallow the footnote item name that follows. The last lines speak of a
    // data line below, so the data heading of a structure has to come after this table.
    case 2:
        return T2;
    // Stops inside a loop header, after its first column _atom_type_symbol. The other column names
    // must come directly after it, from table 4 or table 5, and only then the rows.
    case 3:
        return T3;
    // Adds twelve columns to the one opened by table 3, so an X-ray row needs thirteen values: the
    // symbol, the a and b coefficients 1 to 4 in alternation, c, the two dispersion terms and the
    // source. A source with blanks in it has to be quoted to count as one value.
    case 4:
        return T4;
    // Neutron alternative to table 4, giving three values a row: symbol, scattering length and
    // source. Using both tables in one loop would name _atom_type_scat_source twice, which CIF
    // does not allow.
    case 5:
        return T5;
    // Only a ruled break, with no heading text or section number, so a heading can be put after
    // it. The rule starts with # and is a comment to a CIF parser, so it may stand after the rows
    // of a loop without adding a value.
    case 6:
        return T6;
    // Begins straight with an item name, without a heading of its own. Each item has ? as its
    // value, so the table is complete CIF as it stands. Table 8 is the powder counterpart.
    case 7:
        return T7;
    // The line of _pd_spec_mounting holds only a comment; its value is the text field a few lines
    // further down. A parser skips the comments between, so the field still belongs to that item,
    // but its semicolons must stay in the first column and before the next item name.
    case 8:
        return T8;
    // Straddles two sections: the absorption items finish the specimen part, then heading 7 opens
    // the experimental part. Leaving the table out for lack of absorption data would also drop
    // that heading and _exptl_special_details.
    case 9:
        return T9;
    // Both text fields, for the location and for the calibration, are opened and closed within the
    // table. It can therefore be put in or left out as a unit without unbalancing the semicolons
    // around it.
    case 10:
        return T10;
    // A single item behind a blank line. Being separate from table 10, the temperature can be
    // written whether or not the powder text comes before it.
    case 11:
        return T11;
    // First of the source sets: 12, 13 with 14, 15, 16 with 17, and 18. Each set gives
    // _diffrn_source and _diffrn_radiation_type, and a CIF item may appear just once in a data
    // block, so one block can take only one of these sets.
    case 12:
        return T12;
    // Fills in the source and the radiation type and stops there. The split from table 14 leaves a
    // place for another line before _diffrn_source_type, and no text field or loop is open at that
    // point.
    case 13:
        return T13;
    // Completes table 13 with the diffractometer and site, left as ?. Taken alone it would give a
    // source type with neither source nor radiation. Table 15 contains the same item name, so the
    // two exclude each other within a block.
    case 14:
        return T14;
    // All four lines sit in one table, so nothing can be put between them as it can between tables
    // 13 and 14. The target and the source type stay ? for the user, while the other two items are
    // filled.
    case 15:
        return T15;
    // Both values are filled, and table 17 supplies the rest of the set. The quotes around
    // 'Electron Microscope' are needed: without them CIF would read the two words as two values.
    case 16:
        return T16;
    // The # after the ? is set off by blanks, which makes the remainder of the line a comment. A
    // microscope name with blanks in it has to be quoted when it replaces the ?.
    case 17:
        return T17;
    // Has no _diffrn_source_type, unlike the neutron and electron sets, so the hint about
    // beam-line and site stands on the radiation type line. The ? before the # keeps that item
    // supplied with a value until the user fills it in.
    case 18:
        return T18;
    // Names no source or radiation type, so it can follow whichever source set was chosen without
    // repeating an item. The blank line at the start sets it apart from that set.
    case 19:
        return T19;
    // Ends in a loop of three columns, h, k and l, with one placeholder row of three question
    // marks. The row is needed because a CIF loop must have values; real reflections should
    // replace it, and their values must come in multiples of three.
    case 20:
        return T20;
    // Ends by announcing four items of the measured pattern that are not part of the table, so
    // their lines belong directly after it. In the scan method lines only the ? is a value; the
    // options behind the # signs are comments.
    case 21:
        return T21;
    // Announces three items whose lines belong directly after it. It contains no item name itself,
    // so leaving it out changes what a reader sees but not the data.
    case 22:
        return T22;
    // Its one text field is closed within the table, so table 24 or table 25 can follow directly.
    // It carries the heading of section 8, which neither of those repeats.
    case 23:
        return T23;
    // Each item stands on one line with its own ?, so a single line can be given a value without
    // touching the others. The filled line has to replace the old one, because keeping both would
    // put the same item twice in the block.
    case 24:
        return T24;
    // Closes with the note on R-factors not corrected for background, so the uncorrected values
    // belong right after it, and the corrected ones after table 26. Swapping them would mislabel
    // the numbers for a human reader, while a parser, which skips comments, would not notice.
    case 25:
        return T25;
    // "Defined above" points to the loop in table 1, whose first three rows declare the cR, cwR
    // and expected items. The item names written after this note have to agree with those rows.
    case 26:
        return T26;
    // Refers back to the last two rows of the loop in table 1, _pd_proc_ls_prof_chi2 and
    // _pd_proc_ls_prof_echi2. The first covers all considered points, the second only points with
    // a Bragg contribution, so the two values are not interchangeable.
    case 27:
        return T27;
    // One comment between two blank rows. Those rows hold a single space and are not empty
    // strings, so a test for an empty view does not find them.
    case 28:
        return T28;
    // The range meant here is that of the intensities used in the refinement, whereas the note in
    // table 21 is about the pattern as measured. The values written after each note can therefore
    // differ and must not be exchanged.
    case 29:
        return T29;
    // _pd_block_diffractogram_id is a reference: it is to hold the id of the block with the
    // profile, so both have to be changed together. The two information items have a ? on their
    // own line; a longer text needs the form with semicolons instead.
    case 30:
        return T30;
    // Starts the list of programs and stops after its first item, so that table 32 can be put in
    // or left out before table 33 goes on. No text field or loop is open at either joint.
    case 31:
        return T31;
    // The data reduction value is already filled in, and quoted because it contains a blank. The
    // cell refinement item is left as ? for the user.
    case 32:
        return T32;
    // Ends in an eight-column loop header, so the atom rows must follow at once, each with label,
    // x, y, z, U, occupancy, displacement type and type symbol in this order. An unknown value has
    // to be written as ?, since a gap would shift all later values by one column.
    case 33:
        return T33;
    // Another eight-column header, for rows of label, U11, U22, U33, U12, U13, U23 and type
    // symbol; note that 12 comes before 13 and 23. It needs at least one row after it, so it
    // should be left out when there is no anisotropic atom to list.
    case 34:
        return T34;
    // Its five loops each carry one placeholder row with as many question marks as columns: 6, 6,
    // 8, 10 and 11. Adding or removing a column name means changing that row too, or the values no
    // longer fill whole rows.
    case 35:
        return T35;
    // The text lines start with #, so a parser ignores them, including the quotes and the
    // semicolon in the last one. In that line the double quote and the backslash are escaped in
    // the source; the returned text has one character for each.
    case 36:
        return T36;
    // Zero, negative numbers and anything above 36 give an empty span, with size 0 and a null data
    // pointer. A loop over it does nothing, so a wrong number shows up as absent lines and not as
    // an error. A caller that reads the first entry directly has to check the size before.
    default:
        return {};
    }
}

} // namespace lkrn_cif_template
