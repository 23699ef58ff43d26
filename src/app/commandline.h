#pragma once

#include <QSize>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/windowsize.h"

namespace zelmora {

// What the command line asks for. Names are the bytes they were given as.
struct CommandLine {
  std::optional<std::string> script;
  std::optional<std::string> board;
  std::optional<QSize> screen;
  bool show = false;
};

// A command line that is done with before anything starts: help, version, or a refusal.
struct CommandLineExit {
  int status = 0;
  std::string out;  // for standard output
  std::string err;  // for standard error, one line
};

inline constexpr int kUsageStatus = 2;

// `args` are the program's arguments after its name.
std::variant<CommandLine, CommandLineExit> ParseCommandLine(const std::vector<std::string>& args);

}  // namespace zelmora
