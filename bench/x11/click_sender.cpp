// Left clicks for the click-to-sound bench through one XTest connection kept open (a
// process per click, as with xdotool, costs about 100 ms before the click is even sent).
// Reads lines "X Y" from standard input; for each, moves the pointer there, presses and
// releases the left button, flushes, and prints the CLOCK_MONOTONIC second at which the
// release went out (the program knocks on the release).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <time.h>

#include <cstdio>

namespace {

double monotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  int x = 0, y = 0;
  while (std::scanf("%d %d", &x, &y) == 2) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    std::printf("%.6f\n", monotonicSeconds());
    std::fflush(stdout);
  }
  XCloseDisplay(display);
  return 0;
}
