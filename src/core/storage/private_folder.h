#pragma once
// A folder of this user inside a folder that everybody shares (the system temporary directory),
// for files that no other user may read, replace or block.
//
//   const std::filesystem::path dir = private_folder(temp_dir, "velmora-1000");
//
// `base`/`name` is made (0700) when missing and used when it is a real folder, not a link, owned
// by this process's user and closed to everybody else. One that fails this check is left alone:
// the reason is printed and a fresh folder `base`/`name`-XXXXXX is made and used instead, the
// same one for the rest of the process while it passes the check.
#include <filesystem>
#include <optional>
#include <string>

namespace velmora {

// Throws FileError, naming the folder and the reason, when no folder passing the check can be had.
std::filesystem::path private_folder(const std::filesystem::path& base, const std::string& name);

// Why `folder` fails the check above, or nothing when it passes.
std::optional<std::string> private_folder_problem(const std::filesystem::path& folder);

}  // namespace velmora
