// The refinement program run once on a control file or in sequential mode over a numbered
// series, and the pair-distribution program run on a structure file; the profile file each
// leaves behind is loaded as the refinement profile. The commands are argument lists; the
// runs wait for their program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lkrn_plotter {

inline constexpr int Sequential_Dialog = 151;

// Dialog 151: status 0 with the argument string ("seq <pcr> <code>      1      2 Y N N N
// N" and " -temp <file>") and its words, -1 with "Cancelled". With "Generate Script for
// KS-Seq" ticked the one-line script <pcr>_KSseq.sh is written; a script that cannot be
// written gives status -1 and its message.
void Sequential_Refinement_Dialog(std::string &args, std::vector<std::string> &words, int &status,
                                  std::string &message);

// Asks for a control file (and a data file when the control file needs one), empties the
// profile list, runs the refinement in the control file's folder and loads its profile
// file into the list. Status 0 when loaded; a cancelled dialog gives -1 with "Cancelled"
// and leaves the list as it was.
void Run_Refinement_Program(int &status, std::string &message);

// Runs the pair-distribution program on the structure file (its folder is dropped, the
// run is in the current folder) and loads name.prf.
void Run_PDF_And_Load_Prf(std::string &name, int &status);

// The command handlers: the run, then the profile marked as the refinement profile and
// checked against the plot's x-space, then the plot remade.
void Run_Kestrand_Command();
void Run_Pairon_Command(std::string name);
void Run_Sequential_Command();

// Whether the control file names its data files itself ("NPATT" in its first four lines,
// or a job of |2| or |3| after "!Job" within six lines).
bool Control_File_Needs_No_Data(const std::string &file);

void Register_Refinement_Run_Resources();

} // namespace lkrn_plotter
