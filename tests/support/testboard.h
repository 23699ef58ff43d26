#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "board/recordingcanvas.h"
#include "board/viewstate.h"
#include "formats/brd/brdformat.h"
#include "search/redraw.h"

namespace zelmora::test {

// A scratch folder that removes itself.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

// The text of the BoardError that `f` raises, empty when it raises none.
std::string ErrorOf(const std::function<void()>& f);

// The bytes of a file under tests/data, e.g. "junk/control_bytes.brd"; empty when it is missing.
std::string TestData(const std::string& name);

// Board file text from lines joined with LF (and a final LF).
std::string Lines(const std::vector<std::string>& lines);

// The board pair a viewer has chosen.
inline BrdBoard& PairOf(Viewer& v) {
  return static_cast<BrdBoard&>(*v.board);
}

// A viewer over a board pair in a scratch folder, drawing on recording pictures.
class TestViewer {
 public:
  // `bottom` empty: no jet.CON is written.
  TestViewer(const std::string& top, const std::string& bottom);

  Viewer v;
  TempDir dir;
  RecordingCanvas image1{"Image1", view::kWidth, view::kHeight},
      image2{"Image2", view::kWidth, view::kHeight},
      image3{"Image3", view::kWidth, view::kStripHeight}, form8Image1{"Form8.Image1", 287, 215},
      form8Image2{"Form8.Image2", 287, 215};

  std::string topPath, bottomPath;
  // Chooses `path` as the board, in its format, as "Open" does before reading it.
  void Choose(const std::string& path);
  // Opens the board as "Open" does after the layout switch.
  void Open();
  void ClearTraces();
  // The recorded lines of a picture that contain `op` (e.g. "ellipse"), or all of them.
  static std::vector<std::string> Ops(const RecordingCanvas& c, const std::string& op = {});
};

}  // namespace zelmora::test
