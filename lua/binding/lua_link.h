// Keeps a binder in the link. Tiny on purpose: a class's .cpp can include it without pulling in
// the Lua headers. See lua_binder.h.
#pragma once

#define SPROUT_LUA_LINK(Name)                                                   \
  namespace sprout::lua::link {                                                 \
  void Name();                                                                  \
  }                                                                             \
  [[gnu::used]] static void (*const sprout_lua_link_##Name)() = &::sprout::lua::link::Name
