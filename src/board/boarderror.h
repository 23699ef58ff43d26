#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zelmora {

// The one exception type of the program: an input/output or arithmetic error that ends the
// running handler. `what()` is the text the error box shows; `file()` names the board file
// concerned, empty where no file is; `line()` is the 1-based line of that file at which the
// reader stood, 0 where it is not known.
class BoardError : public std::runtime_error {
 public:
  explicit BoardError(const std::string& text, std::string file = {}, std::uint64_t line = 0)
      : std::runtime_error(text), file_(std::move(file)), line_(line) {}
  const std::string& file() const { return file_; }
  std::uint64_t line() const { return line_; }

 private:
  std::string file_;
  std::uint64_t line_ = 0;
};

// The texts the error box shows.
namespace errors {
inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kInvalidFilename = "Invalid filename";
inline constexpr const char* kAccessDenied = "File access denied";
inline constexpr const char* kTooManyOpenFiles = "Too many open files";
inline constexpr const char* kReadError = "Disk read error";
inline constexpr const char* kTooLarge = "File too large";
inline constexpr const char* kInvalidNumber = "Invalid numeric input";
inline constexpr const char* kDivisionByZero = "Floating point division by zero";
inline constexpr const char* kNoBoard = "No board is open";
}  // namespace errors

}  // namespace zelmora
