#pragma once

#include <QFont>
#include <QString>
#include <string_view>

namespace zelmora {

// The installed family that draws a face the program names (UTF-8): the face itself, or the face
// fontconfig stands in for it (a metric-compatible one), where there is one; else the first face,
// in fontconfig's order, of the face's generic family (sans-serif or serif, as fontconfig's
// configuration classes the name, sans-serif where it says nothing). A face that is not
// monospace never gets a monospace one: with no face of its generic family installed it gets
// the first face that is not monospace. Worked out once per name, when the name is also given
// Qt as a substitution, which Qt tries before its own fallbacks (the first face in fontconfig's
// order, whatever its kind): from then on a QFont of the name is drawn with this family.
QString FontFamily(std::string_view face);

// A font that asks for the face by its name and is drawn with FontFamily(face).
QFont FaceFont(std::string_view face);

// The generic family fontconfig's configuration classes a family name in: "sans-serif",
// "serif" or "monospace".
QString GenericFamily(std::string_view family);

}  // namespace zelmora
