/*
 * Converts text between std::string, read and written as UTF-8, and QString.
 */
#pragma once
#include <QString>
#include <string>

namespace velmora::gui {
inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string ss(const QString& s) { return s.toStdString(); }
}  // namespace velmora::gui
