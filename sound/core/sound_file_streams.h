// A sound file opened for decoding piece by piece: a RIFF WAVE file (PCM and float samples
// converted here, other formats through the system's codec) or an MPEG audio stream, layer
// III (MP3) or I and II (through the system's codec, fed its frames between the tags). The codecs'
// delay and the LAME encoder's delay and padding are cut off, so the stream holds the
// samples the encoder was given.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "file_bytes.h"
#include "mpeg_audio_frame.h"
#include "codec.h"
#include "pcm_stream.h"
#include "wave_file.h"

namespace sound {

class Codecs {
 public:
  // MPEG audio frames of the stream's format to 16-bit PCM; nothing when no codec takes it.
  virtual std::unique_ptr<Codec> mpegAudio(const MpegFrameHeader& header) = 0;
  // A WAVE format of a codec (µ-law, A-law, ADPCM...) to 16-bit PCM of its channels and rate.
  virtual std::unique_ptr<Codec> waveCodec(const WaveFormat& format) = 0;
  // Samples the layer III codec puts before the first one the encoder gave it.
  virtual uint32_t mpegDecoderDelay() const = 0;

 protected:
  ~Codecs() = default;
};

// Nothing when the file is neither, or no codec reads it.
std::unique_ptr<PcmStream> openSoundStream(std::unique_ptr<FileBytes> file, Codecs& codecs);

// How an MPEG stream is decoded: from its first audio frame to the trailing tags, then one
// frame of silence, so that the codec gives every frame whole (the decoder's delay puts the
// last samples into the frame after); cut by the delays and the LAME padding (layer III: the
// others have neither a LAME tag nor a delay we know, only the silent frame is cut).
struct MpegCut {
  uint64_t skipFrames = 0, trimFrames = 0;
  friend bool operator==(const MpegCut&, const MpegCut&) = default;
};
MpegCut mpegCut(const MpegStream& stream, uint32_t decoderDelay);

}  // namespace sound
