// Watches the bench's X display from outside Wine, for the timings a Windows program cannot
// take of itself:
//   screen_poll clicks X Y LEFT TOP WIDTH HEIGHT COUNT GAP_MS
//     clicks at X,Y with XTest COUNT times and, after each click, times until the box's
//     pixels change (JSON: the latencies in ms and the cost of one XGetImage of the box);
//   screen_poll wait-colour X Y R G B TOLERANCE TIMEOUT_MS
//     prints "ready", then polls the pixel until it has the colour and prints the
//     CLOCK_MONOTONIC second it got it (the same clock as Python's time.monotonic()).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollGap = std::chrono::microseconds(200);

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

struct ImageDestroyer {
  void operator()(XImage* i) const { XDestroyImage(i); }
};
using ImagePtr = std::unique_ptr<XImage, ImageDestroyer>;

struct Box {
  int left, top;
  unsigned width, height;
};

ImagePtr grab(Display* d, const Box& box) {
  return ImagePtr(XGetImage(d, DefaultRootWindow(d), box.left, box.top, box.width, box.height,
                            AllPlanes, ZPixmap));
}

// Compares only the pixel bytes of each row: the padding after them is undefined.
bool samePixels(const XImage& a, const XImage& b) {
  const size_t row = static_cast<size_t>(a.width) * static_cast<size_t>(a.bits_per_pixel / 8);
  for (int y = 0; y < a.height; ++y)
    if (std::memcmp(a.data + y * a.bytes_per_line, b.data + y * b.bytes_per_line, row) != 0)
      return false;
  return true;
}

int clicks(Display* d, int x, int y, const Box& box, int count, int gapMs) {
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  XSync(d, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
  std::vector<double> latencies;
  double grabbing = 0;
  long grabs = 0;
  int timeouts = 0;
  for (int i = 0; i < count; ++i) {
    const ImagePtr before = grab(d, box);
    if (!before) return 1;
    const Clock::time_point start = Clock::now();
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
    bool changed = false;
    while (!changed && msSince(start) < 2000) {
      const Clock::time_point g = Clock::now();
      const ImagePtr now = grab(d, box);
      grabbing += msSince(g);
      ++grabs;
      changed = now && !samePixels(*before, *now);
      if (!changed) std::this_thread::sleep_for(kPollGap);
    }
    if (changed)
      latencies.push_back(msSince(start));
    else
      ++timeouts;
    std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
  }
  std::printf("{\"latenciesMs\":[");
  for (size_t i = 0; i < latencies.size(); ++i) std::printf("%s%.3f", i ? "," : "", latencies[i]);
  std::printf("],\"timeouts\":%d,\"getImageMs\":%.4f}\n", timeouts,
              grabs ? grabbing / static_cast<double>(grabs) : 0.0);
  return 0;
}

int waitColour(Display* d, int x, int y, const int rgb[3], int tolerance, int timeoutMs) {
  const Box point{x, y, 1, 1};
  std::printf("ready\n");
  std::fflush(stdout);
  const Clock::time_point start = Clock::now();
  while (msSince(start) < timeoutMs) {
    const ImagePtr image = grab(d, point);
    if (image) {
      const unsigned long p = XGetPixel(image.get(), 0, 0);
      const int got[3] = {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                          static_cast<int>(p & 0xFF)};
      bool match = true;
      for (int c = 0; c < 3; ++c) match = match && std::abs(got[c] - rgb[c]) <= tolerance;
      if (match) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("{\"matchedAt\":%.6f}\n",
                    static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9);
        return 0;
      }
    }
    std::this_thread::sleep_for(kPollGap);
  }
  std::printf("{\"timeout\":true}\n");
  return 2;
}

int usage() {
  std::fprintf(stderr,
               "usage: screen_poll clicks X Y LEFT TOP WIDTH HEIGHT COUNT GAP_MS\n"
               "       screen_poll wait-colour X Y R G B TOLERANCE TIMEOUT_MS\n");
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  std::vector<int> n;
  for (int i = 2; i < argc; ++i) n.push_back(std::atoi(argv[i]));
  const DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "screen_poll: cannot open display\n");
    return 1;
  }
  if (command == "clicks" && n.size() == 8) {
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display.get(), &event, &error, &major, &minor)) {
      std::fprintf(stderr, "screen_poll: the display has no XTest\n");
      return 1;
    }
    const Box box{n[2], n[3], static_cast<unsigned>(n[4]), static_cast<unsigned>(n[5])};
    return clicks(display.get(), n[0], n[1], box, n[6], n[7]);
  }
  if (command == "wait-colour" && n.size() == 7) {
    const int rgb[3] = {n[2], n[3], n[4]};
    return waitColour(display.get(), n[0], n[1], rgb, n[5], n[6]);
  }
  return usage();
}
