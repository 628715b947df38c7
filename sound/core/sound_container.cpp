#include "sound_container.h"

#include <cstring>

namespace sound {
namespace {

struct Signature {
  size_t at;
  std::string_view bytes;
};

// The containers and codecs the system's players are known to read.
constexpr Signature kSignatures[] = {
    {0, "OggS"},                                              // Vorbis, Opus, Speex
    {0, "fLaC"},                                              // FLAC
    {0, "RIFF"},                                              // WAVE (any codec), RMID
    {0, "RIFX"},
    {0, "FORM"},                                              // AIFF, AIFF-C
    {0, "MThd"},                                              // MIDI
    {0, "ID3"},                                               // tagged MPEG audio
    {0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11"},                  // ASF: WMA
    {4, "ftyp"},                                              // MP4, M4A
    {0, "#!AMR"},
    {0, ".snd"},                                              // AU
    {0, "caff"},
    {0, "wvpk"},                                              // WavPack
    {0, "MAC "},                                              // Monkey's Audio
    {0, "\x0B\x77"},                                          // AC-3
};

}  // namespace

bool namesASoundContainer(std::span<const uint8_t> head) {
  for (const Signature& s : kSignatures) {
    if (head.size() >= s.at + s.bytes.size() &&
        std::memcmp(head.data() + s.at, s.bytes.data(), s.bytes.size()) == 0) {
      return true;
    }
  }
  // An MPEG audio or AAC (ADTS) frame's sync word.
  return head.size() >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
}

}  // namespace sound
