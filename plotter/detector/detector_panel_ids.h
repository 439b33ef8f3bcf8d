// Field numbers of the mode's dialogs 165 (the panel), 166 (reading progress) and 181 (the
// UB matrix), and the toolbar's commands.
#pragma once

namespace lkrn_plotter::detector {

// Dialog 165.
inline constexpr int ID_Instrument = 1577;
// While this box is ticked, the instrument record decides the frame size instead of the instrument
// list.
inline constexpr int ID_Load_Settings = 1656;
inline constexpr int ID_Instrument_File = 1657;
inline constexpr int ID_Instrument_File_Button = 1658;
inline constexpr int ID_Search_Numor = 1620;
inline constexpr int ID_Year = 1626;
inline constexpr int ID_Cycle = 1627;
inline constexpr int ID_Search = 1628;
inline constexpr int ID_Data_Dir = 1579;
inline constexpr int ID_Data_Dir_Button = 1578;
// Filled by the directory scan with the smallest and largest positive numor, or 0 when there is
// none.
inline constexpr int ID_Numor_Initial = 1580;
inline constexpr int ID_Numor_Final = 1581;
inline constexpr int ID_Read_From = 1582;
inline constexpr int ID_Read_To = 1583;
inline constexpr int ID_Read = 1584;
// A label of blanks, noticeable by its colour alone.
inline constexpr int ID_Read_Mark = 1592;
// Captions are field numbers plus 1000, so a captioned field between 1016 and 1024 would collide
// with the buttons 2016 to 2024.
inline constexpr int ID_First_Numor = 2023;
inline constexpr int ID_Previous_Numor = 2017;
inline constexpr int ID_Numor = 1585;
inline constexpr int ID_Next_Numor = 2019;
inline constexpr int ID_Last_Numor = 2021;
inline constexpr int ID_First_Frame = 2022;
inline constexpr int ID_Previous_Frame = 2016;
// Counts frames in detector space and sections of the grid in reciprocal space.
inline constexpr int ID_Frame = 1586;
inline constexpr int ID_Next_Frame = 2018;
inline constexpr int ID_Last_Frame = 2020;
inline constexpr int ID_Highest = 2024;
inline constexpr int ID_Header = 1587;
inline constexpr int ID_Title = 1588;
inline constexpr int ID_Reflection = 1641;
inline constexpr int ID_Angles = 1589;
inline constexpr int ID_N_Frames = 1596;
inline constexpr int ID_Scan_Type = 1590;
inline constexpr int ID_Wavelength = 1591;
// Option 1 is detector space and option 2 reciprocal space; Panel_Field_Changed depends on this
// order.
inline constexpr int ID_View_List = 1648;
inline constexpr int ID_H_View = 1649;
inline constexpr int ID_K_View = 1650;
inline constexpr int ID_L_View = 1651;
inline constexpr int ID_Accept_View = 1652;
inline constexpr int ID_Read_UB = 1654;
inline constexpr int ID_Projection = 1653;
inline constexpr int ID_Preferences = 1597;
// A field's caption label is numbered this much above the field; the group titles sit at
// 0, 1 and 2 above it.
inline constexpr int Caption_Offset = 1000;
// Dialog 166.
inline constexpr int ID_Progress = 1595;
// Dialog 181.
inline constexpr int ID_UB_Text = 1655;

// Toolbar 30107.
inline constexpr int Cmd_Contour_Plot = 40189;
// Exclusive with Cmd_Contour_Plot: choosing one clears the check of the other.
inline constexpr int Cmd_Omega_Scan = 40190;
inline constexpr int Cmd_Cross_Section = 40181;
inline constexpr int Cmd_3D_Plot = 40182;
// One of the three scales is checked at a time, set by set_scale.
inline constexpr int Cmd_Linear_Scale = 40183;
inline constexpr int Cmd_Root_Scale = 40184;
inline constexpr int Cmd_Log_Scale = 40185;
// The check marks of this pair follow Band_Shape.
inline constexpr int Cmd_Rectangle = 40186;
inline constexpr int Cmd_Line = 40187;

} // namespace lkrn_plotter::detector
