// Frame cost of the window's scene, and the stick alone drawn by pixman for comparison.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>

#include "rotate.h"
#include "fit.h"
#include "pictures.h"
#include "scene.h"

namespace {

constexpr exui::Size kClient{336, 225};
// At scale 1 the box is 200 x 200, so its centre lies 100 from the left and top edges, at (116,
// 124); the stick turns about that point.
constexpr exui::Rect kStickBox{16, 24, 216, 224};
constexpr exui::Rect kFishBox{153, 85, 257, 181};
constexpr uint32_t kButtonFace = 0xFFF0F0F0u;
constexpr int32_t kStickAngle = -20;

// The window at 96 dpi (scale 1) and at 192 dpi (scale 2, every box twice as large).
exui::Rect scaled(exui::Rect r, int32_t scale) {
  // Multiplying the edges moves the box as well as enlarging it: at scale 2 kStickBox becomes {32,
  // 48, 432, 448}, which is 400 x 400.
  return {r.left * scale, r.top * scale, r.right * scale, r.bottom * scale};
}

// GDI's part in the real engine: masks of the two labels' sizes at 14 pt.
class BenchRasterizer : public exui::TextRasterizer {
 public:
  explicit BenchRasterizer(int32_t scale = 1) : scale_(scale) {}
  exui::Mask render(const std::u16string& text, const exui::FontSpec&) override {
    // Length alone tells the labels apart: "功德 +1" has 5 UTF-16 units and gets 80 x 19 at scale 1,
    // the counter's text has 10 and gets 110 x 19. A longer or shorter text can therefore change
    // the mask's size.
    return textMask((text.size() > 5 ? 110 : 80) * scale_, 19 * scale_);
  }

 private:
  int32_t scale_;
};

const exui::Image& scaledStick(int32_t scale = 1) {
  // Each scale's picture is made on first request and kept for the whole run. Callers may hold on
  // to the returned reference, because std::map leaves its elements in place when others are
  // added.
  static std::map<int32_t, exui::Image> sticks;
  auto found = sticks.find(scale);
  if (found == sticks.end())
    found = sticks.emplace(scale, exui::scaleArea(stickPicture(), scaled(kStickBox, scale).size())).first;
  return found->second;
}

exui::ControlSettings pictureBox(exui::Rect box, exui::Image picture, int32_t angle, bool pointer) {
  exui::ControlSettings s;
  s.kind = exui::ControlKind::PictureBox;
  s.bounds = box;
  s.picture = std::move(picture);
  s.angle = angle;
  s.takesPointer = pointer;
  return s;
}

exui::ControlSettings label(exui::Rect box, std::u16string text) {
  exui::ControlSettings s;
  s.kind = exui::ControlKind::Label;
  s.bounds = box;
  s.text = std::move(text);
  s.font = {u"微软雅黑", 14, 0};
  s.textColor = 0xFE000000u;
  return s;
}

// The window as the program builds it, with both labels showing (the "+1" mid-float).
void buildWindow(exui::Scene& scene, int32_t scale = 1) {
  exui::ControlSettings window;
  window.bounds = scaled(exui::Rect::at({8, 8}, {24, 24}), scale);
  scene.add(window);
  scene.add(pictureBox(scaled(kFishBox, scale), fishPicture(), 0, true));
  // The pictures go in at full size, whereas the stick-only benchmarks draw from scaledStick's
  // reduced copy.
  scene.add(pictureBox(scaled(kStickBox, scale), stickPicture(), kStickAngle, false));
  scene.add(label(scaled(exui::Rect::at({168, 72}, {80, 24}), scale), u"功德 +1"));
  scene.add(label(scaled(exui::Rect::at({112, 168}, {192, 24}), scale), u"今日功德：12345"));
}

void fullFrame(benchmark::State& state, int32_t scale, exui::Size client) {
  BenchRasterizer text(scale);
  exui::Scene scene(text, kButtonFace);
  buildWindow(scene, scale);
  exui::Image frame(client.width, client.height);
  scene.render(frame, frame.rect());  // labels rasterized once, as in the engine
  for (auto _ : state) {
    scene.render(frame, frame.rect());
    // Nothing reads the finished frame, so these two calls keep the compiler from dropping the
    // pixel writes being timed.
    benchmark::DoNotOptimize(frame.pixels.data());
    benchmark::ClobberMemory();
  }
}

void BM_FullFrame(benchmark::State& state) { fullFrame(state, 1, kClient); }
BENCHMARK(BM_FullFrame);

// At 192 dpi: the whole 352 x 264 window doubled.
constexpr exui::Size kWindowAtScale2{704, 528};
void BM_FullFrameAtScale2(benchmark::State& state) { fullFrame(state, 2, kWindowAtScale2); }
BENCHMARK(BM_FullFrameAtScale2);

void BM_OurStickOnly(benchmark::State& state) {
  // Scaling the stick and finding its ink bounds happen before the loop, so only the drawing is
  // timed.
  const exui::Image& stick = scaledStick();
  const exui::Rect ink = exui::inkBounds(stick);
  exui::Image frame(kClient.width, kClient.height, kButtonFace);
  for (auto _ : state) {
    exui::drawRotated(frame, kStickBox, stick, ink, kStickBox.left + 100.0, kStickBox.top + 100.0,
                      kStickAngle, 255);
    benchmark::DoNotOptimize(frame.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OurStickOnly);

// How far pixman's stick is from ours (a channel off by more than 3): shows both draw the same.
int differingPixels(pixman_image_t* src) {
  // src must already carry its transform and filter and hold the stick at scale 1, since both
  // frames here are kClient in size and our side draws scaledStick() at its default scale.
  const exui::Image& stick = scaledStick();
  // ours is copied before anything is drawn, so both sides blend over the same background.
  exui::Image theirs(kClient.width, kClient.height, kButtonFace), ours = theirs;
  // pixman draws straight into the frame's own pixels, which it neither copies nor frees. The
  // stride is in bytes, hence 4 per pixel.
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, theirs.width, theirs.height,
                                                 theirs.pixels.data(), theirs.width * 4);
  pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, kStickBox.left, kStickBox.top,
                           kStickBox.width(), kStickBox.height());
  pixman_image_unref(dst);
  exui::drawRotated(ours, kStickBox, stick, kStickBox.left + 100.0, kStickBox.top + 100.0, kStickAngle, 255);
  int differing = 0;
  for (size_t i = 0; i < ours.pixels.size(); ++i)
    for (int shift = 0; shift < 32; shift += 8) {
      const int a = static_cast<int>((ours.pixels[i] >> shift) & 0xFF), b = static_cast<int>((theirs.pixels[i] >> shift) & 0xFF);
      // A gap of 3 passes and a gap of 4 counts. The break counts a pixel once, however many of
      // its four channels differ.
      if (std::abs(a - b) > 3) {
        ++differing;
        break;
      }
    }
  return differing;
}

void pixmanStick(benchmark::State& state, int32_t scale, exui::Size client) {
  // A copy, because pixman takes a pointer to writable pixels and scaledStick returns a const
  // picture. It has to live until src is released.
  exui::Image stick = scaledStick(scale);
  const exui::Rect box = scaled(kStickBox, scale);
  exui::Image frame(client.width, client.height, kButtonFace);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, stick.width, stick.height,
                                                 stick.pixels.data(), stick.width * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, frame.width, frame.height,
                                                 frame.pixels.data(), frame.width * 4);
  // pixman maps destination to source: the inverse turn about the picture's centre.
  const double a = kStickAngle * std::numbers::pi / 180.0, c = std::cos(a), s = std::sin(a);
  // One half serves both axes, so the picture must be square.
  const double half = stick.width / 2.0;
  pixman_f_transform ft{};
  // The constant terms keep the centre where it is. At scale 1 half is 100, c about 0.940 and s
  // about -0.342, so the term here is 100 - 93.97 + 34.20 = 40.23, and the centre's x maps to
  // 93.97 - 34.20 + 40.23 = 100 again.
  ft.m[0][0] = c, ft.m[0][1] = s, ft.m[0][2] = half - half * c - half * s;
  ft.m[1][0] = -s, ft.m[1][1] = c, ft.m[1][2] = half + half * s - half * c;
  ft.m[2][2] = 1;
  pixman_transform t;
  pixman_transform_from_pixman_f_transform(&t, &ft);
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  // The comparison runs ahead of the loop to stay out of the timing, and only at the one scale
  // differingPixels is built for.
  if (scale == 1) state.counters["pixelsDifferingFromOurs"] = static_cast<double>(differingPixels(src));
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, box.left, box.top,
                             box.width(), box.height());
    benchmark::DoNotOptimize(frame.pixels.data());
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

