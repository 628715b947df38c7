// The end of the tests' sound pipe: ALSA's file plugin writes everything played (16-bit,
// interleaved) into our standard input. The samples are appended to RAW, and each loud
// onset (the first sample at or above the onset level after at least a few milliseconds
// below the quiet level) is logged to LOG with the CLOCK_MONOTONIC time at which it is heard:
//   <seconds since boot> <sample frame since this recorder started>
// The recorder keeps real time, as a sound card does: it takes the samples at the sample
// rate, 10 ms at a time, from a pipe kept small, so a player that writes ahead waits for
// the device as it would on a real one, and a sample is heard when its turn comes. The pipe
// is shrunk before the pacing starts: Linux refuses to shrink a pipe that holds more than
// the new size, and a player's first write may come before this recorder has started, so
// what is already in it is taken at once until the shrink succeeds. The pipe's size is
// logged as a line "# pipe <bytes>"; the device's closing (the pipe's end), with the size
// RAW has then, as "# closed <bytes>".
// Usage: sound_recorder RAW LOG [channels] [rate]
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <vector>

namespace {

constexpr int kOnset = 3000;       // a knock peaks above 15000
constexpr int kQuiet = 1000;
constexpr double kQuietMs = 5.0;   // so a tail that has faded counts as quiet

double monotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void sleepUntil(double seconds) {
  if (seconds <= 0) return;
  timespec t{};
  t.tv_sec = static_cast<time_t>(seconds);
  t.tv_nsec = static_cast<long>((seconds - static_cast<double>(t.tv_sec)) * 1e9);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RAW LOG [channels] [rate]\n", argv[0]);
    return 2;
  }
  const int channels = argc > 3 ? std::atoi(argv[3]) : 2;
  const int rate = argc > 4 ? std::atoi(argv[4]) : 48000;
  const int raw = open(argv[1], O_WRONLY | O_CREAT | O_APPEND, 0644);
  FILE* log = std::fopen(argv[2], "a");
  if (raw < 0 || !log || channels < 1) return 1;
  const long quietFrames = static_cast<long>(kQuietMs * rate / 1000.0);

  const size_t frameBytes = 2 * static_cast<size_t>(channels);
  // The pipe holds about one 10 ms read: what waits in it is not yet heard.
  const size_t chunkFrames = static_cast<size_t>(rate / 100);
  std::vector<uint8_t> buffer(chunkFrames * frameBytes);
  double due = 0;  // when the device has played what it took
  // Until the pipe is small, what waits in it is taken unpaced (it was written before
  // this recorder could take it).
  bool small = false;
  size_t carry = 0;  // bytes of an incomplete frame kept from the last read
  long quietRun = 0;
  bool armed = true;  // the device starts in silence
  long frame = 0;
  for (;;) {
    if (!small && fcntl(0, F_SETPIPE_SZ, static_cast<int>(chunkFrames * frameBytes)) >= 0) {
      small = true;
      std::fprintf(log, "# pipe %d\n", fcntl(0, F_GETPIPE_SZ));
      std::fflush(log);
    }
    if (small) sleepUntil(due);  // the device is still playing what it took last
    const ssize_t n = read(0, buffer.data() + carry, buffer.size() - carry);
    if (n <= 0) break;
    const double arrived = monotonicSeconds();
    // A device that ran dry starts again when samples come; one that is busy takes them
    // after what it plays.
    const double startsAt = std::max(due, arrived);
    const size_t held = carry + static_cast<size_t>(n);
    const size_t whole = held - held % frameBytes;
    if (!writeAll(raw, buffer.data(), whole)) return 1;
    due = startsAt + static_cast<double>(whole / frameBytes) / rate;
    for (size_t at = 0; at < whole; at += frameBytes, ++frame) {
      int peak = 0;
      for (int c = 0; c < channels; ++c) {
        const uint8_t* p = buffer.data() + at + 2 * c;
        const int s = static_cast<int16_t>(p[0] | p[1] << 8);
        peak = std::max(peak, std::abs(s));
      }
      // Armed by a quiet stretch, fired by the first loud sample after it (the rise between
      // the two levels does not disarm it).
      if (peak < kQuiet && ++quietRun >= quietFrames) armed = true;
      if (peak >= kQuiet) quietRun = 0;
      if (peak >= kOnset && armed) {
        armed = false;
        const double heard = startsAt + static_cast<double>(at / frameBytes) / rate;
        std::fprintf(log, "%.6f %ld\n", heard, frame);
        std::fflush(log);
      }
    }
    carry = held - whole;
    for (size_t i = 0; i < carry; ++i) buffer[i] = buffer[whole + i];
  }
  struct stat written {};
  fstat(raw, &written);
  std::fprintf(log, "# closed %lld\n", static_cast<long long>(written.st_size));
  std::fclose(log);
  close(raw);
  return 0;
}
