#include "platform/x11_windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

// Replies of libxcb are malloc'ed; one owner for each.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A null reply, which libxcb returns on failure, is fine here: the pointer is then empty and free
// is not called.
template <typename T>
Reply<T> Own(T* reply) {
  return Reply<T>(reply, &std::free);
}

}  // namespace

CX11Display::CX11Display(const char* display) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(display, &screenNumber);
  // xcb_connect reports failure through the connection's error state, and even a failed connection
  // has to be released with xcb_disconnect.
  if (connection == nullptr || xcb_connection_has_error(connection)) {
    if (connection != nullptr) xcb_disconnect(connection);
    return;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // Steps to the screen the display name asked for: ":0.1" gives 1, so one step. rem reaches 0
  // when the server has fewer screens.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    xcb_disconnect(connection);
    return;
  }
  connection_ = connection;
  root_ = screens.data->root;
}

CX11Display::~CX11Display() {
  if (connection_ != nullptr) xcb_disconnect(connection_);
}

// Costs a round trip on each call, since nothing is cached. The 0 passed as only_if_exists makes
// the server create an unknown name.
std::uint32_t CX11Display::Atom(std::string_view name) {
  if (connection_ == nullptr) return 0;
  auto reply = Own(xcb_intern_atom_reply(
      connection_,
      xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
      nullptr));
  return reply ? reply->atom : 0;
}

std::string CX11Display::Property(X11Window window, std::uint32_t property, std::uint32_t type) {
  // Titles longer than this many 32-bit units are no title we look for.
  constexpr std::uint32_t kLongest = 1024;
  auto reply = Own(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, property, type, 0, kLongest), nullptr));
  // A missing property comes back with type 0, and one of another type with its real type and no
  // value. Both end as "". A value beyond 1024 units is cut at 4096 bytes.
  if (!reply || reply->type != type) return {};
  const int length = xcb_get_property_value_length(reply.get());
  if (length <= 0) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<std::size_t>(length));
}

std::string CX11Display::WindowTitle(X11Window window) {
  return WindowText(window, "_NET_WM_NAME");
}

void CX11Display::SetWindowText(X11Window window, std::string_view name, std::string_view value) {
  if (connection_ == nullptr || window == 0) return;
  // Format 8 makes the length a count of bytes. Both atoms are fetched, each with its own round
  // trip, before the change is queued.
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, Atom(name), Atom("UTF8_STRING"),
                      8, static_cast<std::uint32_t>(value.size()), value.data());
  xcb_flush(connection_);
}

std::string CX11Display::WindowText(X11Window window, std::string_view name) {
  if (connection_ == nullptr || window == 0) return {};
  return Property(window, Atom(name), Atom("UTF8_STRING"));
}

X11Window CX11Display::FindWindowByTitle(std::string_view title) {
  if (connection_ == nullptr) return 0;
  const std::uint32_t netWmName = Atom("_NET_WM_NAME");
  const std::uint32_t utf8 = Atom("UTF8_STRING");
  // Asks for every title at once, then reads the answers in order.
  auto firstWithTitle = [&](const std::vector<X11Window>& windows) -> X11Window {
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (X11Window w : windows)
      cookies.push_back(xcb_get_property(connection_, 0, w, netWmName, utf8, 0, 1024));
    X11Window found = 0;
    for (std::size_t i = 0; i < windows.size(); ++i) {
      auto reply = Own(xcb_get_property_reply(connection_, cookies[i], nullptr));
      // Replies are still fetched after a match, since one left unread would stay queued in the
      // connection. The first match in list order wins.
      if (found != 0 || !reply || reply->type != utf8) continue;
      const int length = xcb_get_property_value_length(reply.get());
      if (length > 0 &&
          std::string_view(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           static_cast<std::size_t>(length)) == title)
        found = windows[i];
    }
    return found;
  };

  std::vector<X11Window> clients;
  {
    auto reply =
        Own(xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, root_, Atom("_NET_CLIENT_LIST"),
                                                    XCB_ATOM_WINDOW, 0, 65536),
                                   nullptr));
    // The value length is in bytes and an id takes four: 12 bytes hold 3 windows.
    if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32) {
      const auto* ids = static_cast<const X11Window*>(xcb_get_property_value(reply.get()));
      clients.assign(ids, ids + xcb_get_property_value_length(reply.get()) / 4);
    }
  }
  if (X11Window found = firstWithTitle(clients); found != 0) return found;

  std::vector<X11Window> mapped;
  auto tree = Own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
  if (!tree) return 0;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  std::vector<xcb_get_window_attributes_cookie_t> cookies;
  for (int i = 0; i < count; ++i)
    cookies.push_back(xcb_get_window_attributes(connection_, children[i]));
  // The attribute requests all went out in the loop before, so the wait is about one round trip
  // and not one per child.
  for (int i = 0; i < count; ++i) {
    auto attributes = Own(xcb_get_window_attributes_reply(connection_, cookies[i], nullptr));
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
      mapped.push_back(children[i]);
  }
  return firstWithTitle(mapped);
}

void CX11Display::Activate(X11Window window) {
  if (connection_ == nullptr || window == 0) return;
  xcb_client_message_event_t event;
  std::memset(&event, 0, sizeof event);
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = Atom("_NET_ACTIVE_WINDOW");
  event.data.data32[0] = 2;  // source: a pager
  event.data.data32[1] = XCB_CURRENT_TIME;
  // The message names the window but goes to the root with these masks, because that is where a
  // window manager listens for such requests.
  xcb_send_event(connection_, 0, root_,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  xcb_flush(connection_);
}

X11Window CX11Display::ActiveWindow() {
  if (connection_ == nullptr) return 0;
  auto reply = Own(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, root_, Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
      nullptr));
  if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
      xcb_get_property_value_length(reply.get()) < 4)
    return 0;
  return *static_cast<const X11Window*>(xcb_get_property_value(reply.get()));
}

bool CX11Display::SendMessage(X11Window window, std::string_view name) {
  if (connection_ == nullptr || window == 0) return false;
  xcb_client_message_event_t event;
  std::memset(&event, 0, sizeof event);
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = Atom(name);
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events that client selected.
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&event));
  // A round trip: the server has handled the message before this returns.
  auto reply =
      Own(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  // True means the server answered afterwards. It does not show that the other program has read
  // the message.
  return reply != nullptr;
}

}  // namespace platform
