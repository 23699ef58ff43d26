#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/scriptparser.h"
#include "fuzz/fuzzdriver.h"

namespace zelmora {

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "script reader: %s\n", what);
  std::abort();
}

}  // namespace

void DriveScriptBytes(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const ParsedScript parsed = ParseScript(script);

  std::size_t lines = 1;
  for (char c : script) lines += c == '\n';
  if (parsed.problem) {
    const ScriptProblem& p = *parsed.problem;
    if (p.line < 1 || std::size_t(p.line) > lines) Finding("a refusal names no line of the script");
    const std::string prefix = "line " + std::to_string(p.line) + ": ";
    if (p.message.size() <= prefix.size() || p.message.compare(0, prefix.size(), prefix) != 0)
      Finding("a refusal does not start with \"line N: \" and a reason");
    if (p.message.find('\n') != std::string::npos) Finding("a refusal takes more than one line");
  }

  // Linear in the script: the shortest command, "key", takes three bytes and the next one a line
  // feed, and texts and names never outgrow the line they came from. (Time is held to the same by
  // the fuzzer's time limit on its longest inputs.)
  if (parsed.commands.size() * 4 > size + 1) Finding("more commands than the script has room for");
  std::size_t bytes = 0;
  std::int64_t previous = 0;
  for (const ScriptCommand& c : parsed.commands) {
    bytes += c.target.size() + c.text.size();
    if (c.line <= previous) Finding("commands out of the order of their lines");
    previous = c.line;
  }
  if (bytes > size) Finding("commands hold more bytes than the script");
  if (parsed.problem && previous >= parsed.problem->line)
    Finding("a command from the refused line or after it");
  if (std::size_t(previous) > lines) Finding("a command from past the last line");
}

}  // namespace zelmora
