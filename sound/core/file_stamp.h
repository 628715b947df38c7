// What tells one version of a file from another, and where it is read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sound {

struct FileStamp {
  uint64_t size = 0;
  uint64_t modified = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

class FileProbe {
 public:
  // Nothing when there is no file at path.
  virtual std::optional<FileStamp> fileStamp(std::u16string_view path) const = 0;

 protected:
  ~FileProbe() = default;
};

}  // namespace sound
