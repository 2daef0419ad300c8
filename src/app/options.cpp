/*
 * Turns the command line into an Options value or an error message, and supplies the help and
 * version texts. Describe binds the options to the fields of one Options object and declares which
 * of them need or exclude each other, so parsing and help share one description. ParseOptions
 * first takes the mode word after --bot out of the arguments, then runs the CLI11 parser, and last
 * checks what the parser cannot: level names, and --seed without the human bot. The validators
 * return an empty string for a good value and the complaint for a bad one.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/level_validator.h"

namespace Quillfen::App {

namespace {

constexpr int kLargestScreen = 16384;

// "WxH" in pixels, each from 1 to the largest screen.
std::string ReadScreen(const std::string& text, ScreenSize* size) {
  const std::string bad = "expected WIDTHxHEIGHT in pixels, like 1080x1920, each from 1 to " +
                          std::to_string(kLargestScreen);
  // Splits at the first x; a second one, as in 10x20x30, lands in the height and fails the digit
  // test.
  const size_t x = text.find('x');
  if (x == std::string::npos) return bad;
  auto side = [](const std::string& digits, int* out) {
    // std::stoi throws on no digits and on numbers too large for an int. The empty test is needed
    // because all_of is true for an empty string, and five digits are enough for 16384 while
    // always fitting an int.
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    *out = std::stoi(digits);
    // Five digits still allow 99999, so the range is checked after the conversion.
    return *out >= 1 && *out <= kLargestScreen;
  };
  // A side is written before its range is known, so both go to a local first and *size keeps its
  // old value when either side is bad.
  ScreenSize read;
  if (!side(text.substr(0, x), &read.width) || !side(text.substr(x + 1), &read.height)) return bad;
  *size = read;
  return {};
}

// A whole number from `least` to `most`; the message says what the option counts.
CLI::Validator Whole(long least, long most, const std::string& what) {
  // The limits and the wording are captured by value because the validator is used long after this
  // call has returned. Its empty description keeps CLI11 from adding anything to the type name in
  // the help.
  return CLI::Validator(
      [least, most, what](std::string& text) -> std::string {
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an older error would
        // make a good number look bad.
        errno = 0;
        const long value = std::strtol(text.c_str(), &end, 10);
        // Anything left after the digits, as in 12x, is refused through *end. Empty text needs its
        // own test: strtol gives 0 with *end at the terminator, which would pass wherever `least`
        // is 0.
        if (text.empty() || errno || *end || value < least || value > most)
          return "expected a whole number of " + what + " from " + std::to_string(least) +
                 (most == LONG_MAX ? std::string(" up") : " to " + std::to_string(most));
        return {};
      },
      "");
}

// A path option followed by another option has been given no path: without this the option
// would be taken as the path (a file named like an option is still given as ./--name). An
// empty path (`--data-dir "$UNSET"`) would read as no option at all and play on the
// person's own save, or drop the file that was asked for.
CLI::Validator APath() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (text.empty()) return "expected a path, found an empty one";
        // Only a double dash counts as an option here, so a path that starts with a single dash
        // passes.
        if (text.rfind("--", 0) == 0) return "expected a path, found the option " + text;
        return {};
      },
      "");
}

// Each option with what it takes; what goes with what is said once, below the list.
class Help : public CLI::Formatter {
 public:
  // Takes the place of the formatter's own text, which would also print defaults, needs and
  // excludes beside each option.
  std::string make_option_opts(const CLI::Option* option) const override {
    return option->get_type_name().empty() ? std::string() : " " + option->get_type_name();
  }
};

// The one description of the command line: parsing, the help and the version use it.
std::unique_ptr<CLI::App> Describe(Options& o) {
  // The app writes through references into `o`, so `o` has to stay alive and in place for as long
  // as the app is used. The option pointers gathered below belong to the app and serve to state
  // the rules between options at the end.
  auto app = std::make_unique<CLI::App>(
      "Domino Rush: carry dominoes, fill the chains, topple them.", "dominoes");
  app->set_help_flag("-h,--help", "this text");
  app->set_version_flag("--version", Version(), "the game's version");
  auto help = std::make_shared<Help>();
  help->column_width(24);
  app->formatter(help);
  app->footer(
      "--frames and --seconds exclude each other, as do --bot and --touches. --at-frame needs\n"
      "--screenshot, a run of its own that takes no --headless, --frames, --seconds or --levels.\n"
      "--frame-rate is for the window, not --headless or --screenshot. --print-save takes only\n"
      "--data-dir. --fresh needs --level, --profile --headless. --edit and --validate are runs\n"
      "of their own (with --assets; --edit also with --screen, --frames, --screenshot). Options\n"
      "take their value as --name value or --name=value. Exit status: 0 done, 1 the run failed,\n"
      "2 a bad command line.");

  auto* headless = app->add_flag("--headless", o.headless,
                                 "run without a window, 1/60 s a frame, as fast as the CPU allows");
  auto* profile = app->add_flag("--profile", o.profile,
                                "with --headless: print what each phase of the frame took, p50 "
                                "and p99 over the run, and each level's slowest frame by phase");
  auto* frames = app->add_option("--frames", o.frames, "stop after N frames")
                     ->check(Whole(0, LONG_MAX, "frames"))
                     ->type_name("N");
  auto* seconds =
      app->add_option("--seconds", o.seconds, "stop after S simulated seconds (headless: 60)")
          ->check(CLI::Validator(
              [](std::string& text) -> std::string {
                double value = 0;
                // isfinite is what stops nan: it compares false with both bounds and would
                // otherwise get through.
                if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || value < 0 ||
                    value > 1e7)
                  return "expected a number of seconds from 0 to 10000000";
                return {};
              },
              ""))
          ->type_name("S");
  auto* levels =
      app->add_option("--levels", o.levels, "stop once N levels are completed; a line for each")
          ->check(Whole(1, 1000000, "levels"))
          ->type_name("N");
  auto* frameRate =
      app->add_option("--frame-rate", o.frameRate,
                      "draw at most N frames a second in the window (the game asks for 60; 30 "
                      "saves battery)")
          ->check(Whole(1, 1000, "frames a second"))
          ->type_name("N");
  auto* dataDir = app->add_option("--data-dir", o.dataDir,
                                  "where save.db and events.jsonl live (default: "
                                  "${XDG_DATA_HOME:-~/.local/share}/dominoes)");
  auto* printSave = app->add_flag("--print-save", o.printSave,
                                  "print the saved progress as key=value lines and exit");
  auto* dump = app->add_option("--dump", o.dumpPath, "write the final world as JSON to FILE");
  auto* touches =
      app->add_option("--touches", o.touchesPath, "play timed touch events from FILE (see README)");
  auto* bot = app->add_flag("--bot", o.bot,
                            "let the bot play, through touches, as a person would; --bot human: "
                            "aiming late and roughly, straight at its goal, as a sloppy person");
  auto* seed = app->add_option("--seed", o.seed, "the dice of --bot human (default 1)")
                   ->check(Whole(0, 4294967295L, "seed"))
                   ->type_name("N");
  auto* record =
      app->add_option("--record", o.recordPath, "write this run's touches to FILE, same format");
  auto* screen = app->add_option_function<std::string>(
                        "--screen",
                        [&o](const std::string& text) {
                          // The check below runs before this callback, so the text is known to be
                          // good and the result of ReadScreen can be ignored. The screen is set
                          // only when the option is given, which leaves the choice of a default to
                          // the reader of the options.
                          ScreenSize size;
                          ReadScreen(text, &size);
                          o.screen = size;
                        },
                        "the screen in pixels (default 1080x1920; a window's size, 540x960)")
                     ->check(CLI::Validator(
                         [](std::string& text) {
                           ScreenSize size;
                           return ReadScreen(text, &size);
                         },
                         ""))
                     ->type_name("WxH");
  auto* settings = app->add_option("--settings", o.settingsPath,
                                   "build settings (default: config/build-settings.json)");
  auto* assets =
      app->add_option("--assets", o.assetsDir, "the content folder (default: the game's assets/)");
  auto* screenshot = app->add_option("--screenshot", o.screenshotPath,
                                     "render frame N (see --at-frame) to a PNG FILE and exit");
  auto* atFrame =
      app->add_option("--at-frame", o.screenshotFrame, "the frame for --screenshot (default 120)")
          ->check(Whole(1, LONG_MAX, "frames"))
          ->type_name("N");

  auto* language =
      app->add_option("--language", o.language,
                      "the language of a save that has chosen none: en, de or ja (default: the "
                      "system's locale in a window, en otherwise)")
          ->check(CLI::Validator(
              [](std::string& code) {
                // Checks the form only, two or three lowercase letters: de passes, while DE and
                // en_US are refused.
                const bool ok = code.size() >= 2 && code.size() <= 3 &&
                                std::all_of(code.begin(), code.end(),
                                            [](char c) { return c >= 'a' && c <= 'z'; });
                return ok ? std::string() : "expected a language code such as de, not " + code;
              },
              ""))
          ->type_name("CODE");
  auto* level = app->add_option("--level", o.level,
                                "play level N (from 0) on a copy of the saved progress, which "
                                "stays as it is")
                    ->check(Whole(0, 1000000, "levels"))
                    ->type_name("N");
  auto* fresh =
      app->add_flag("--fresh", o.fresh, "with --level: from an empty save, in a throw-away folder");
  auto* edit = app->add_option("--edit", o.editScene,
                               "show a level (Scenes/Levels/N) in the window to edit: reloads "
                               "as its files change")
                   ->type_name("SCENE")
                   ->check(APath());
  // Takes any number of values, none included, so ParseOptions has to tell a bare --validate from
  // one that was not given.
  auto* validate = app->add_option("--validate", o.validateLevels,
                                   "check the levels (numbers or Scenes/Levels/N; default every "
                                   "one) and exit, 1 when one fails")
                       ->expected(0, -1)
                       ->type_name("[LEVEL...]");

  // The path options get their type name and path check together here; a new one has to join this
  // list or, like --edit, call APath itself.
  for (CLI::Option* path : {dataDir, dump, touches, record, settings, assets, screenshot})
    path->type_name(path == dataDir || path == assets ? "DIR" : "FILE")->check(APath());

  // In CLI11 excludes works both ways, so a pair is stated once, on either option. needs works one
  // way: --profile asks for --headless, but --headless stands alone.
  frames->excludes(seconds);
  profile->needs(headless);
  bot->excludes(touches);
  seed->needs(bot);
  atFrame->needs(screenshot);
  // A screenshot is a run of its own: it stops at its frame, without a window.
  for (CLI::Option* other : {headless, frames, seconds, levels}) screenshot->excludes(other);
  // Only a window draws at a pace of its own.
  for (CLI::Option* other : {headless, screenshot}) frameRate->excludes(other);
  // Reading the save plays nothing.
  for (CLI::Option* other :
       {headless, frames, seconds, levels, dump, touches, bot, record, screen, settings, assets,
        screenshot, atFrame, language, level, fresh, edit, validate, frameRate})
    printSave->excludes(other);
  fresh->needs(level);
  // A fresh run starts from an empty save in a folder of its own, so a data folder named beside it
  // would go unread.
  fresh->excludes(dataDir);
  // The editor and the checks play no game and keep no progress.
  for (CLI::Option* other :
       {headless, seconds, levels, dataDir, dump, touches, bot, record, level, validate})
    edit->excludes(other);
  // --edit is missing here because its own list already excludes --validate. --headless is left
  // out as well, so it may accompany the checks.
  for (CLI::Option* other :
       {frames, seconds, levels, dataDir, dump, touches, bot, record, screen, screenshot, level})
    validate->excludes(other);
  return app;
}

}  // namespace

// The two literals are joined at compile time, so DOMINOES_VERSION has to be a string literal.
std::string Version() { return "dominoes " DOMINOES_VERSION; }

std::string Usage() {
  // Describe needs fields to bind to even though nothing is parsed here.
  Options ignored;
  return Describe(ignored)->help();
}

// Returns nullopt with *error filled for a bad command line. A request for help or the version is
// no error: it comes back as a flag in the options for the caller to act on.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
  Options o;
  auto app = Describe(o);
  // "--bot human" names the bot's mode; the flag itself takes no value.
  std::vector<std::string> given;
  for (size_t i = 0; i < args.size(); ++i) {
    given.push_back(args[i]);
    // A following word that starts with a dash is the next option, so --bot stands alone.
    // Otherwise the word must be the mode: --bot human --seed 7 reaches the parser as --bot --seed
    // 7, with humanBot set.
    if (args[i] != "--bot" || i + 1 >= args.size() || args[i + 1].rfind("-", 0) == 0) continue;
    if (args[i + 1] != "human") {
      *error = "--bot takes no mode or human, not " + args[i + 1];
      return std::nullopt;
    }
    o.humanBot = true;
    ++i;
  }
  // The parser takes the arguments last first.
  std::vector<std::string> reversed(given.rbegin(), given.rend());
  // CallForHelp and CallForVersion derive from ParseError, so they must be caught before it or
  // --help would end as a failure.
  try {
    app->parse(reversed);
  } catch (const CLI::CallForHelp&) {
    o.help = true;
  } catch (const CLI::CallForVersion&) {
    o.version = true;
  } catch (const CLI::ParseError& e) {
    *error = e.what();
    return std::nullopt;
  }
  // The list alone cannot tell a bare --validate, which means every level, from no --validate at
  // all; the option's count can.
  o.validate = app->get_option("--validate")->count() > 0;
  // Given alone, the option leaves one empty value behind.
  o.validateLevels.erase(std::remove(o.validateLevels.begin(), o.validateLevels.end(), ""),
                         o.validateLevels.end());
  // A level that is no level is a bad value, as a number out of range is.
  auto levels = [&](const char* option, const std::vector<std::string>& named) {
    for (const std::string& text : named) {
      std::string scene;
      // Only whether the name is valid matters here: `scene` is dropped and the options keep the
      // text as typed. The option's name is put before the message, since LevelSceneOf does not
      // know which option the text came from.
      if (!LevelSceneOf(text, &scene, error)) {
        *error = std::string(option) + ": " + *error;
        return false;
      }
    }
    return true;
  };
  if (!levels("--validate", o.validateLevels) ||
      (!o.editScene.empty() && !levels("--edit", {o.editScene})))
    return std::nullopt;
  // The parser's own rule only ties --seed to --bot. The mode word was taken out before parsing,
  // so a seed for the plain bot can only be refused here.
  if (o.seed && !o.humanBot) {
    *error = "--seed is for --bot human";
    return std::nullopt;
  }
  return o;
}

}  // namespace Quillfen::App
