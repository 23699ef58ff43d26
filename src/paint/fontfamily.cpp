#include "paint/fontfamily.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zelmora {

namespace {

struct PatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetFree {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

// A pattern for the family as fontconfig's configuration completes it: the family's aliases and
// generic family added.
Pattern Substituted(const std::string& family) {
  Pattern p(FcPatternCreate());
  FcPatternAddString(p.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, p.get(), FcMatchPattern);
  FcDefaultSubstitute(p.get());
  return p;
}

// The first generic name among the pattern's families; fontconfig itself adds sans-serif to a
// family it knows nothing of.
std::string GenericOf(FcPattern* p) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    const std::string family(reinterpret_cast<const char*>(name));
    if (family == "sans-serif" || family == "serif" || family == "monospace") return family;
  }
  return "sans-serif";
}

std::string Resolve(const std::string& face) {
  const Pattern pattern = Substituted(face);
  const std::string want = GenericOf(pattern.get());
  FcResult result;
  const std::unique_ptr<FcFontSet, FontSetFree> sorted(
      FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
  if (!sorted) return face;
  std::string first, proportional;
  for (int i = 0; i < sorted->nfont; ++i) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(sorted->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch) continue;
    const std::string family(reinterpret_cast<const char*>(name));
    if (first.empty()) first = family;
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(sorted->fonts[i], FC_SPACING, 0, &spacing);
    if (want != "monospace" && spacing >= FC_MONO) continue;
    if (proportional.empty()) proportional = family;
    // The sort puts the face and its stand-ins first where they are installed; else the faces
    // of no kind in particular may come before those of the wanted one.
    if (GenericOf(Substituted(family).get()) == want) return family;
  }
  return !proportional.empty() ? proportional : !first.empty() ? first : face;
}

// The names resolved so far, each given Qt as a substitution when it was first asked for.
QString Resolved(std::string_view face) {
  static std::mutex mutex;
  static std::map<std::string, QString, std::less<>> resolved;
  const std::lock_guard lock(mutex);
  auto it = resolved.find(face);
  if (it == resolved.end()) {
    const std::string name(face);
    const QString family = QString::fromStdString(Resolve(name));
    if (family.toStdString() != name)
      QFont::insertSubstitution(QString::fromStdString(name), family);
    it = resolved.emplace(name, family).first;
  }
  return it->second;
}

}  // namespace

QString FontFamily(std::string_view face) {
  return Resolved(face);
}

QFont FaceFont(std::string_view face) {
  FontFamily(face);
  return QFont(QString::fromUtf8(face.data(), qsizetype(face.size())));
}

QString GenericFamily(std::string_view family) {
  return QString::fromStdString(GenericOf(Substituted(std::string(family)).get()));
}

}  // namespace zelmora
