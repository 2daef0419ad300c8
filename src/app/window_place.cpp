/*
 * Works out where the window opens and keeps its last place in a small JSON file. PlaceWindow
 * prefers the remembered rectangle and otherwise computes a fresh portrait one; on a known display
 * both end in Within, which makes the result fit. LoadWindowPlace checks size, syntax and each
 * number's range before handing a rectangle on, so PlaceWindow can do plain int arithmetic on it.
 * SaveWindowPlace writes the same four keys that loading looks for.
 */
#include "app/window_place.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/content/json_text.h"

namespace Quillfen::App {

namespace {

constexpr int kMinWidth = 270, kMinHeight = 480;
constexpr double kShare = 0.9;          // of the display's usable height
constexpr double kPortrait = 9.0 / 16;  // width over height
constexpr int kLargest = 1 << 20;       // farther than any desktop reaches, in points
constexpr std::uintmax_t kLargestFile = 4096;

// The right and bottom edges are left out, so displays side by side do not share a point: on one
// 1920 wide from x 0, 1919 is inside and 1920 belongs to its neighbour.
bool Holds(const WindowRect& display, int x, int y) {
  return x >= display.x && x < display.x + display.width && y >= display.y &&
         y < display.y + display.height;
}

// `place` moved and shrunk until it is whole on `display`, and no smaller than the minimum.
WindowRect Within(const WindowRect& display, WindowRect place) {
  const WindowRect least = MinimumWindow(display);
  place.width = std::clamp(place.width, least.width, std::max(display.width, least.width));
  place.height = std::clamp(place.height, least.height, std::max(display.height, least.height));
  // The position comes after the size because its range depends on it: a window 540 wide at x 1800
  // on a display 1920 wide from 0 goes back to 1920 - 540 = 1380. The max with 0 keeps clamp's
  // bounds in order when the window is the larger.
  place.x = std::clamp(place.x, display.x, display.x + std::max(0, display.width - place.width));
  place.y = std::clamp(place.y, display.y, display.y + std::max(0, display.height - place.height));
  return place;
}

}  // namespace

WindowRect MinimumWindow(const WindowRect& usable) {
  return {0, 0, std::min(kMinWidth, std::max(usable.width, 1)),
          std::min(kMinHeight, std::max(usable.height, 1))};
}

WindowRect PlaceWindow(const std::vector<WindowRect>& displays,
                       const std::optional<WindowRect>& remembered) {
  // With no display known there is nothing to fit to, so the size is fixed.
  if (displays.empty()) return {0, 0, 540, 960};
  if (remembered) {
    const int midX = remembered->x + remembered->width / 2;
    const int midY = remembered->y + remembered->height / 2;
    for (const WindowRect& display : displays)
      if (Holds(display, midX, midY)) return Within(display, *remembered);
  }
  const WindowRect& display = displays.front();
  // A usable area of 1920 x 1040 gives height 936 and width 527 (526.5 rounded), placed at 696,
  // 52.
  int height = static_cast<int>(std::floor(display.height * kShare));
  int width = static_cast<int>(std::lround(height * kPortrait));
  // The height follows from the width here instead: 500 x 1000 first gives 506 x 900, and as 506
  // is over 450 it becomes 450 x 800.
  if (width > display.width * kShare) {
    width = static_cast<int>(std::floor(display.width * kShare));
    height = static_cast<int>(std::lround(width / kPortrait));
  }
  const WindowRect least = MinimumWindow(display);
  // A low display can fall under the minimum: a usable height of 500 gives 253 x 450, raised to
  // 270 x 480.
  width = std::max(width, least.width);
  height = std::max(height, least.height);
  return Within(display, {display.x + (display.width - width) / 2,
                          display.y + (display.height - height) / 2, width, height});
}

std::optional<WindowRect> LoadWindowPlace(const std::string& path, std::string* message) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  const auto refuse = [&](const std::string& why) {
    *message = path + ": " + why + "; the window opens where a new one would";
    return std::nullopt;
  };
  // Ours is a line; anything much larger is not, and is not read into memory.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return refuse("cannot be read");
  if (size > kLargestFile) return refuse("too large to be a window's place");
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  // Inserting a stream buffer that yields no characters sets the fail bit, so an empty file is
  // refused here too.
  if (!in || !(text << in.rdbuf())) return refuse("cannot be read");
  Platform::JsonTextError error;
  const std::optional<nlohmann::json> parsed = Platform::ParseJsonText(text.str(), &error);
  if (!parsed)
    return refuse("line " + std::to_string(error.line) + ", column " +
                  std::to_string(error.column) + ": not JSON the game can read");
  const nlohmann::json& doc = *parsed;
  if (!doc.is_object()) return refuse("expected an object with x, y, width and height");
  WindowRect place;
  // Each entry points into place, so a checked number is stored straight in its member.
  struct Side {
    const char* name;
    int* value;
    int least;
  };
  for (const Side side : {Side{"x", &place.x, -kLargest}, Side{"y", &place.y, -kLargest},
                          Side{"width", &place.width, 1}, Side{"height", &place.height, 1}}) {
    const auto it = doc.find(side.name);
    // The type is tested before the value is fetched, and the range is compared as long long
    // before narrowing to int. A number written as 10.0 is not an integer to the parser and is
    // refused.
    if (it == doc.end() || !it->is_number_integer() || it->get<long long>() < side.least ||
        it->get<long long>() > kLargest)
      return refuse(std::string("/") + side.name + ": expected a whole number from " +
                    std::to_string(side.least) + " to " + std::to_string(kLargest));
    *side.value = it->get<int>();
  }
  return place;
}

bool SaveWindowPlace(const std::string& path, const WindowRect& place, std::string* error) {
  const nlohmann::json doc = {
      {"x", place.x}, {"y", place.y}, {"width", place.width}, {"height", place.height}};
  const std::string fresh = path + ".new";
  {
    // The inner block closes the file before the rename, which Windows may refuse while it is
    // open.
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    // Buffered text may fail only when it is flushed, so the flush is checked before the old file
    // is replaced.
    if (!(out << doc.dump(1) << "\n") || !out.flush()) {
      *error = fresh + ": cannot be written";
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(fresh, path, ec);
  if (ec) {
    *error = path + ": cannot be replaced (" + ec.message() + ")";
    // The message above is built first because this call overwrites ec.
    std::filesystem::remove(fresh, ec);
    return false;
  }
  return true;
}

}  // namespace Quillfen::App
