#include "report/messages.hpp"
#include "run/state.hpp"

namespace zorv {

void showusage(Run& r) {
    tell(r, "Usage  : Zorv [option(s)] <filename/wildcard> [filename <= use only with /o ]\n\n");
    tell(r, "Options: /?  Show HELP for More Information\n");
    tell(r, "         /l  Create Log File\n");
    tell(r, "         /r  Remove Suspected OK DeCoded Files Manually after DeCoding\n");
    tell(r, "         /d  Delete Suspected Ok DeCoded Files Automatically while DeCoding\n");
    tell(r, "         /o  Using Range Method\n\n");
}

void showhelp(Run& r) {
    tell(r, " Usage  : Zorv [option(s)] <filename/wildcard> [filename <= use only with /o ]\n\n");
    tell(r, " <filename/wildcard> - Can be any string if valid to DOS DIR COMMAND\n");
    tell(r, "      eg. zorv *.*  or  zorv a.*  or  zorv abc\n\n");
    tell(r, " [filename] - Need It Only with Option /o Only, Read /o for Details\n\n");
    tell(r, " /l - It will Create a Log File ZORV.LOG to report the Decode Process.\n");
    tell(r, " /r - Without Using /d, It will prompt U whether to Delete those\n");
    tell(r, "      Suspected Successful UUDeCoded Parts or to Do It Later so that U\n");
    tell(r, "      can See if those Parts were UUDeCoded Properly and then Exexcute\n");
    tell(r, "      the Remove Process for those Files.\n");
    tell(r, " /d - It will Delete All Suspected Successful UUDeCoded Parts Automatically\n");
    tell(r, " /o - It will Use Two Index Filename as the Range of those Input File\n");
    tell(r, "      The Rules for Index Filename and Examples are as follows:\n");
    tell(r, "        - String of first_index_file must be smaller than that of last's.\n");
    tell(r, "          eg:  1) Decodes a list of files 'a.01','a.002',...,'a.100'\n");
    tell(r, "                  zorv /o a.01 a.100\n");
    tell(r, "        - In this case, Saved UUEncoded parts can be in incorrect order.\n");
    tell(r, "        - eg:  2) Decodes one file 'picture'\n");
    tell(r, "                  zorv /o picture\n");
    tell(r, "        - In this case, Saved UUEncoded parts must be in ascending order.\n\n");
    tell(r, "                                                    For all who keep their news");
}

}  // namespace zorv