void BM_PixmanStickOnly(benchmark::State& state) { pixmanStick(state, 1, kClient); }
BENCHMARK(BM_PixmanStickOnly);
void BM_PixmanStickOnlyAtScale2(benchmark::State& state) { pixmanStick(state, 2, kWindowAtScale2); }
BENCHMARK(BM_PixmanStickOnlyAtScale2);

// One-off cost when the window is built: decoding aside, fitting and area-scaling both pictures.
void BM_PrescalePictures(benchmark::State& state) {
  const exui::Image stick = stickPicture(), fish = fishPicture();
  for (auto _ : state) {
    benchmark::DoNotOptimize(exui::scaleArea(stick, kStickBox.size()));
    benchmark::DoNotOptimize(exui::scaleArea(fish, exui::fitInto(fish.size(), kFishBox).size()));
  }
}
BENCHMARK(BM_PrescalePictures)->Unit(benchmark::kMicrosecond);

// The console table, plus the times kept for the closing comparison.
class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Aggregates such as a mean are skipped, and with repetitions the last run of a name wins.
    // Times arrive in the run's own unit: 2.5 microseconds become 2.5 * 1e9 / 1e6 = 2500 ns.
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration)
        nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                            benchmark::GetTimeUnitMultiplier(run.time_unit);
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& ns = reporter.nanoseconds;
  // A filter on the command line can leave benchmarks out, and at() throws for a missing name, so
  // the ratios are printed only when all the times they need are there.
  if (ns.count("BM_FullFrame") && ns.count("BM_PixmanStickOnly") && ns.count("BM_OurStickOnly")) {
    const double frame = ns.at("BM_FullFrame"), pixman = ns.at("BM_PixmanStickOnly"), ours = ns.at("BM_OurStickOnly");
    std::printf("\nwhole frame %.0f ns (%.3f ms; goal < 0.3 ms), pixman stick %.0f ns, our stick %.0f ns\n",
                frame, frame / 1e6, pixman, ours);
    std::printf("whole frame / pixman stick = %.2f (goal <= 1), our stick / pixman stick = %.2f\n",
                frame / pixman, ours / pixman);
  }
  if (ns.count("BM_FullFrameAtScale2") && ns.count("BM_PixmanStickOnlyAtScale2")) {
    const double frame = ns.at("BM_FullFrameAtScale2"), pixman = ns.at("BM_PixmanStickOnlyAtScale2");
    std::printf("at scale 2 (704 x 528): whole frame %.0f ns, pixman stick %.0f ns, ratio %.2f (goal < 1)\n",
                frame, pixman, frame / pixman);
  }
  benchmark::Shutdown();
  return 0;
}
