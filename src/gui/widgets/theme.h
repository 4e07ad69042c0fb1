#pragma once
#include <QApplication>

namespace velmora::gui {

inline constexpr const char* kPrimaryColour = "#009688";  // teal

// Light theme with teal as the primary colour, as one style sheet for the whole application.
void apply_theme(QApplication& app);

}  // namespace velmora::gui
