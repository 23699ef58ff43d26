#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/boardsource.h"

namespace zelmora {

// A file format boards are opened from: its names for the desktop and how it knows its files.
class BoardFormat {
 public:
  virtual ~BoardFormat() = default;

  // The open dialog's entry ("ZELMORA (*.brd)") and the name patterns in it.
  virtual std::string_view DialogFilter() const = 0;
  virtual std::vector<std::string> Patterns() const = 0;
  // The desktop's type of its files, as the MIME and desktop files declare it.
  virtual std::string_view MimeType() const = 0;
  // What --help and the manual page say of its files, in lines of at most 90 columns.
  virtual std::string_view HelpText() const = 0;
  // Whether `path`'s name makes the file one of this format's.
  virtual bool ClaimsName(std::string_view path) const = 0;
  // Whether a file that no format claims by its name is one of this format's by its first bytes.
  virtual bool ClaimsContent(std::string_view head) const = 0;
  // The board of `path`, read as the passes ask it. Nothing is read yet: each side's file is
  // read when a pass first asks for it, and raises its errors then. Where it takes the place of
  // `replacing` (the board open before it), it keeps what that one read of the files they share
  // while they stay as they were, and lets the rest go first.
  virtual std::unique_ptr<OpenedBoard> Open(const std::string& path,
                                            OpenedBoard* replacing = nullptr) const = 0;
};

}  // namespace zelmora
