/*
 * Ties IPC-D-356 files to the program's board interface: it recognises them by content, opens a
 * board on a file store and gives each side its current version. Opening reuses the store of the
 * IPC board being replaced, or makes one whose reading turns bytes into an IpcFile. Both sides'
 * sources open the path through that one store.
 */
#include "formats/ipc356/ipcformat.h"

#include "formats/ipc356/ipcfile.h"
#include "formats/ipc356/ipcversion.h"

namespace zelmora {

std::string_view IpcFormat::DialogFilter() const {
  return "IPC-D-356 netlist (*.ipc *.d356 *.356 *.net)";
}

std::vector<std::string> IpcFormat::Patterns() const {
  return {"*.ipc", "*.d356", "*.356", "*.net"};
}

std::string_view IpcFormat::MimeType() const {
  return "application/x-ipc-d-356";
}

std::string_view IpcFormat::HelpText() const {
  return "FILE may also be an IPC-D-356(A) netlist (.ipc, .d356, .356, .net or any\n"
         "name), known by its first line, both sides read from the one file.\n";
}

bool IpcFormat::ClaimsName(std::string_view) const {
  // Its files are known by their content: the names CAD tools give them are used for others too.
  return false;
}

bool IpcFormat::ClaimsContent(std::string_view head) const {
  return ipc356::LooksLikeIpc(head);
}

std::unique_ptr<OpenedBoard> IpcFormat::Open(const std::string& path,
                                             OpenedBoard* replacing) const {
  std::unique_ptr<FileStore> store;
  // The cast gives null for no board or one of another format. A store handed over may still hold
  // this path's file.
  if (auto* last = dynamic_cast<IpcBoard*>(replacing)) store = last->HandOver();
  if (!store) store = std::make_unique<FileStore>(ipc356::IpcFileReading());
  auto board = std::make_unique<IpcBoard>(path, std::move(store));
  // Only this board's file stays kept: the last board's bytes go before the new ones are read.
  board->store().KeepOnly(board->Files());
  return board;
}

const IpcFormat& Ipc356Format() {
  static const IpcFormat format;
  return format;
}

IpcBoard::IpcBoard(std::string path, std::unique_ptr<FileStore> store)
    : path_(std::move(path)), store_(std::move(store)) {}

std::unique_ptr<FileStore> IpcBoard::HandOver() {
  std::unique_ptr<FileStore> store = std::move(store_);
  // The old board's sources still need a store to open from.
  store_ = std::make_unique<FileStore>(ipc356::IpcFileReading());
  return store;
}

std::shared_ptr<const SideVersion> IpcSource::Now() {
  std::shared_ptr<const FileBytes> bytes = board_.store().Open(board_.file());
  // The cast relies on the store having been made with IpcFileReading, which sets this form.
  const auto& file = static_cast<const ipc356::IpcFile&>(*bytes->form);
  if (file.error) throw *file.error;
  return std::make_shared<const ipc356::IpcSideVersion>(std::move(bytes), side_);
}

}  // namespace zelmora
