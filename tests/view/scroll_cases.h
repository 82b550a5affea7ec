// The cases of the pane's scroll model, shared by the test of the model on
// its own (no Qt) and the test of the Qt pane that wires it to the scroll
// bars and the window's pixels: both must give the same origins and moves.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "view/pane_scroll.h"

namespace scroll_cases {

// A pixel move of the window contents, summed over a case's scrolls.
struct Move {
  int dx = 0;
  int dy = 0;
  friend bool operator==(const Move&, const Move&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Move& move) {
  return os << "(" << move.dx << ", " << move.dy << ")";
}

// UpdateLayout of a text of `lines` lines in a client area of width x
// height pixels, from the origin (top, left).
struct LayoutCase {
  const char* name;
  int lines;
  int width;
  int height;
  int top;
  int left;
  int wantTop;
  int wantLeft;
  Move moved;
};

inline const std::vector<LayoutCase>& LayoutCases() {
  static const std::vector<LayoutCase> cases = {
      // 100 lines, 20 on the page, top 90: the last line ends at the bottom.
      {"page past the end", 100, 800, 440, 90, 0, 80, 0, {0, 220}},
      {"text shorter than the pane", 5, 800, 440, 3, 0, 0, 0, {0, 66}},
      {"page inside the text", 100, 800, 440, 50, 0, 50, 0, {0, 0}},
      // 800 pixels are 100 columns: column 1000 leaves 924 as the last origin.
      {"columns past 1023", 10, 800, 440, 0, 1000, 0, 924, {608, 0}},
      {"last origin kept", 10, 800, 440, 0, 924, 0, 924, {0, 0}},
      // A partial line at the bottom does not count into the page.
      {"partial row", 30, 800, 450, 15, 0, 10, 0, {0, 110}},
  };
  return cases;
}

// Scroll requests, one after the other, on a pane of 20 lines and 100
// columns (800 x 440 pixels) whose origin starts at `start` on the axis.
struct RequestCase {
  const char* name;
  int lines;
  bool vertical;
  int start;
  std::vector<ScrollRequest> requests;
  int track;  // the thumb's position for kThumbTrack
  int want;
  Move moved;
};

inline const std::vector<RequestCase>& RequestCases() {
  using R = ScrollRequest;
  static const std::vector<RequestCase> cases = {
      {"line down", 30, true, 0, {R::kLineDown}, 0, 1, {0, -22}},
      {"line up", 30, true, 5, {R::kLineUp}, 0, 4, {0, 22}},
      {"line up at the top", 30, true, 0, {R::kLineUp}, 0, 0, {0, 0}},
      {"line down with the last line shown", 20, true, 0, {R::kLineDown}, 0, 0, {0, 0}},
      // The first guess 19 runs past the end: 10, and a second page down stays.
      {"page down past the end", 30, true, 0, {R::kPageDown}, 0, 10, {0, -220}},
      {"page down twice", 30, true, 0, {R::kPageDown, R::kPageDown}, 0, 10, {0, -220}},
      {"page down keeps one line", 100, true, 0, {R::kPageDown}, 0, 19, {0, -418}},
      {"page up to 0", 100, true, 15, {R::kPageUp}, 0, 0, {0, 330}},
      {"page up keeps one line", 100, true, 50, {R::kPageUp}, 0, 31, {0, 418}},
      {"thumb track", 100, true, 0, {R::kThumbTrack}, 42, 42, {0, -924}},
      // clang-format off
      {"thumb released stays", 100, true, 0, {R::kThumbTrack, R::kThumbPosition}, 42, 42,
       {0, -924}},
      // clang-format on
      {"top and bottom ignored", 100, true, 30, {R::kTop, R::kBottom}, 0, 30, {0, 0}},
      {"column right", 10, false, 0, {R::kLineDown}, 0, 1, {-8, 0}},
      {"page right", 10, false, 0, {R::kPageDown}, 0, 99, {-792, 0}},
      {"page right past 1023", 10, false, 900, {R::kPageDown}, 0, 924, {-192, 0}},
      {"column right at the end", 10, false, 924, {R::kLineDown}, 0, 924, {0, 0}},
      {"page left", 10, false, 50, {R::kPageUp}, 0, 0, {400, 0}},
  };
  return cases;
}

// ScrollToCaret of a 60-line text on a pane of 20 lines and 100 columns
// (800 x 440 pixels), from the origin (top, left).
struct CaretCase {
  const char* name;
  int top;
  int left;
  int line;
  int column;
  int center;
  int wantTop;
  int wantLeft;
};

inline const std::vector<CaretCase>& CaretCases() {
  static const std::vector<CaretCase> cases = {
      {"below, last row", 0, 0, 25, 0, 0, 6, 0},
      {"below, middle row", 0, 0, 25, 0, 1, 16, 0},
      {"above", 30, 0, 12, 0, 0, 12, 0},
      {"on the page", 10, 0, 29, 0, 1, 10, 0},
      {"right, last column", 0, 0, 0, 150, 0, 0, 51},
      {"right, middle column", 0, 0, 0, 150, 1, 0, 101},
      {"left", 0, 200, 0, 20, 0, 0, 20},
  };
  return cases;
}

// One wheel message of `delta` on a 100-line text of 20 lines a page with
// the top line 10.
struct WheelCase {
  const char* name;
  int delta;
  int want;
};

inline const std::vector<WheelCase>& WheelCases() {
  static const std::vector<WheelCase> cases = {
      {"one notch down", -120, 11}, {"fast wheel down", -1200, 11}, {"small delta down", -8, 11},
      {"one notch up", 120, 9},     {"fast wheel up", 2400, 9},
  };
  return cases;
}

// A gtest name from a case label: "page down past the end" gives
// "PageDownPastTheEnd".
inline std::string TestName(const char* label) {
  std::string name;
  bool upper = true;
  for (const char* c = label; *c != '\0'; ++c) {
    const bool letter = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z');
    if (!letter && !(*c >= '0' && *c <= '9')) {
      upper = true;
      continue;
    }
    name += upper && *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
    upper = false;
  }
  return name;
}

}  // namespace scroll_cases
