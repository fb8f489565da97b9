// The crate corpus the syntax corpus tests read: every `.rs` file under
// Debian's cargo registry, in a fixed order.
#ifndef ZARN_TESTS_CORPUS_FILES_H_
#define ZARN_TESTS_CORPUS_FILES_H_

#include <algorithm>
#include <filesystem>
#include <vector>

namespace zarn::test {

inline constexpr const char* kRegistry = "/usr/share/cargo/registry";

// Empty when the registry is absent.
inline std::vector<std::filesystem::path> corpus_files() {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  if (!fs::is_directory(kRegistry)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(
           kRegistry, fs::directory_options::follow_directory_symlink |
                          fs::directory_options::skip_permission_denied)) {
    if (entry.is_regular_file() && entry.path().extension() == ".rs") {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace zarn::test

#endif  // ZARN_TESTS_CORPUS_FILES_H_
