// Opens a sound file for decoding piece by piece.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "file_stamp.h"
#include "pcm_stream.h"

namespace sound {

struct OpenedSound {
  // The file as it was opened, taken from the handle it is read through; nothing when there
  // is no file (or it cannot be opened).
  std::optional<FileStamp> stamp;
  // Nothing when the file is not one the decoder reads.
  std::unique_ptr<sound::PcmStream> stream;
};

class Decoder {
 public:
  virtual OpenedSound open(std::u16string_view path) = 0;

 protected:
  ~Decoder() = default;
};

}  // namespace sound
