// Where the input methods deliver what they produce: the window that has the
// keyboard focus at the moment of posting. Deliveries are queued, never
// handled inside the call.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class InputPoster {
 public:
  virtual ~InputPoster() = default;
  // WM_USER (value, 1): an editor key code or one byte of internal-code text.
  virtual void PostUserMessage(int value) = 0;
  // WM_CHAR (byte, 0): one byte of GBK text, for ordinary controls.
  virtual void PostCharMessage(std::uint8_t gbkByte) = 0;
};

// Keeps every delivery in order; what tests and headless tools use.
class RecordingPoster final : public InputPoster {
 public:
  enum class Kind { kUser, kChar };
  struct Delivery {
    Kind kind;
    int value;
    friend bool operator==(const Delivery&, const Delivery&) = default;
  };

  void PostUserMessage(int value) override { deliveries.push_back({Kind::kUser, value}); }
  void PostCharMessage(std::uint8_t gbkByte) override {
    deliveries.push_back({Kind::kChar, gbkByte});
  }

  std::vector<Delivery> deliveries;
};
