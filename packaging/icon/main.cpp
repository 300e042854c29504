// railbeat-icon OUTDIR NAME SIZE...: writes the application icon into an icon theme tree,
// OUTDIR/SIZExSIZE/apps/NAME.png for every size and OUTDIR/scalable/apps/NAME.svg.
// Exit status: 0 done, 1 a file could not be written, 2 bad command line.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

#include "AppIcon.h"

// Sizes are handled one at a time in argument order and the SVG comes last, so a bad size stops
// the run with the PNGs of the earlier sizes already on disk.
int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: railbeat-icon OUTDIR NAME SIZE...\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path out = argv[1];
  const std::string name = argv[2];
  const rb::appicon::Drawing drawing = rb::appicon::drawing();
  auto write = [&](const fs::path& dir, auto&& writer) {
    // The error code keeps create_directories from throwing. It is not read, because a directory
    // that could not be made shows up as the writer's own failure on the next line.
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (rb::Status s = writer(dir); !s) {
      std::fprintf(stderr, "railbeat-icon: %s\n", s.error().c_str());
      return false;
    }
    return true;
  };
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    int size = 0;
    const auto [end, err] = std::from_chars(arg.data(), arg.data() + arg.size(), size);
    // from_chars stops at the first character that is not part of the number, so "48px" yields 48
    // with end at the "p"; comparing end with the end of the argument rejects it.
    if (err != std::errc() || end != arg.data() + arg.size() || size < 8 || size > 1024) {
      std::fprintf(stderr, "railbeat-icon: size \"%s\" is not a whole number from 8 to 1024\n", arg.c_str());
      return 2;
    }
    const std::string px = std::to_string(size) + "x" + std::to_string(size);
    if (!write(out / px / "apps", [&](const fs::path& dir) {
          return rb::appicon::writePng((dir / (name + ".png")).string(), drawing, size);
        })) {
      return 1;
    }
  }
  return write(out / "scalable" / "apps",
               [&](const fs::path& dir) { return rb::appicon::writeSvg((dir / (name + ".svg")).string(), drawing); })
             ? 0
             : 1;
}
