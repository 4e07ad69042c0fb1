/*
 * Pastes the values into INI text unescaped, so a line break inside one would start a new line
 * there.
 */
#include "support/sample_files.h"

namespace velmora::testing {

std::string config_ini(const ConfigText& values) {
    return "[API]\nurl = " + values.url + "\n\n[PROXY]\nhttp = " + values.http + "\nhttps = " + values.https +
           "\n\n[DATABASE]\npath_database = " + values.path_database + "\npath_qrcodes = " + values.path_qrcodes +
           "\n\n" + values.more;
}

}  // namespace velmora::testing
