/*
 * Keeps a shared-mode stream on the default output fed with a sound's samples, and carries
 * unplayed samples over to the next stream when one has to be replaced. A caller opens a format
 * and then writes; each write on an open stream first runs serve(), which asks how much is queued
 * and puts carried samples ahead of new ones. What put() queues is also recorded in the backlog,
 * so reopen() can recover it even from a stream that has died. The count that ties these together
 * is lastPadding_: serve() refreshes it, put() advances it and reopen() falls back on it.
 */
#include "wasapi_device.h"

#include <algorithm>

namespace sound::win32 {

WasapiDevice::WasapiDevice(HANDLE event, std::unique_ptr<AudioEndpoints> endpoints,
                           bool smallestPeriod)
    : event_(event), smallestPeriod_(smallestPeriod), output_(event, std::move(endpoints)) {}

WasapiDevice::~WasapiDevice() {
  thread_.check();
  close();
}

HRESULT WasapiDevice::openStream(const sound::PcmFormat& format) {
  winapi::ComPtr<IMMDevice> device;
  std::wstring id;
  HRESULT hr = output_.find(device, id);  // the default output as it is now
  if (FAILED(hr)) return hr;
  // An endpoint that once refused its smallest period is remembered by its id, so later openings
  // there go straight to the plain stream. The id is added below only when the refusal is new,
  // which keeps the list free of duplicates.
  WasapiStream::Options options{smallestPeriod_, std::find(enginePeriodRefused_.begin(),
                                                           enginePeriodRefused_.end(),
                                                           id) != enginePeriodRefused_.end()};
  const bool refusedBefore = options.enginePeriodRefused;
  hr = stream_.open(
      [&device](winapi::ComPtr<IAudioClient>& client) {
        return device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, client.putVoid());
      },
      [this](void* memory) { output_.freeTaskMemory(memory); }, format, event_, options);
  if (options.enginePeriodRefused && !refusedBefore) enginePeriodRefused_.push_back(id);
  return hr;
}

bool WasapiDevice::open(const sound::PcmFormat& format) {
  thread_.check();
  if (stream_.isOpen() && format_ == format) return true;
  close();
  return openAnew(format);
}

bool WasapiDevice::openAnew(const sound::PcmFormat& format) {
  openResult_ = event_ ? openStream(format) : E_HANDLE;
  if (FAILED(openResult_)) {
    close();
    return false;
  }
  format_ = format;
  backlog_.newStream(format.channels, stream_.bufferFrames());  // what was carried stays
  return true;
}

void WasapiDevice::cut() {
  thread_.check();
  backlog_.clear();
  stream_.stop();
  lastPadding_ = 0;
}

bool WasapiDevice::put(const int16_t* samples, UINT32 n) {
  if (!stream_.write(samples, n)) return false;
  lastPadding_ += n;
  backlog_.wrote(samples, n);
  return true;
}

bool WasapiDevice::serve() {
  thread_.check();
  if (!stream_.isOpen()) return true;  // nothing held
  const std::optional<uint32_t> padding = stream_.padding();
  if (!padding) return false;  // the stream is dead
  // The stream caps its padding at the buffer's size, so the unsigned subtraction below cannot
  // wrap. With a buffer of 960 frames, 480 queued and 700 carried, 480 go out now and 220 wait for
  // a later call.
  lastPadding_ = *padding;
  // First what the stream before this one had not played.
  const UINT32 n = static_cast<UINT32>(
      std::min<size_t>(stream_.bufferFrames() - lastPadding_, backlog_.carriedFrames()));
  if (n == 0) return true;
  if (!put(backlog_.carried(), n)) return false;  // into the ring as well: it is this stream's
  backlog_.wroteCarried(n);
  return true;
}

std::optional<size_t> WasapiDevice::write(const int16_t* samples, size_t frames) {
  if (!stream_.isOpen() || !serve()) return std::nullopt;
  if (backlog_.carriedFrames() > 0) return 0;  // the stream is full of what was carried
  const UINT32 n = static_cast<UINT32>(
      std::min<size_t>(frames, stream_.bufferFrames() - lastPadding_));
  if (n > 0 && !put(samples, n)) return std::nullopt;
  return n;
}

bool WasapiDevice::playing() {
  thread_.check();
  if (backlog_.carriedFrames() > 0) return true;
  if (!stream_.started()) return false;
  const std::optional<uint32_t> padding = stream_.padding();
  return padding && *padding > 0;
}

bool WasapiDevice::reopen() {
  thread_.check();
  // Copied because closeStream() clears format_. The padding is likewise read and handed to the
  // backlog before closing, which also zeroes lastPadding_.
  const sound::PcmFormat format = format_;
  // What the stream had not played yet: as it says, or (dead) as it last said.
  const std::optional<uint32_t> padding = stream_.padding();
  backlog_.carryOver(padding ? *padding : lastPadding_);
  closeStream();
  return openAnew(format);
}

void WasapiDevice::closeStream() {
  stream_.close();
  format_ = {};
  lastPadding_ = 0;
}

void WasapiDevice::close() {
  thread_.check();
  closeStream();
  backlog_.clear();
}

}  // namespace sound::win32
