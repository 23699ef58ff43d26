/*
 * Gives tests scratch files and a viewer that draws on recording pictures. Building a TestViewer
 * writes the board text into its own folder, chooses that path and connects the five pictures;
 * drawing is left to Open. Tests then read the recorded lines through Ops and clear them between
 * steps.
 */
#include "support/testboard.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>

#include "board/boarderror.h"
#include "formats/formats.h"

namespace zelmora::test {

TempDir::TempDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("zelmora-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  const auto p = path_ / name;
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

// Only a BoardError becomes text; any other exception passes on to the caller.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const BoardError& e) {
    return e.what();
  }
  return "";
}

std::string TestData(const std::string& name) {
  std::ifstream in(std::filesystem::path(ZELMORA_TEST_DATA) / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TestViewer::TestViewer(const std::string& top, const std::string& bottom) {
  topPath = dir.Write("board.brd", top);
  if (!bottom.empty()) bottomPath = dir.Write("jet.CON", bottom);
  Choose(topPath);
  v.pictures = {&image1, &image2, &image3, &form8Image1, &form8Image2};
}

void TestViewer::Choose(const std::string& path) {
  // The previous board stays alive while the new one opens, as the assignment replaces it only
  // afterwards.
  v.board = OpenBoard(path, v.board.get());
}

void TestViewer::Open() {
  v.Image1Visible = true;
  FitAndDraw(v);
}

void TestViewer::ClearTraces() {
  for (RecordingCanvas* c : {&image1, &image2, &image3, &form8Image1, &form8Image2}) c->Clear();
}

std::vector<std::string> TestViewer::Ops(const RecordingCanvas& c, const std::string& op) {
  std::vector<std::string> out;
  // The spaces match op as a whole word, so an op that ends its line is not found.
  for (const auto& l : c.lines())
    if (op.empty() || l.find(" " + op + " ") != std::string::npos) out.push_back(l);
  return out;
}

}  // namespace zelmora::test
