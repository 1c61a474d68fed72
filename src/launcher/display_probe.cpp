// SPDX-License-Identifier: MIT
#include "launcher/display_probe.h"

#include <dlfcn.h>

namespace korv {

namespace {

// The library stays loaded: Qt loads the same one again if it runs, and
// unloading a client library with its own static state buys nothing.
void* Symbol(const char* library, const char* name) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  return handle != nullptr ? dlsym(handle, name) : nullptr;
}

}  // namespace

bool CanOpenX11Display() {
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(Symbol("libxcb.so.1", "xcb_connect"));
  auto hasError = reinterpret_cast<HasError>(Symbol("libxcb.so.1", "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(Symbol("libxcb.so.1", "xcb_disconnect"));
  if (connect == nullptr || hasError == nullptr || disconnect == nullptr) return false;
  void* connection = connect(nullptr, nullptr);  // DISPLAY, with its authority
  // xcb_connect never returns null: a failed connection is an object in an error state.
  const bool ok = connection != nullptr && hasError(connection) == 0;
  if (connection != nullptr) disconnect(connection);
  return ok;
}

bool CanOpenWaylandDisplay() {
  using Connect = void* (*)(const char*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(Symbol("libwayland-client.so.0", "wl_display_connect"));
  auto disconnect =
      reinterpret_cast<Disconnect>(Symbol("libwayland-client.so.0", "wl_display_disconnect"));
  if (connect == nullptr || disconnect == nullptr) return false;
  void* display = connect(nullptr);
  if (display == nullptr) return false;
  disconnect(display);
  return true;
}

}  // namespace korv
