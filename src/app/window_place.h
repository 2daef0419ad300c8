#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Quillfen::App {

// A rectangle of the desktop in screen points, from its top-left corner.
struct WindowRect {
  int x = 0, y = 0, width = 0, height = 0;

  bool operator==(const WindowRect&) const = default;
};

// The smallest window the game is played in: half the 540 x 960 it was made at, so its
// captions still read; a display smaller than that gets all of its usable area.
WindowRect MinimumWindow(const WindowRect& usable);

// Where the window opens, given the usable area (without task bars and docks) of each display,
// the primary one first. A remembered place reopens on the display that holds its middle,
// moved and shrunk as far as it takes to be whole there; one on no display any more, or none,
// gives a fresh window: portrait 9:16 on the primary display, 90% of its usable height (or
// width, on a display narrower than that), never below the minimum, in the middle.
WindowRect PlaceWindow(const std::vector<WindowRect>& displays,
                       const std::optional<WindowRect>& remembered);

// The window's last place, kept in `window.json` in the data folder between runs:
// {"x": X, "y": Y, "width": W, "height": H} in screen points.
//
// Load gives nothing when there is no file yet; a file that cannot be read or is not one of
// ours gives nothing and a message naming the file and what is wrong, and the window opens
// where a fresh one would. Save writes a new file beside it and renames it over the old, so a
// crash midway leaves the old place; false with a message when it cannot.
std::optional<WindowRect> LoadWindowPlace(const std::string& path, std::string* message);
bool SaveWindowPlace(const std::string& path, const WindowRect& place, std::string* error);

}  // namespace Quillfen::App
