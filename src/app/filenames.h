#pragma once

#include <optional>
#include <string>

class QMimeData;
class QString;

namespace zelmora {

// File names are the file system's bytes. Qt's QString names lose the bytes that are not
// UTF-8, so a name that comes back from Qt as a QString is turned back into the bytes of the
// entry it stands for.

// The bytes of the file that `name` names: its encoding where that exists, else, folder by
// folder, the entry whose decoded name it is; the plain encoding where none is.
std::string NativeName(const QString& name);

// A file name's bytes as text to show, decoded as the file system encodes names.
QString DisplayName(const std::string& name);

// Text that keeps to its line, as a title must: control characters (a line feed in a file name)
// show as the replacement character U+FFFD.
QString OnOneLine(QString text);

// The board a drop would open: exactly one local file that a board format claims by its name
// (".brd", in any case) or by its first bytes (an IPC-D-356 netlist), not a folder, as the bytes
// of its name. Nothing for anything else.
std::optional<std::string> DroppedBoard(const QMimeData& data);

}  // namespace zelmora
