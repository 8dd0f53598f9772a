#pragma once

#include <lua.hpp>

// The script module "libgotyeapi": the scripts' calls into the voice-chat kit, and the global
// functions they name for its events (GotyeLuaDelegate calls them from the kit's main loop).
//
//   gotye_init(appKey, packageName)       starts the kit; the first call also makes the delegate
//   gotye_login(name [, password])        gotye_logout()
//   gotye_start_talk([target])            talks to the target, or to the logged-in user
//   gotye_stop_talk(flag)                 the flag goes to the kit as given
//   gotye_send_text(receiver, text)       sends the text to the named user
//   gotye_clear_audios()                  gotye_stop_play_message()
//   gotye_download_media(url)             fetches the audio at the URL
//   gotye_play_message(path)              plays the audio file at the path
//   gotye_register_delegate(event, name)  the global function `name` runs on the event
//   gotye_remove_delegate(event)          forgets every function of the event
//
// Events and what their function receives: "onLogin", "onLogout", "onStartTalk" and "onStopTalk"
// the status code; "onSendMessage" the media URL, the text and the media's duration;
// "onDownloadMediaInMessage" (audio messages only) the media URL and its local path;
// "onPlayStart" and "onPlayStop" nothing. Nothing is returned to the scripts; calls missing a
// required text log one line and do nothing.

// Registers the global table "libgotyeapi" and leaves it on the stack; returns 1.
int luaopen_libgotyeapi(lua_State* L);
