/*
 * Turns a whole sound file into 16-bit PCM samples in memory. A path goes through readWholeFile to
 * decodeSoundFile, which tries the bytes as a PCM WAVE first and as MPEG layer III after that.
 * WAVE samples are copied as they stand, while MP3 data is fed in 32 KB pieces through an ACM
 * stream, with unused input carried over to the next round. A file that neither way can use gives
 * an empty optional.
 */
#include "acm_sound_decoder.h"

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include <cstring>
#include <string>
#include <vector>

#include "mpeg_audio_frame.h"
#include "wave_file.h"
#include "wide_text.h"
#include "win32_handle.h"

namespace merit::win32 {
namespace {

// A 10-minute MP3 is about 10 MB; anything far beyond that is no knock.
constexpr uint64_t kLargestFile = 256u << 20;
// Samples every MPEG layer III decoder puts before the encoder's own delay.
constexpr size_t kDecoderDelay = 529;

class AcmStream {
 public:
  // A failed open leaves stream_ null: callers test get() before converting, and the destructor
  // then has nothing to close.
  AcmStream(WAVEFORMATEX* in, WAVEFORMATEX* out) {
    if (acmStreamOpen(&stream_, nullptr, in, out, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) !=
        0) {
      stream_ = nullptr;
    }
  }
  ~AcmStream() {
    if (stream_) acmStreamClose(stream_, 0);
  }
  AcmStream(const AcmStream&) = delete;
  AcmStream& operator=(const AcmStream&) = delete;
  HACMSTREAM get() const { return stream_; }

