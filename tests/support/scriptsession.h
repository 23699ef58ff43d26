#pragma once

#include <QCoreApplication>
#include <QSize>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/scriptrunner.h"
#include "app/tfrm_main.h"

namespace zelmora::test {

// The whole program as a scripted session starts it, on an 800 x 600 screen: all its windows,
// the main one shown, what it prints and what goes to standard error collected.
struct ScriptSession {
  ScriptSession() : w({800, 600}) {
    w.show();
    QCoreApplication::processEvents();
    runner = std::make_unique<ScriptRunner>(
        w, [this](std::string_view line) { output.emplace_back(line); },
        [this](std::string_view line) { complaints.emplace_back(line); });
  }
  int Run(const std::string& script) { return runner->Run(script); }
  // The lines printed that start with `prefix`.
  std::vector<std::string> Lines(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : output)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

  TFrm_Main w;
  std::vector<std::string> output, complaints;
  std::unique_ptr<ScriptRunner> runner;
};

}  // namespace zelmora::test
