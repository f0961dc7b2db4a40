// A small country file in cty.dat's format, and its cty.csv, for the tests
// of the country file and of tavo-calc --call: made-up entities whose
// prefixes and calls meet each rule of cty/call_lookup.h, and each kind of
// override.  Nothing here needs GoogleTest.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"

// The entities, in order (index: primary prefix):
//   0 K     Alpha States   prefixes K N W AA, KG4 with zones 8 and 11;
//                          exact calls W1XYZ with its own point, N2ABC/MM
//                          with CQ zone 7, K9OVR with continent SA and UTC-3
//   1 KH6   Beta Isles     KH6 KH7; AA2TT (whose prefix is Alpha's)
//   2 DL    Gamma          DA DL; AA2TT, listed under Beta before
//   3 UA9   Delta East     UA9 R9, UA0 with zones 19 and 33
//   4 UA    Delta West     UA R U
//   5 GM    Epsilon        GM MM; GM4DUP, listed under its part after
//   6 *GM/s Epsilon Part   exact calls GM3SHE and GM4DUP
//   7 EA    Zeta Main      EA
//   8 EA8   Zeta Isles     EA8
//   9 V     Vee            V
//  10 VP2   Vee Two        VP2
//  11 VP2E  Vee Two East   VP2E
// The longitudes are west-positive, as the format has them: Alpha's 75.00
// is 75 degrees west, Gamma's -10.00 is 10 degrees east.
inline const char* const CtyFixture =
    "Alpha States:             05:  08:  NA:   40.00:    75.00:     5.0:  K:\n"
    "    K,N,W,AA,KG4(8)[11],=W1XYZ<10.00/20.00>,=N2ABC/MM(7),\n"
    "    =K9OVR{SA}~3.0~;\n"
    "Beta Isles:               31:  61:  OC:   21.00:   157.00:    10.0:  KH6:\n"
    "    KH6,KH7,=AA2TT;\n"
    "Gamma:                    14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:\n"
    "    DA,DL,=AA2TT;\n"
    "Delta East:               17:  30:  AS:   55.00:   -84.00:    -7.0:  UA9:\n"
    "    UA9,R9,UA0(19)[33];\n"
    "Delta West:               16:  29:  EU:   53.00:   -41.00:    -4.0:  UA:\n"
    "    UA,R,U;\n"
    "Epsilon:                  14:  27:  EU:   56.80:     4.20:     0.0:  GM:\n"
    "    GM,MM,=GM4DUP;\n"
    "Epsilon Part:             14:  27:  EU:   60.50:     1.50:     0.0:  *GM/s:\n"
    "    =GM3SHE,=GM4DUP;\n"
    "Zeta Main:                14:  37:  EU:   40.00:     4.00:    -1.0:  EA:\n"
    "    EA;\n"
    "Zeta Isles:               33:  36:  AF:   28.00:    15.00:     0.0:  EA8:\n"
    "    EA8;\n"
    "Vee:                      30:  59:  OC:  -30.00:  -140.00:   -10.0:  V:\n"
    "    V;\n"
    "Vee Two:                  08:  11:  NA:   18.00:    64.00:     4.0:  VP2:\n"
    "    VP2;\n"
    "Vee Two East:             08:  11:  NA:   18.20:    63.10:     4.0:  VP2E:\n"
    "    VP2E;\n";

// Its cty.csv: every entity's DXCC number but Vee Two East's.
inline const char* const CtyFixtureCsv =
    "K,Alpha States,901,NA,5,8,40.00,75.00,5.0,K N W AA KG4(8)[11];\n"
    "KH6,Beta Isles,902,OC,31,61,21.00,157.00,10.0,KH6 KH7 =AA2TT;\n"
    "DL,Gamma,903,EU,14,28,51.00,-10.00,-1.0,DA DL =AA2TT;\n"
    "UA9,Delta East,904,AS,17,30,55.00,-84.00,-7.0,UA9 R9 UA0(19)[33];\n"
    "UA,Delta West,905,EU,16,29,53.00,-41.00,-4.0,UA R U;\n"
    "GM,Epsilon,906,EU,14,27,56.80,4.20,0.0,GM MM =GM4DUP;\n"
    "*GM/s,Epsilon Part,906,EU,14,27,60.50,1.50,0.0,=GM3SHE =GM4DUP;\n"
    "EA,Zeta Main,907,EU,14,37,40.00,4.00,-1.0,EA;\n"
    "EA8,Zeta Isles,908,AF,33,36,28.00,15.00,0.0,EA8;\n"
    "V,Vee,909,OC,30,59,-30.00,-140.00,-10.0,V;\n"
    "VP2,Vee Two,910,NA,8,11,18.00,64.00,4.0,VP2;\n";

// The fixture written as cty.dat (with its cty.csv beside it when csv) in
// dir; the path of cty.dat.
inline std::string WriteCtyFixture(const std::filesystem::path& dir, bool csv = true) {
  WriteFile(dir / "cty.dat", CtyFixture);
  if (csv) WriteFile(dir / "cty.csv", CtyFixtureCsv);
  return (dir / "cty.dat").string();
}

// The country file of Debian's hamradio-files, which the tests on the real
// file read (and skip, saying so, when it is not installed).
inline constexpr char RealCountryFile[] = "/usr/share/hamradio-files/cty.dat";
