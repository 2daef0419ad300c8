#include "app/options.h"

#include <cerrno>
#include <cstdlib>

namespace Quillfen::App {

namespace {

bool ParseLong(const std::string& text, long min, long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno || *end || value < min) return false;
  *out = value;
  return true;
}

bool ParseSeconds(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (errno || *end || !(value >= 0) || value > 1e7) return false;
  *out = value;
  return true;
}

bool ParseScreen(const std::string& text, int* width, int* height) {
  const size_t x = text.find('x');
  long w = 0, h = 0;
  if (x == std::string::npos || !ParseLong(text.substr(0, x), 1, &w) ||
      !ParseLong(text.substr(x + 1), 1, &h) || w > 16384 || h > 16384)
    return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

}  // namespace

std::string Usage() {
  return "usage: dominoes [options]\n"
         "  --headless           run without a window, 1/60 s a frame, as fast as the CPU allows\n"
         "  --frames N           stop after N frames\n"
         "  --seconds S          stop after S simulated seconds\n"
         "  --data-dir DIR       where the save file and the event log live\n"
         "                       (default: $XDG_DATA_HOME/dominoes or ~/.local/share/dominoes)\n"
         "  --print-save         print the saved progress as key=value lines and exit\n"
         "  --dump FILE          write the final world as JSON\n"
         "  --touches FILE       play timed touch events from FILE (see README)\n"
         "  --bot [human]        let the bot play, through touches; human: aiming late and\n"
         "                       roughly, straight at its goal, as a sloppy person would\n"
         "  --seed N             the dice of --bot human (default 1)\n"
         "  --levels N           stop once N levels are completed; print a line for each\n"
         "  --record FILE        write this run's touches to FILE in the same format\n"
         "  --screen WxH         screen size in pixels (default 1080x1920)\n"
         "  --settings FILE      build settings (default: config/build-settings.json)\n"
         "  --assets DIR         the content folder (default: the game's assets/)\n"
         "  --screenshot FILE    render frame N (see --at-frame) to a PNG and exit\n"
         "  --at-frame N         the frame for --screenshot (default 120)\n"
         "  --help               this text\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
  Options o;
  auto fail = [&](const std::string& what) {
    *error = what;
    return std::nullopt;
  };
  bool seeded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return false;
      *out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--bot") {
      o.bot = true;
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        if (args[i + 1] != "human") return fail("--bot takes no mode or human, not " + args[i + 1]);
        o.humanBot = true;
        ++i;
      }
    } else if (a == "--seed") {
      long n = 0;
      if (!value(&v) || !ParseLong(v, 0, &n) || n > 0xffffffffL)
        return fail("--seed needs a whole number from 0");
      o.seed = static_cast<unsigned>(n);
      seeded = true;
    } else if (a == "--levels") {
      long n = 0;
      if (!value(&v) || !ParseLong(v, 1, &n))
        return fail("--levels needs a number of levels from 1");
      o.levels = n;
    } else if (a == "--print-save") {
      o.printSave = true;
    } else if (a == "--frames") {
      long n = 0;
      if (!value(&v) || !ParseLong(v, 0, &n))
        return fail("--frames needs a whole number of frames");
      o.frames = n;
    } else if (a == "--seconds") {
      double s = 0;
      if (!value(&v) || !ParseSeconds(v, &s)) return fail("--seconds needs a number of seconds");
      o.seconds = s;
    } else if (a == "--at-frame") {
      long n = 0;
      if (!value(&v) || !ParseLong(v, 1, &n)) return fail("--at-frame needs a frame number from 1");
      o.screenshotFrame = n;
    } else if (a == "--screen") {
      if (!value(&v) || !ParseScreen(v, &o.screenWidth, &o.screenHeight))
        return fail("--screen needs WIDTHxHEIGHT in pixels, like 1080x1920");
    } else if (a == "--data-dir" || a == "--dump" || a == "--touches" || a == "--record" ||
               a == "--settings" || a == "--assets" || a == "--screenshot") {
      if (!value(&v)) return fail(a + " needs a path");
      if (a == "--data-dir") o.dataDir = v;
      if (a == "--dump") o.dumpPath = v;
      if (a == "--touches") o.touchesPath = v;
      if (a == "--record") o.recordPath = v;
      if (a == "--settings") o.settingsPath = v;
      if (a == "--assets") o.assetsDir = v;
      if (a == "--screenshot") o.screenshotPath = v;
    } else {
      return fail("unknown option " + a);
    }
  }
  if (o.bot && !o.touchesPath.empty()) return fail("--bot and --touches both want to play");
  if (seeded && !o.humanBot) return fail("--seed is for --bot human");
  return o;
}

}  // namespace Quillfen::App
