// Top-level windows of other programs on an X11 display: finding one by its
// title, raising it through the window manager and sending it a message.
// A connection of its own (libxcb), independent of any toolkit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct xcb_connection_t;

namespace platform {

using X11Window = std::uint32_t;  // 0: none

class CX11Display {
 public:
  // Connects to $DISPLAY, or to `display` when given.
  explicit CX11Display(const char* display = nullptr);
  ~CX11Display();
  CX11Display(const CX11Display&) = delete;
  CX11Display& operator=(const CX11Display&) = delete;

  bool IsOpen() const { return connection_ != nullptr; }

  // The atom of `name`, made when the server does not know it yet; 0 without
  // a connection.
  std::uint32_t Atom(std::string_view name);

  // A top-level window whose _NET_WM_NAME (UTF-8) is `title`: first among
  // the windows the window manager lists (_NET_CLIENT_LIST), then, without
  // a window manager, among the mapped children of the root. 0 for none.
  X11Window FindWindowByTitle(std::string_view title);

  // The window's _NET_WM_NAME, "" when it has none.
  std::string WindowTitle(X11Window window);

  // Sets the UTF8_STRING property `name` of `window` to `value` and
  // flushes it.
  void SetWindowText(X11Window window, std::string_view name, std::string_view value);
  // The UTF8_STRING property `name` of `window`, "" when it has none.
  std::string WindowText(X11Window window, std::string_view name);

  // Asks the window manager to bring `window` to the front and give it the
  // focus (_NET_ACTIVE_WINDOW, as a pager asks, which window managers obey),
  // and raises it directly as well for a display without one.
  void Activate(X11Window window);

  // The window the window manager says is active (_NET_ACTIVE_WINDOW of the
  // root); 0 when it names none or there is no window manager that says.
  X11Window ActiveWindow();

  // Sends `window` a ClientMessage of type Atom(`name`), format 32, all data
  // 0, and flushes it. False without a connection or window.
  bool SendMessage(X11Window window, std::string_view name);

 private:
  std::string Property(X11Window window, std::uint32_t property, std::uint32_t type);

  xcb_connection_t* connection_ = nullptr;
  X11Window root_ = 0;
};

}  // namespace platform
