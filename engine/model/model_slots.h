// The slots of the three parameter tables by name: Phase_Slot for the table of
// each phase and pattern, Pattern_Slot for each pattern's own (global) table,
// Atom_Slot for each atom's. The numbers are the 1-based slot numbers the
// tables, the codewords and the parameter names use; where a slot means one
// thing for constant-wavelength patterns and another for time-of-flight, Laue
// or a kind of atom, each meaning has its name, with the same number. The
// names are checked against the parameter names of engine/codes/param_names.cpp.
#pragma once

namespace lkrn_model_slots {

struct Phase_Slot {
    enum : int {
        Scale = 1,
        Bover = 2,
        U = 3, // time of flight: Sig2
        V = 4, // Sig1
        W = 5, // Sig0
        Sig2 = 3,
        Sig1 = 4,
        Sig0 = 5,
        Cell_A = 6,
        Cell_B = 7,
        Cell_C = 8,
        Cell_D = 9,
        Cell_E = 10,
        Cell_F = 11,
        Or1 = 12,
        Or2 = 13,
        Ext1 = 13,  // integrated intensities (Irf 4): Ext1 .. Ext7 at 13 .. 19
        Asym1 = 14, // time of flight: Alpha0
        Alpha0 = 14,
        X = 15,
        Y = 16,
        Eta = 17,     // pseudo-Voigt eta, Pearson VII m, time-of-flight extinction
        Strain1 = 18, // Strain1 .. Strain15: 18 .. 32
        LorStr = 33,
        GSize = 34, // time of flight: Z1
        Z1 = 34,
        Asym2 = 35, // time of flight: Beta0
        Beta0 = 35,
        Lambda_Half = 35, // integrated intensities: the x-Lambda/2 fraction
        Asym3 = 36,       // time of flight: Alpha1
        Alpha1 = 36,
        Asym4 = 37, // time of flight: Beta1
        Beta1 = 37,
        Shift1 = 38, // Shift1 .. Shift3: 38 .. 40
        Chir_Frac = 39,
        Shp1 = 41, // axial divergence: S_L; time of flight: absorption 1
        SL_Asym = 41,
        Shp2 = 42, // axial divergence: D_L; time of flight: absorption 2
        DL_Asym = 42,
        U_Lam2 = 43,
        V_Lam2 = 44,
        W_Lam2 = 45,
        U_Right = 46, // time of flight: Gam2
        Gam2 = 46,
        V_Right = 47, // Gam1
        Gam1 = 47,
        W_Right = 48, // Gam0
        Gam0 = 48,
        Eta_Right = 49, // time of flight: LStr
        LStr = 49,
        X_Right = 50, // time of flight: LSiz
        LSiz = 50,
        L_Size = 51, // time of flight: Z0; also Size1 of the size harmonics 51 .. 59
        Z0 = 51,
        Size1 = 51,
        Alph0t = 60,
        Beta0t = 61,
        Alph1t = 62,
        Beta1t = 63,
        Shf1 = 64,      // Shf1 .. Shf21: 64 .. 84
        PO_MDol_1 = 85, // PO_MDol_i at 83 + 2i, PO_Frac_i at 84 + 2i, i = 1 .. 5
        PO_Frac_1 = 86,
        Zero_ph = 95,
        SyCos_ph = 96,
        SySin_ph = 97,
    };
};

struct Pattern_Slot {
    enum : int {
        Zero = 1,
        SyCos = 2, // time of flight: Dtt1
        Dtt1 = 2,
        SySin = 3, // time of flight: Dtt2
        Dtt2 = 3,
        Ztherm = 4,
        Dtt1t = 5,
        Dtt2t = 6,
        Xcross = 7,
        Wcross = 8,
        Lambda = 9, // time of flight: 2theta of the bank
        TOF_2Theta = 9,
        P0_Mabs = 10,
        Cp_Mabs = 11,
        Tau_Mabs = 12,
        Lambda_Rat = 13,
        Background = 14, // Bck_i at 14 + i
        // The scales of the additional background profiles, k = 1 .. 10 at 290 + k.
        Background_Profile_Scale = Background + 276,
        // Laue patterns: the effective-distance, absorption and flux blocks.
        Laue_DEff = 0,  // Laue_DEff_i at i, i = 1 .. 11
        Laue_Abs = 12,  // Laue_Abs_i at 12 + i
        Laue_Flux = 40, // Laue_flux_i at 40 + i
    };
};

struct Atom_Slot {
    enum : int {
        X = 1,
        Y = 2,
        Z = 3,
        Biso = 4,
        Occ = 5,
        // The moment slots of a magnetic atom of any kind, 6 .. 11, as its
        // record gives them; the names below say what each kind holds there.
        Moment1 = 6,
        // Magnetic atoms (Jbt 1, 10): the real and imaginary moment components
        // and the magnetic phase.
        Rx = 6,
        Ry = 7,
        Rz = 8,
        Ix = 9,
        Iy = 10,
        Iz = 11,
        Mphas = 12,
        // Spherical components (Jbt -1, -10).
        Rmom = 6,
        RPhi = 7,
        RThet = 8,
        Imom = 9,
        IPhi = 10,
        IThet = 11,
        // Helical moments (Hel 2).
        Mr = 6,
        Mi = 7,
        HChi = 8,
        HPhi = 9,
        HThet = 10,
        // Conical moments (Jbt 5): the moment and its angle in the cone are at
        // Rmom and RPhi, the phase at 8; the first atom holds the cone axis.
        Cone_Mphas = 8,
        PhCon = 9,
        ThCon = 10,
        // Multipole atoms (Isy -2): C1 .. C6 at 6 .. 11, C7 .. C9 at 13 .. 15.
        C1 = 6,
        C7 = 13,
        // Rigid groups (Jbt 4). The first atom of a group holds the group's
        // option (P6), its orientation and origin, and for a satellite group
        // the packed numbers of its reference atoms; the members hold their
        // internal coordinates. Option and references are not refined: their
        // parameter names are those of the other kinds.
        RGB_Option = 6,
        ThRGB = 7,
        PhRGB = 8,
        Dm_In = 9,
        TheIn = 10,
        PhiIn = 11,
        X_RGB = 12,
        Y_RGB = 13,
        Z_RGB = 14,
        ChRGB = 15,
        RGB_Reference = 16,
        // Members of a z-matrix group: the numbers of the three atoms they
        // are bound to, in the P6, THETA and PHI columns.
        ZM_Connect = 6,
        // Free atoms of a rigid-group phase: flags in the P6, THETA and PHI
        // columns. A negative P6 lists the atom, THETA 1 says its betas were
        // given as Uij, a negative PHI lists its betas.
        Free_List = 6,
        Free_Uij = 7,
        Free_List_Betas = 8,
        // Anisotropic displacement.
        Beta11 = 13,
        Beta22 = 14,
        Beta33 = 15,
        Beta12 = 16,
        Beta13 = 17,
        Beta23 = 18,
        FF1 = 19, // form-factor parameters FF1 .. : 19 ..
        FF2 = 20, // the weight of a shaped scatterer (FF1 its radius)
    };
};

} // namespace lkrn_model_slots
