#include "acm_codecs.h"

#include <algorithm>
#include <cstring>

#include "pcm16_format.h"

namespace sound::win32 {

std::unique_ptr<AcmCodec> AcmCodec::open(const WAVEFORMATEX& from) {
  WAVEFORMATEX pcm = pcm16Format({from.nSamplesPerSec, from.nChannels});
  HACMSTREAM stream = nullptr;
  if (acmStreamOpen(&stream, nullptr, const_cast<WAVEFORMATEX*>(&from), &pcm, nullptr, 0, 0,
                    ACM_STREAMOPENF_NONREALTIME) != 0) {
    return nullptr;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(&from);
  std::vector<uint8_t> format(bytes, bytes + sizeof(WAVEFORMATEX) + from.cbSize);
  return std::unique_ptr<AcmCodec>(new AcmCodec(stream, std::move(format)));
}

std::unique_ptr<sound::Codec> AcmCodec::fresh() const {
  return open(*reinterpret_cast<const WAVEFORMATEX*>(format_.data()));
}

AcmCodec::~AcmCodec() {
  unprepare();
  acmStreamClose(stream_, 0);
}

void AcmCodec::unprepare() {
  if (!prepared_) return;
  header_.cbSrcLength = static_cast<DWORD>(in_.size());
  header_.cbDstLength = static_cast<DWORD>(out_.size());
  acmStreamUnprepareHeader(stream_, &header_, 0);
  prepared_ = false;
}

bool AcmCodec::prepare(size_t inputBytes, size_t outputBytes) {
  inputBytes = std::max<size_t>(inputBytes, 1);
  if (prepared_ && in_.size() >= inputBytes && out_.size() >= outputBytes) return true;
  unprepare();
  in_.resize(std::max(in_.size(), inputBytes));
  out_.resize(std::max(out_.size(), outputBytes));
  header_ = {};
  header_.cbStruct = sizeof header_;
  header_.pbSrc = in_.data();
  header_.cbSrcLength = static_cast<DWORD>(in_.size());
  header_.pbDst = out_.data();
  header_.cbDstLength = static_cast<DWORD>(out_.size());
  prepared_ = acmStreamPrepareHeader(stream_, &header_, 0) == 0;
  return prepared_;
}

std::optional<sound::Codec::Step> AcmCodec::convert(std::span<const uint8_t> input,
                                                                 bool lastInput,
                                                                 std::span<int16_t> output) {
  if (!prepare(input.size(), output.size_bytes())) return std::nullopt;
  if (!input.empty()) std::memcpy(in_.data(), input.data(), input.size());
  header_.cbSrcLength = static_cast<DWORD>(input.size());
  header_.cbDstLength = static_cast<DWORD>(output.size_bytes());
  header_.cbSrcLengthUsed = header_.cbDstLengthUsed = 0;
  const DWORD flags = (started_ ? 0 : ACM_STREAMCONVERTF_START) |
                      (lastInput ? ACM_STREAMCONVERTF_END : ACM_STREAMCONVERTF_BLOCKALIGN);
  started_ = true;
  if (acmStreamConvert(stream_, &header_, flags) != 0) return std::nullopt;
  const size_t used = std::min<size_t>(header_.cbSrcLengthUsed, input.size());
  const size_t produced = std::min<size_t>(header_.cbDstLengthUsed, output.size_bytes()) / 2;
  std::memcpy(output.data(), out_.data(), produced * 2);
  return Step{used, produced};
}

namespace {

// The part of an MPEG format both kinds share: one frame at a time, the header's rates.
WAVEFORMATEX mpegWave(WORD tag, const sound::MpegFrameHeader& header, WORD extraBytes) {
  WAVEFORMATEX wfx{};
  wfx.wFormatTag = tag;
  wfx.nChannels = header.channels;
  wfx.nSamplesPerSec = header.sampleRate;
  wfx.nAvgBytesPerSec = header.bitrateKbps * 125;
  wfx.nBlockAlign = 1;
  wfx.cbSize = extraBytes;
  return wfx;
}

}  // namespace

std::unique_ptr<sound::Codec> AcmCodecs::mpegAudio(
    const sound::MpegFrameHeader& header) {
  if (header.layer != 3) {
    MPEG1WAVEFORMAT mpeg{};
    mpeg.wfx = mpegWave(WAVE_FORMAT_MPEG, header, sizeof mpeg - sizeof mpeg.wfx);
    mpeg.fwHeadLayer = header.layer == 1 ? ACM_MPEG_LAYER1 : ACM_MPEG_LAYER2;
    mpeg.dwHeadBitrate = header.bitrateKbps * 1000;
    mpeg.fwHeadMode = header.channels == 1 ? ACM_MPEG_SINGLECHANNEL : ACM_MPEG_STEREO;
    mpeg.wHeadEmphasis = 1;
    mpeg.fwHeadFlags = header.version == sound::MpegVersion::Mpeg1 ? ACM_MPEG_ID_MPEG1 : 0;
    return AcmCodec::open(mpeg.wfx);
  }
  MPEGLAYER3WAVEFORMAT mp3{};
  mp3.wfx = mpegWave(WAVE_FORMAT_MPEGLAYER3, header, MPEGLAYER3_WFX_EXTRA_BYTES);
  mp3.wID = MPEGLAYER3_ID_MPEG;
  mp3.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
  // A free-format or VBR stream's frames differ; the codec takes any (Wine's reads the
  // headers), so the first frame's length stands for all.
  mp3.nBlockSize = static_cast<WORD>(header.frameBytes);
  mp3.nFramesPerBlock = 1;
  mp3.nCodecDelay = 0;
  return AcmCodec::open(mp3.wfx);
}

std::unique_ptr<sound::Codec> AcmCodecs::waveCodec(const sound::WaveFormat& format) {
  // The "fmt " chunk is the codec's WAVEFORMATEX; a short one has no cbSize (it is 0). The
  // tag the extensible form names is what the codecs know.
  std::vector<uint8_t> bytes(std::max(format.formatChunk.size(), sizeof(WAVEFORMATEX)), 0);
  std::copy(format.formatChunk.begin(), format.formatChunk.end(), bytes.begin());
  auto* wfx = reinterpret_cast<WAVEFORMATEX*>(bytes.data());
  if (format.formatChunk.size() < sizeof(WAVEFORMATEX)) wfx->cbSize = 0;
  wfx->cbSize = static_cast<WORD>(std::min<size_t>(wfx->cbSize, bytes.size() - sizeof(WAVEFORMATEX)));
  if (wfx->wFormatTag == WAVE_FORMAT_EXTENSIBLE) wfx->wFormatTag = format.tag;
  return AcmCodec::open(*wfx);
}

// Wine's codec (libmpg123) puts the decoder's 529 samples of delay before the encoder's
// first sample and gives every frame whole: measured on LAME files of a chirp, whose
// cross-correlation with the source peaks at the LAME delay + 529.
uint32_t AcmCodecs::mpegDecoderDelay() const { return 529; }

}  // namespace sound::win32
