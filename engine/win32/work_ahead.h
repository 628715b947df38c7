// Start-up work the engine does ahead, all on one thread of its own, piece after piece in
// the order it was handed over: one thread's start instead of one per piece, and a single
// busy thread beside the program's. A piece not yet begun when it is waited for is done
// by the waiter itself, so nobody waits behind work they do not need.
#pragma once

#include <functional>
#include <memory>

namespace exui::win32 {

class AheadWork {
 public:
  // Hands `work` over; it must not throw (no exception may leave a thread). When no thread
  // can be had, it is done when waited for.
  explicit AheadWork(std::function<void()> work);
  AheadWork(const AheadWork&) = delete;
  AheadWork& operator=(const AheadWork&) = delete;
  // Work not yet begun is dropped undone; work under way is waited for.
  ~AheadWork();

  // Returns once the work is done.
  void wait();

  struct Piece;

 private:
  std::shared_ptr<Piece> piece_;
};

}  // namespace exui::win32
