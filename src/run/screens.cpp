#include "ask/ask.hpp"
#include "run/state.hpp"

namespace zorv {

void showusage(Voice& v) {
    tell(v, "Usage  : Zorv [option(s)] <filename/wildcard> [filename <= use only with /o ]\n\n");
    tell(v, "Options: /?  Show HELP for More Information\n");
    tell(v, "         /l  Create Log File\n");
    tell(v, "         /r  Remove Suspected OK DeCoded Files Manually after DeCoding\n");
    tell(v, "         /d  Delete Suspected Ok DeCoded Files Automatically while DeCoding\n");
    tell(v, "         /s  Include the Files of SubDirectories (not with /o)\n");
    tell(v, "         /o  Using Range Method\n");
    tell(v, "         /8  Write MS-DOS 8.3 File Names\n");
    tell(v, "         --json=FILE  Write a Report for Scripts to FILE (- : Standard Output)\n\n");
}

void showhelp(Voice& v) {
    tell(v, " Usage  : Zorv [option(s)] <filename/wildcard> [filename <= use only with /o ]\n\n");
    tell(v, " <filename/wildcard> - Can be any string if valid to DOS DIR COMMAND\n");
    tell(v, "      eg. zorv *.*  or  zorv a.*  or  zorv abc\n\n");
    tell(v, " [filename] - Need It Only with Option /o Only, Read /o for Details\n\n");
    tell(v, " /l - It will Create a Log File ZORV.LOG to report the Decode Process.\n");
    tell(v, " /r - Without Using /d, It will prompt U whether to Delete those\n");
    tell(v, "      Suspected Successful UUDeCoded Parts or to Do It Later so that U\n");
    tell(v, "      can See if those Parts were UUDeCoded Properly and then Exexcute\n");
    tell(v, "      the Remove Process for those Files.\n");
    tell(v, " /d - It will Delete All Suspected Successful UUDeCoded Parts Automatically\n");
    tell(v, " /s - It will Read the Matching Files of All SubDirectories too (Hidden\n");
    tell(v, "      Ones, Links and a Maildir's tmp Excepted); Decoded Files still go to\n");
    tell(v, "      the Current Directory.\n");
    tell(v, " /o - It will Use Two Index Filename as the Range of those Input File\n");
    tell(v, "      The Rules for Index Filename and Examples are as follows:\n");
    tell(v, "        - String of first_index_file must be smaller than that of last's.\n");
    tell(v, "          eg:  1) Decodes a list of files 'a.01','a.002',...,'a.100'\n");
    tell(v, "                  zorv /o a.01 a.100\n");
    tell(v, "        - In this case, Saved UUEncoded parts can be in incorrect order.\n");
    tell(v, "        - eg:  2) Decodes one file 'picture'\n");
    tell(v, "                  zorv /o picture\n");
    tell(v, "        - In this case, Saved UUEncoded parts must be in ascending order.\n");
    tell(v, " /8 - It will Write Every File Name in the MS-DOS 8.3 Form, Asking U\n");
    tell(v, "      about a Shortened Name; without /8 a Name is Kept as it Stands\n");
    tell(v, "      when this System can Hold it Safely.\n");
    tell(v, " --json=FILE - It will Write a Report for Scripts to FILE, One JSON Record\n");
    tell(v, "      a Line for each Output and each Article (doc/zorv-report.schema.json).\n");
    tell(v, "      FILE Must be New, Empty or an Earlier Report; --json=- Writes it to\n");
    tell(v, "      Standard Output and the Report for People to Standard Error.\n\n");
    tell(v, "                                                    For all who keep their news");
}

}  // namespace zorv
