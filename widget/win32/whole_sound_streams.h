// Sound streams over the whole-file decoder: the file is read through one handle (its stamp
// taken from that handle, writers kept out while it is read) and decoded whole once; each
// opening of the same file after that streams the decoded sound kept from the last.
#pragma once

#include <memory>
#include <optional>

#include "pcm_sound.h"
#include "sound_decoder.h"

namespace merit::win32 {

class WholeSoundStreams final : public SoundDecoder {
 public:
  OpenedSound open(std::u16string_view path) override;

 private:
  std::optional<FileStamp> decodedStamp_;
  std::shared_ptr<const sound::PcmSound> decoded_;  // of the file with decodedStamp_
};

}  // namespace merit::win32
