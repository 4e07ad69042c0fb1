#pragma once
// Recording stand-ins for the platform interfaces of a certificate delivery.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/certificate/platform.h"

namespace velmora::testing {

// Records every target; answers `answer` (false: no application for it).
struct RecordingAction : platform::DefaultAction {
    bool open(const std::string& target) override {
        targets.push_back(target);
        return answer;
    }
    std::vector<std::string> targets;
    bool answer = true;
};

// Returns `answer` (nothing: cancelled) and counts the questions.
struct ScriptedSaveDialog : platform::SaveFileDialog {
    std::optional<std::filesystem::path> ask_pdf_path() override {
        ++asked;
        return answer;
    }
    std::optional<std::filesystem::path> answer;
    int asked = 0;
};

struct FixedTempDirectory : platform::TempDirectory {
    FixedTempDirectory() = default;
    explicit FixedTempDirectory(std::filesystem::path d) : dir(std::move(d)) {}
    std::filesystem::path path() override { return dir; }
    std::filesystem::path dir;
};

}  // namespace velmora::testing
