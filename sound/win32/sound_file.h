// The sound file as the decoder reads it: one handle, opened so that no one writes the file
// while we read it (a replacement by rename still goes through), and the stamp that tells
// this version of the file from the next taken from that handle.
#pragma once

#include <memory>
#include <string_view>

#include "file_bytes.h"
#include "file_stamp.h"
#include "win32_handle.h"

namespace sound::win32 {

class SoundFile final : public sound::FileBytes {
 public:
  // Nothing when there is no such file or it cannot be opened for reading.
  static std::unique_ptr<SoundFile> open(std::u16string_view path);

  uint64_t size() const override { return stamp_.size; }
  size_t readAt(uint64_t offset, std::span<uint8_t> out) override;
  const FileStamp& stamp() const { return stamp_; }

 private:
  SoundFile(winapi::UniqueKernelHandle file, FileStamp stamp)
      : file_(std::move(file)), stamp_(stamp) {}

  winapi::UniqueKernelHandle file_;
  FileStamp stamp_;
};

}  // namespace sound::win32
