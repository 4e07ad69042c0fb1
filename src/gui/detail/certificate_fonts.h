#pragma once
#include <string>
#include <vector>

namespace velmora::gui {

// The four faces printed on certificates. Throws std::runtime_error naming a missing file.
const std::vector<std::string>& certificate_font_files();
void register_certificate_fonts();

}  // namespace velmora::gui
