// A RIFF WAVE file: its format (the "fmt " chunk, the extensible form resolved to the format
// it names) and where its samples lie. PCM and float samples are converted by us; every
// other format (µ-law, A-law, ADPCM, ...) goes to the system's codec with its "fmt " chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "file_bytes.h"

namespace sound {

enum class WaveEncoding { Integer, Float, Codec };

struct WaveFormat {
  WaveEncoding encoding = WaveEncoding::Integer;
  uint16_t tag = 0;  // the format the extensible form names, not 0xFFFE
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint32_t channelMask = 0;          // the extensible form's speakers; 0: the usual order
  std::vector<uint8_t> formatChunk;  // as the file holds it, for the system's codec
  uint64_t dataOffset = 0;
  uint64_t dataBytes = 0;  // cut to what the file holds; whole frames for PCM and float
  // A codec's frames, from the "fact" chunk: its last block is filled up beyond them.
  std::optional<uint64_t> codecFrames;
  friend bool operator==(const WaveFormat&, const WaveFormat&) = default;
};

// Nothing when the file is no WAVE file, or its format or chunks make no sense (no format,
// no samples, a chunk past the file's end, no channels or more than 2^15). The chunks may
// come in any order; samples whose size is 0 or past the file's end run to the first chunk
// after them that is recognisably one, else to the file's end.
std::optional<WaveFormat> parseWave(FileBytes& file);

}  // namespace sound
