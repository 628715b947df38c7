// An exception that carries a fixed message and nothing more. Unlike std::runtime_error
// it holds no std::string, so throwing one links none of libstdc++'s string code into the
// module (std::runtime_error brings about 85 KiB of it, string and exception classes alike).
#pragma once

#include <exception>

namespace winapi {

class PlainFailure final : public std::exception {
 public:
  explicit PlainFailure(const char* message) noexcept : message_(message) {}
  const char* what() const noexcept override { return message_; }

 private:
  const char* message_;  // a string literal: it outlives the exception
};

}  // namespace winapi