 private:
  HACMSTREAM stream_ = nullptr;
};

std::optional<sound::PcmSound> decodeWave(std::span<const uint8_t> file) {
  const auto wave = sound::parseWavePcm(file);
  if (!wave || wave->dataBytes == 0) return std::nullopt;
  sound::PcmSound pcm{wave->sampleRate, wave->channels, {}};
  // dataBytes covers whole frames of two-byte samples, so halving loses nothing: 400 bytes make
  // 200 samples, or 100 stereo frames.
  pcm.samples.resize(wave->dataBytes / 2);
  std::memcpy(pcm.samples.data(), file.data() + wave->dataOffset, pcm.samples.size() * 2);
  sound::startAtFirstAudibleSample(pcm, 0);
  return pcm;
}

std::optional<sound::PcmSound> decodeMpeg(std::span<const uint8_t> file) {
  const auto stream = sound::findMpegStream(file);
  // An audioOffset past the end would make file.size() - next wrap around in the loop below.
  if (!stream || stream->header.layer != 3 || stream->audioOffset >= file.size()) {
    return std::nullopt;
  }
  const sound::MpegFrameHeader& h = stream->header;
  MPEGLAYER3WAVEFORMAT mp3{};
  mp3.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  mp3.wfx.nChannels = h.channels;
  mp3.wfx.nSamplesPerSec = h.sampleRate;
  // Kilobits to bytes per second is 1000 / 8 = 125, so 128 kbps gives 16000.
  mp3.wfx.nAvgBytesPerSec = h.bitrateKbps * 125;
  mp3.wfx.nBlockAlign = 1;
  mp3.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
  mp3.wID = MPEGLAYER3_ID_MPEG;
  mp3.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
  mp3.nBlockSize = static_cast<WORD>(h.frameBytes);
  mp3.nFramesPerBlock = 1;
  mp3.nCodecDelay = 0;
  WAVEFORMATEX pcm{};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  pcm.nChannels = h.channels;
  pcm.nSamplesPerSec = h.sampleRate;
  pcm.wBitsPerSample = 16;
  pcm.nBlockAlign = static_cast<WORD>(2 * h.channels);
  pcm.nAvgBytesPerSec = pcm.nSamplesPerSec * pcm.nBlockAlign;
  AcmStream acm(&mp3.wfx, &pcm);
  if (!acm.get()) return std::nullopt;

  constexpr DWORD kChunk = 32 * 1024;
  DWORD outSize = 0;
  // The codec says how much output a full input chunk can need, so one output buffer serves each
  // round.
  if (acmStreamSize(acm.get(), kChunk, &outSize, ACM_STREAMSIZEF_SOURCE) != 0) return std::nullopt;
  std::vector<uint8_t> in(kChunk), out(outSize);
  ACMSTREAMHEADER header{};
  header.cbStruct = sizeof header;
  header.pbSrc = in.data();
  header.cbSrcLength = kChunk;
  header.pbDst = out.data();
  header.cbDstLength = outSize;
  if (acmStreamPrepareHeader(acm.get(), &header, 0) != 0) return std::nullopt;

  sound::PcmSound result{h.sampleRate, h.channels, {}};
  size_t next = stream->audioOffset, held = 0;
  bool first = true;
  for (;;) {
    const size_t take = std::min<size_t>(kChunk - held, file.size() - next);
    std::memcpy(in.data() + held, file.data() + next, take);
    next += take;
    held += take;
    const bool last = next == file.size();
    header.cbSrcLength = static_cast<DWORD>(held);
    header.cbDstLength = outSize;
    // START goes with the first piece only. BLOCKALIGN lets the codec leave an incomplete block
    // unread, and END makes it give out what it still holds.
    const DWORD flags = (first ? ACM_STREAMCONVERTF_START : 0) |
                        (last ? ACM_STREAMCONVERTF_END : ACM_STREAMCONVERTF_BLOCKALIGN);
    // A failure partway keeps the samples decoded so far.
    if (acmStreamConvert(acm.get(), &header, flags) != 0) break;
    first = false;
    const size_t produced = header.cbDstLengthUsed / 2;
    const auto* samples = reinterpret_cast<const int16_t*>(out.data());
    result.samples.insert(result.samples.end(), samples, samples + produced);
    // If 32604 of 32768 bytes are used, the other 164 move to the front and the next round reads
    // up to 32604 more behind them.
    const size_t used = std::min<size_t>(header.cbSrcLengthUsed, held);
    std::memmove(in.data(), in.data() + used, held - used);
    held -= used;
    // A round that takes nothing and gives nothing would only repeat itself, so it ends the loop
    // too.
    if (last || (used == 0 && produced == 0)) break;
  }
  // ACM wants the header unprepared with the same buffer lengths it was prepared with, and the
  // loop has changed them.
  header.cbSrcLength = kChunk;
  header.cbDstLength = outSize;
  acmStreamUnprepareHeader(acm.get(), &header, 0);
  result.samples.resize(result.frames() * result.channels);
  if (result.samples.empty()) return std::nullopt;
  size_t delay = 0;
  // An encoder delay of 576 samples gives 576 + 529 = 1105. Without the LAME tag the delay is
  // unknown and stays 0.
  if (stream->xing && stream->xing->hasLameTag) delay = stream->xing->encoderDelay + kDecoderDelay;
  sound::startAtFirstAudibleSample(result, delay);
  return result;
}

}  // namespace

std::optional<std::vector<uint8_t>> readWholeFile(std::u16string_view path) {
  const std::wstring name = winapi::toWide(path);
  winapi::UniqueKernelHandle file(winapi::fileHandle(
      CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)));
  if (!file) return std::nullopt;
  LARGE_INTEGER size{};
  // The upper limit also keeps the length within the DWORD that ReadFile takes.
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 ||
      static_cast<uint64_t>(size.QuadPart) > kLargestFile) {
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
    return std::nullopt;
  }
  // Fewer bytes can arrive than the size promised, when the file shrank in between.
  bytes.resize(read);
  return bytes;
}

// A WAVE that decodeWave turns down, such as one in a compressed format, still gets its try as
// MPEG.
std::optional<sound::PcmSound> decodeSoundFile(std::span<const uint8_t> file) {
  if (auto wave = decodeWave(file)) return wave;
  return decodeMpeg(file);
}

std::optional<sound::PcmSound> AcmSoundDecoder::decode(std::u16string_view path) {
  const auto bytes = readWholeFile(path);
  if (!bytes) return std::nullopt;
  return decodeSoundFile(*bytes);
}

}  // namespace merit::win32
